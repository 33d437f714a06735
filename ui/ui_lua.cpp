/*
 * Makes the UI layer callable from Lua: dialogs, localization, pointer events, tweens, listeners,
 * notices and script behaviours. BindUi is the entry point; it registers the component types and
 * then runs one binder per area against the same Lua state. Types that carry a description bring
 * their fields and methods along, so the binders add what a description leaves out, such as
 * callbacks, overloads and static members. Small lambdas stand between scripts and C++ where a
 * value may be nil: optional texts are replaced, null events are dropped, and a missing function
 * is either accepted as none or refused with an ArgumentError.
 */
#include "ui/ui_lua.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log/error.h"
#include "engine/lua/lua_state.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_data.h"
#include "ui/behaviours/lua_behaviour.h"
#include "ui/dialogs/bubble.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/notify_text.h"
#include "ui/dialogs/repeat_list_view.h"
#include "ui/filter/filter_lua.h"
#include "ui/panels/panel_lua.h"
#include "ui/text/localization_components.h"
#include "ui/text/localization_manager.h"
#include "ui/text/msg_info.h"
#include "ui/tweens/ui_tween.h"
#include "ui/ui_types.h"
#include "ui/widgets/delay_components.h"
#include "ui/widgets/i_component_on_select.h"
#include "ui/widgets/long_button.h"
#include "ui/widgets/scroll_view_convert.h"
#include "ui/widgets/ui_mask_effect.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MessageBox;
using Quillmore::MessageBox::MessageBoxButtons;
// Texts that scripts may leave nil.
using Text = std::optional<std::string>;

// Binds the message box with its answer and button enumerations. The four Show overloads take
// three to six arguments, and each longer one adds a text ahead of the callback: title, then yes,
// then no. The callback and the buttons are the last two arguments in all of them.
void BindMessageBox(engine::LuaState& lua) {
  // Scripts compare the number that their completion callback receives with these names.
  engine::LuaEnum<DialogResult>(lua, "Quillmore.MessageBox.DialogResult")
      .Value("Yes", DialogResult::Yes)
      .Value("No", DialogResult::No)
      .Value("OK", DialogResult::OK)
      .Value("Cancel", DialogResult::Cancel)
      .Value("Abort", DialogResult::Abort)
      .Value("Retry", DialogResult::Retry)
      .Value("Ignore", DialogResult::Ignore)
      .Value("Close", DialogResult::Close);
  engine::LuaEnum<MessageBoxButtons>(lua, "Quillmore.MessageBox.MessageBoxButtons")
      .Value("OK", MessageBoxButtons::OK)
      .Value("OKCancel", MessageBoxButtons::OKCancel)
      .Value("YesNo", MessageBoxButtons::YesNo)
      .Value("YesNoCancel", MessageBoxButtons::YesNoCancel)
      .Value("RetryCancel", MessageBoxButtons::RetryCancel)
      .Value("AbortRetryIgnore", MessageBoxButtons::AbortRetryIgnore)
      .Value("YesNoCustomText", MessageBoxButtons::YesNoCustomText);

  // The box's fields (LeftButton... and the base's Title, Message, Button, Panel), Close and ForceClose
  // come with its type description. The completion callback is a script function (or nil), called with
  // the answer's number.
  using Clicked = MessageBox::OnDialogClicked;
  engine::LuaClass<MessageBox>(lua)
      .Static("Show",
              [](Text message, Clicked onFinished, MessageBoxButtons buttons) {
                // A nil text is replaced before the call, so MessageBox::Show receives a real
                // string from every overload; the callback is passed on as it came, even when it
                // is nil.
                return MessageBox::Show(message.value_or(""), std::move(onFinished), buttons);
              })
      .Static("Show",
              [](Text message, Text title, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), std::move(onFinished),
                                        buttons);
              })
      .Static("Show",
              [](Text message, Text title, Text yes, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), yes.value_or(""),
                                        std::move(onFinished), buttons);
              })
      .Static("Show",
              [](Text message, Text title, Text yes, Text no, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), yes.value_or(""),
                                        no.value_or(""), std::move(onFinished), buttons);
              })
      // A completion callback made from a script function, for scripts that build one before passing it.
      .Static("OnDialogClicked",
              [](Clicked onClicked) {
                // Show accepts nil as "no callback", but a script that asks for a callback object
                // has to supply a function, so nil raises an error here.
                if (!onClicked) throw engine::ArgumentError("OnDialogClicked needs a function");
                return onClicked;
              })
      .StaticField("PrefabResourceName", &MessageBox::PrefabResourceName)
      // A script function from text to text, or nil for the identity. Once its script state is gone the
      // texts pass unchanged.
      .StaticProperty(
          "Localize", [] { return MessageBox::Localize; },
          [](engine::LuaFunction localize) {
            // nil has to clear the hook itself. Wrapping an empty function would leave a Localize
            // that looks set but has nothing to call.
            if (!localize) {
              MessageBox::Localize = nullptr;
              return;
            }
            // The hook is static and outlives this setter, so the lambda keeps its own copy of the
            // script function. Whether the function is still alive is asked on every call, because
            // the script state can go away at any time after the assignment.
            MessageBox::Localize = [localize](const std::string& text) {
              return localize.IsAlive() ? localize.Call<std::string>(text) : text;
            };
          })
      .StaticField("LocalizeTitleAndMessage", &MessageBox::LocalizeTitleAndMessage);
}

// Binds the text tables, the language manager, the localized components and the message record.
// Reads of the sheet's rows copy the whole vector, so a script that edits a row must assign the
// changed list back to dataArray for the sheet to see it.
void BindLocalization(engine::LuaState& lua) {
  using Language = LocalizationManager::LanguageType;
  using TextTable = std::unordered_map<std::string, std::string>;
  // Comes first because the bindings below take described fields and methods from these types.
  RegisterLocalizationTypes();

  engine::LuaClass<MultiLanguageData>(lua, "MultiLanguageData")
      .Constructor<>()
      .Field("id", &MultiLanguageData::id)
      .Field("zh_cn", &MultiLanguageData::zh_cn)
      .Property("ID", &MultiLanguageData::ID, &MultiLanguageData::setID)
      .Property("ZH_CN", &MultiLanguageData::ZH_CN, &MultiLanguageData::setZH_CN);
  // The described fields come with the type; the rows read as MultiLanguageData copies.
  engine::LuaClass<MultiLanguage>(lua).Property(
      "dataArray", [](const MultiLanguage& sheet) { return sheet.dataArray; },
      [](MultiLanguage& sheet, std::vector<MultiLanguageData> rows) { sheet.dataArray = std::move(rows); });
  // Scripts get lookups only: nothing bound here adds, changes or removes an entry. Count is cast
  // from the unsigned size to a signed 64-bit integer.
  engine::LuaClass<TextTable>(lua, "LocalizationManager.TextTable")
      .Property("Count", [](const TextTable& table) { return static_cast<std::int64_t>(table.size()); })
      .Method("ContainsKey",
              [](const TextTable& table, const std::string& id) { return table.count(id) > 0; })
      .Method("TryGetValue", [](const TextTable& table, const std::string& id, std::string& text) {
        // One search answers both questions. On a hit the text is copied out and the result is
        // true; on a miss the result is false and `text` keeps whatever it held before.
        auto it = table.find(id);
        if (it == table.end()) return false;
        text = it->second;
        return true;
      });

  // m_LanguageTextDic spells out its TextTable& return type because a plain lambda would deduce
  // TextTable and return a copy of the whole table. It and m_MultiLanguage have getters only, so
  // scripts cannot replace either object. GetLocalText answers a nil id with nil and does not ask
  // the manager.
  engine::LuaClass<LocalizationManager>(lua, "LocalizationManager")
      .StaticField("RESOURCES_EXCELASSETS", &LocalizationManager::RESOURCES_EXCELASSETS)
      .StaticProperty("m_MultiLanguage", [] { return LocalizationManager::m_MultiLanguage; })
      .StaticProperty("m_LanguageTextDic",
                      []() -> TextTable& { return LocalizationManager::m_LanguageTextDic; })
      // Scripts may store only a language of the enumeration.
      .StaticProperty(
          "curLanguage", [] { return LocalizationManager::curLanguage; },
          [](std::int64_t language) {
            // The number arrives as 64 bits and is checked before it is narrowed to the
            // enumeration: 3 passes, while -1 and 4 raise an error that names the value. The
            // limits are written out by hand, so they have to be kept in step with LanguageType.
            if (language < 0 || language > 3)
              throw engine::ArgumentError("curLanguage: " + std::to_string(language) + " is not a language");
            // Only the field changes. This setter calls neither SetLanguage nor OnUpdateLanguage.
            LocalizationManager::curLanguage = static_cast<Language>(language);
          })
      .Static("SetLanguage", [](std::string_view language) { LocalizationManager::SetLanguage(language); })
      .Static("InitLanguage", &LocalizationManager::InitLanguage)
      .Static("OnUpdateLanguage", &LocalizationManager::OnUpdateLanguage)
      .Static("GetLocalText",
              [](Text id) { return id ? LocalizationManager::GetLocalText(*id) : std::nullopt; })
      .Static("IsAvalibleLanguage", &LocalizationManager::IsAvalibleLanguage)
      .Static("GetCurLanguage", &LocalizationManager::GetCurLanguage);
  engine::LuaEnum<Language>(lua, "LocalizationManager.LanguageType")
      .Value("Default", Language::Default)
      .Value("ZH_CN", Language::ZH_CN)
      .Value("TC", Language::TC)
      .Value("EN", Language::EN);

  // Fields and OnModifiedProperties come with their type descriptions.
  engine::LuaClass<LocalizationText>{lua};
  // The braces matter. With parentheses and no chained call, a statement such as
  // LuaClass<LocalizationImage>(lua); would parse as the declaration of a new variable named lua
  // instead of a temporary that does the binding. Bindings with a chained call or a second
  // argument do not have this problem.
  engine::LuaClass<LocalizationImage>{lua};
  engine::LuaClass<LocalizationTexture>{lua};
  engine::LuaClass<LocalizationImageControl>{lua};

  // Scripts can build the record empty and fill in the fields, or pass text, type and sprite
  // together. The text is a plain string in that constructor, not an optional one as in
  // PopupNotifyText.
  engine::LuaClass<MsgInfo>(lua, "MsgInfo")
      .Constructor<>()
      .Constructor<std::string, std::int32_t, engine::Handle<engine::Sprite>>()
      .Field("msg", &MsgInfo::msg)
      .Field("type", &MsgInfo::type)
      .Field("sprite", &MsgInfo::sprite);
}

// Binds the event records that other binders' methods take as arguments. A record handed to a
// handler belongs to the event system, so a script that needs its values later must copy them out
// before the handler returns.
void BindEvents(engine::LuaState& lua) {
  using engine::BaseEventData;
  using engine::PointerEventData;
  // Bound ahead of PointerEventData, which names it as its base.
  engine::LuaClass<BaseEventData>(lua, "Engine.UI.BaseEventData")
      .Field("used", &BaseEventData::used)
      .Field("selectedObject", &BaseEventData::selectedObject)
      .Method("Use", &BaseEventData::Use);
  // Handlers receive the event system's own record, borrowed for the call; New makes one for scripts.
  engine::LuaClass<PointerEventData>(lua, "Engine.UI.PointerEventData")
      .Base<BaseEventData>()
      .Constructor<>()
      .Field("pointerId", &PointerEventData::pointerId)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("clickCount", &PointerEventData::clickCount)
      .Field("clickTime", &PointerEventData::clickTime)
      .Field("dragging", &PointerEventData::dragging)
      .Field("eligibleForClick", &PointerEventData::eligibleForClick)
      .Field("pointerEnter", &PointerEventData::pointerEnter)
      .Field("pointerPress", &PointerEventData::pointerPress)
      .Field("pointerDrag", &PointerEventData::pointerDrag);
}

// Binds the easing and loop enumerations, the tween handle and the tween components that use them.
void BindTweens(engine::LuaState& lua) {
  // Every ease, by the numbers templates store.
  engine::LuaEnum<engine::Ease> ease(lua, "Engine.Ease");
  using E = engine::Ease;
  // The values come from the enumeration itself, so no numbers are repeated here. The LuaEnum is a
  // named variable because the loop adds the entries to it one by one.
  for (auto [name, value] : std::initializer_list<std::pair<const char*, E>>{
           {"Unset", E::Unset},           {"Linear", E::Linear},
           {"InSine", E::InSine},         {"OutSine", E::OutSine},
           {"InOutSine", E::InOutSine},   {"InQuad", E::InQuad},
           {"OutQuad", E::OutQuad},       {"InOutQuad", E::InOutQuad},
           {"InCubic", E::InCubic},       {"OutCubic", E::OutCubic},
           {"InOutCubic", E::InOutCubic}, {"InQuart", E::InQuart},
           {"OutQuart", E::OutQuart},     {"InOutQuart", E::InOutQuart},
           {"InQuint", E::InQuint},       {"OutQuint", E::OutQuint},
           {"InOutQuint", E::InOutQuint}, {"InExpo", E::InExpo},
           {"OutExpo", E::OutExpo},       {"InOutExpo", E::InOutExpo},
           {"InCirc", E::InCirc},         {"OutCirc", E::OutCirc},
           {"InOutCirc", E::InOutCirc},   {"InElastic", E::InElastic},
           {"OutElastic", E::OutElastic}, {"InOutElastic", E::InOutElastic},
           {"InBack", E::InBack},         {"OutBack", E::OutBack},
           {"InOutBack", E::InOutBack},   {"InBounce", E::InBounce},
           {"OutBounce", E::OutBounce},   {"InOutBounce", E::InOutBounce},
       })
    ease.Value(name, value);
  engine::LuaEnum<engine::LoopType>(lua, "Engine.LoopType")
      .Value("Restart", engine::LoopType::Restart)
      .Value("Yoyo", engine::LoopType::Yoyo)
      .Value("Incremental", engine::LoopType::Incremental);
  // Kill is bound as two lambdas, so a script may call it with or without the `complete` flag. A
  // plain member pointer would carry neither a default argument nor a choice between overloads.
  engine::LuaClass<engine::Tween>(lua, "Engine.Tween")
      .Method("IsActive", &engine::Tween::IsActive)
      .Method("IsPlaying", &engine::Tween::IsPlaying)
      .Method("Elapsed", &engine::Tween::Elapsed)
      .Method("Pause", &engine::Tween::Pause)
      .Method("Play", &engine::Tween::Play)
      .Method("Kill", [](engine::Tween& t) { t.Kill(); })
      .Method("Kill", [](engine::Tween& t, bool complete) { t.Kill(complete); });

  // The described fields and operations come with the types; the callbacks are script functions (or nil)
  // and the running tween reads as a copy of its handle.
  using Action = std::function<void()>;
  // Assigning nil to a callback removes it, and the completion methods test for that before
  // calling. tweener has no setter, and a copy taken by a script keeps referring to that tween
  // after a later play has put another in the component. Kill on such a copy goes straight to the
  // tween: isPlaying stays as it was, and a position tween does not jump to `to` as it does with
  // the component's own Kill.
  engine::LuaClass<UITween>(lua)
      .Property(
          "onFinished", [](const UITween& t) { return t.onFinished; },
          [](UITween& t, Action a) { t.onFinished = std::move(a); })
      .Property(
          "onReverseFinished", [](const UITween& t) { return t.onReverseFinished; },
          [](UITween& t, Action a) { t.onReverseFinished = std::move(a); })
      .Property("tweener", [](const UITween& t) { return t.tweener; });
  engine::LuaClass<UITweenFade>{lua};
  engine::LuaClass<UITweenPosition>{lua};
  // Names for UITweenPosition's anchor. The wide-screen shift reads anchor when the component is
  // created, so setting it afterwards does not by itself move from and to; Top and Bottom get no
  // shift.
  engine::LuaEnum<UITweenPosition::Edge>(lua, "UITweenPosition.Edge")
      .Value("Left", UITweenPosition::Edge::Left)
      .Value("Right", UITweenPosition::Edge::Right)
      .Value("Top", UITweenPosition::Edge::Top)
      .Value("Bottom", UITweenPosition::Edge::Bottom);
  engine::LuaClass<UITweenRotation>{lua};
  engine::LuaClass<UITweenScale>{lua};
}

// Binds the press, drag and select callbacks of the widgets. LongButton holds one handler per
// event, so assigning a second replaces the first, while IComponentOnSelect takes its listeners
// through AddListener.
void BindListeners(engine::LuaState& lua) {
  using Handler = LongButton::Handler;
  engine::LuaClass<LongButton>(lua)
      .Property(
          "OnPointerDownEvent", [](const LongButton& b) { return b.OnPointerDownEvent; },
          [](LongButton& b, Handler h) { b.OnPointerDownEvent = std::move(h); })
      .Property(
          "OnPointerUpEvent", [](const LongButton& b) { return b.OnPointerUpEvent; },
          [](LongButton& b, Handler h) { b.OnPointerUpEvent = std::move(h); })
      .Property(
          "OnClickEvent", [](const LongButton& b) { return b.OnClickEvent; },
          [](LongButton& b, Handler h) { b.OnClickEvent = std::move(h); });
  engine::LuaClass<ScrollViewConvert>(lua)
      .Field("onBeginDrag", &ScrollViewConvert::onBeginDrag)
      .Field("onEndDrag", &ScrollViewConvert::onEndDrag)
      .Method("OnBeginDrag",
              [](ScrollViewConvert& c, engine::PointerEventData* e) {
                // The C++ handler takes a reference, and dereferencing a null pointer to form one
                // is undefined, so a call without an event does nothing.
                if (e) c.OnBeginDrag(*e);
              })
      .Method("OnEndDrag", [](ScrollViewConvert& c, engine::PointerEventData* e) {
        if (e) c.OnEndDrag(*e);
      });
  using Sarnet::UI::IComponentOnSelect;
  engine::LuaClass<IComponentOnSelect>(lua, "Sarnet.UI.IComponentOnSelect")
      .Constructor<>()
      .Method("AddListener",
              [](IComponentOnSelect& s, IComponentOnSelect::OnSelectDelegete action) {
                // A missing function is refused while the script that passed it is still on the
                // call stack, not later when Invoke runs.
                if (!action) throw engine::ArgumentError("AddListener needs a function");
                s.AddListener(std::move(action));
              })
      .Method("RemoveAllListeners", &IComponentOnSelect::RemoveAllListeners)
      .Method("Invoke", &IComponentOnSelect::Invoke)
      .Static("OnSelectDelegete", [](IComponentOnSelect::OnSelectDelegete action) {
        // Returns the function it was given, so scripts can make the callback in one place and
        // pass it to AddListener in another.
        if (!action) throw engine::ArgumentError("OnSelectDelegete needs a function");
        return action;
      });
}

void BindFeedback(engine::LuaState& lua) {
  using Quillmore::MessageBox::MenuBox;
  // Options and actions arrive as vectors built for this call, so later changes to the script's
  // own tables do not reach them. Only the title may be nil.
  engine::LuaClass<MenuBox>(lua)
      .Static("Show", [](std::vector<std::string> options, std::vector<MenuBox::Action> actions,
                         Text title) { return MenuBox::Show(options, actions, title.value_or("")); })
      .StaticField("PrefabResourceName", &MenuBox::PrefabResourceName);

  engine::LuaClass<NotifyText>(lua)
      .Static("PopupNotifyText",
              [](Text msg, std::int32_t type, engine::Handle<engine::Sprite> sprite) {
                // nil text is replaced as in the message box. The type number is passed on without
                // a range check.
                NotifyText::PopupNotifyText(msg.value_or(""), type, std::move(sprite));
              })
      .Static("ShowPopupNotifyTextPanel", &NotifyText::ShowPopupNotifyTextPanel);
  // A cache that a script makes belongs to the script, as other caches do.
  engine::LuaClass<NotifyTextCache>(lua)
      .Static("New", [] { return std::make_shared<NotifyTextCache>(); })
      .StaticProperty("cache", [] { return NotifyTextCache::cache(); })
      .Property("pool", [](const NotifyTextCache& c) { return c.pool(); })
      .Method("OnInit", &NotifyTextCache::OnInit)
      .Method("Destroy", &NotifyTextCache::Destroy);

  engine::LuaClass<RepeatListView>(lua)
      .Method("OnPointerDown",
              [](RepeatListView& v, engine::PointerEventData* e) {
                // As in ScrollViewConvert, a call without an event is ignored, because the handler
                // needs a real record to refer to.
                if (e) v.OnPointerDown(*e);
              })
      .Method("OnDrag", [](RepeatListView& v, engine::PointerEventData* e) {
        if (e) v.OnDrag(*e);
      });
  // Described: UIMaskEffect's area operations and fields, DelayEnable's delay.
  engine::LuaClass<UIMaskEffect>{lua};
  engine::LuaClass<DelayEnable>{lua};
}

// The script-bound behaviours; their handlers receive pointer events as borrowed PointerEventData.
void BindBehaviours(engine::LuaState& lua) {
  // Runs before the classes below are bound, as with the localization types.
  RegisterBehaviourTypes();
  // View's message hook is empty; panels take their notices through the script calls instead.
  engine::LuaClass<View>(lua).Method("OnMessage", [](View&, engine::LuaRef) {});
  using B = LuaBehaviour;
  // An extend-event handler is a script function; the same function is listed once.
  auto deal = [](const engine::LuaFunction& f) {
    // Checked before wrapping, so neither AddExtendEvent nor RemoveExtendEvent ever passes on a
    // wrapper around nothing.
    if (!f) throw engine::ArgumentError("UiExtendEventDeal needs a function");
    // Each call builds a new wrapper, also when removing. A handler is therefore found again by
    // the script function inside the wrapper, and a script must pass the same function to
    // RemoveExtendEvent that it passed to AddExtendEvent.
    return UiExtendEventDeal(f);
  };
  // AddExtendEvent and RemoveExtendEvent capture `deal` by value because they run long after this
  // binder has returned. The script-side UiExtendEventDeal returns its function unchanged, so
  // AddExtendEvent(UiExtendEventDeal(f)) and AddExtendEvent(f) hand over the same function, and
  // the real wrapping happens once, inside `deal`.
  engine::LuaClass<B>(lua)
      .Method("OnInit", &B::OnInit)
      .Method("OnClose", &B::OnClose)
      .Method("OnChangeSceneHide", &B::OnChangeSceneHide)
      .Method("AddClick", &B::AddClick)
      .Method("AddToggleChange", &B::AddToggleChange)
      .Method("AddInputFieldChanged", &B::AddInputFieldChanged)
      .Method("AddInputFieldSubmit", &B::AddInputFieldSubmit)
      .Method("AddSliderValueChange", &B::AddSliderValueChange)
      .Method("AddScrollderbarValueChange", &B::AddScrollderbarValueChange)
      .Method("AddOnDown", &B::AddOnDown)
      .Method("AddOnUp", &B::AddOnUp)
      .Method("AddOnDrag", &B::AddOnDrag)
      .Method("AddOnEndDrag", &B::AddOnEndDrag)
      .Method("AddOnEnter", &B::AddOnEnter)
      .Method("AddOnExit", &B::AddOnExit)
      .Method("AddOnDrop", &B::AddOnDrop)
      .Method("ClearEvent", &B::ClearEvent)
      .Static("ExtendEventDeal", &B::ExtendEventDeal)
      .Static("AddExtendEvent", [deal](const engine::LuaFunction& f) { B::AddExtendEvent(deal(f)); })
      .Static("RemoveExtendEvent", [deal](const engine::LuaFunction& f) { B::RemoveExtendEvent(deal(f)); })
      .Static("ClearExtendEvent", &B::ClearExtendEvent)
      .Static("UiExtendEventDeal", [](const engine::LuaFunction& f) { return f; })
      .StaticField("isQuit", &B::isQuit);
  // `table` has a getter only: scripts can read the component's table through it but cannot put
  // another in its place.
  engine::LuaClass<LuaComponent>(lua)
      .Static("Add", &LuaComponent::Add)
      .Static("Get", &LuaComponent::Get)
      .Method("AddClick", &LuaComponent::AddClick)
      .Method("AddSelect", &LuaComponent::AddSelect)
      .Property("table", [](const LuaComponent& c) { return c.table; });
}

}  // namespace

// Binds the whole UI layer to one Lua state. The component types are registered before any binder
// runs, since the binders rely on their descriptions. BindEvents stands ahead of the listeners,
// feedback and behaviours, whose handlers pass PointerEventData to scripts. A new binder belongs
// after RegisterUiComponentTypes and after the binders of the types it exposes.
void BindUi(engine::LuaState& lua) {
  RegisterUiComponentTypes();
  BindMessageBox(lua);
  BindLocalization(lua);
  BindEvents(lua);
  BindTweens(lua);
  BindListeners(lua);
  BindFeedback(lua);
  BindBehaviours(lua);
  BindPanels(lua);
  BindFilter(lua);
}

}  // namespace Brimwick
