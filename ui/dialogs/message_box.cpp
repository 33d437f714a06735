/*
 * Builds modal boxes from built-in templates and turns button clicks into an answer or a menu
 * action. MessageBox::Show clones its template, binds the elements by path, places, labels and
 * wires the buttons, and sets the texts; a later click stores its answer in result and calls
 * Close, which hands it to onFinish before destroying the object. MenuBox::Show clones one button
 * per option and discards the model button; a click runs the option's action, then closes the
 * menu. Click handlers hold a Handle to their box, so a click that finds the box gone does
 * nothing.
 */
#include "ui/dialogs/message_box.h"

#include <fmt/format.h>

#include "engine/asset/builtin_resources.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_group.h"
#include "ui/text/language_tips.h"

namespace Quillmore::MessageBox {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Text;
using engine::Vector3;

// Calling an empty std::function would throw, so an unset Localize returns the text unchanged.
std::string Localized(const std::string& text) {
  return MessageBox::Localize ? MessageBox::Localize(text) : text;
}

std::string TipLabel(const char* key) {
  return Localized(LanguageTips::GetValue(key));
}

std::string TitleOrMessage(std::string_view text) {
  return MessageBox::LocalizeTitleAndMessage ? Localized(std::string(text)) : std::string(text);
}

// The first text element in the button's hierarchy, inactive parts included.
Text* Label(const Handle<engine::Button>& button) {
  return button ? button->GetSceneObject()->GetComponentInChildren<Text>(true) : nullptr;
}

// A null button is passed over silently; a button without a text element is logged and left
// unlabelled, but can still be wired.
void SetLabel(const Handle<engine::Button>& button, const std::string& label) {
  if (Text* text = Label(button))
    text->text = label;
  else if (button)
    engine::Log::Error("Message box: button '{}' has no text element for its label", button->Name());
}

// Without `at` the button keeps the position it already has.
void Place(const Handle<engine::Button>& button, bool shown, const Vector3* at = nullptr) {
  if (!button) return;
  button->GetSceneObject()->SetActive(shown);
  if (at) button->GetTransform()->SetLocalPosition(*at);
}

}  // namespace

// ---- ModalBox ----

void ModalBox::Setup() {
  if (isSetup) return;
  isSetup = true;
  auto element = [](engine::Component* c) {
    return c ? c->GetSceneObject()->GetComponent<engine::LayoutElement>() : nullptr;
  };
  if (Text* title = Title.Get())
    if (engine::LayoutElement* e = element(title)) e->SetMinHeight(title->preferredHeight());
  if (Text* message = Message.Get()) {
    const float height = message->preferredHeight();
    if (engine::LayoutElement* e = element(message)) e->SetMinHeight(height);
    if (height < 20.0f) message->alignment = engine::TextAlignment::UpperCenter;
  }
  if (engine::Transform* parent = buttonParent.Get()) {
    for (engine::Transform* child : parent->Children()) {
      SceneObject* o = child->GetSceneObject();
      Text* label = o->GetComponentInChildren<Text>(true);
      auto* e = o->GetComponent<engine::LayoutElement>();
      // A label 18 high gives its button a minimum height of 28.
      if (label && e) e->SetMinHeight(label->preferredHeight() + 10.0f);
    }
  }
  // This step comes last because the group's preferred height builds on the minimum heights set
  // above. Axis 1 is the vertical one.
  if (engine::RectTransform* panel = Panel.Get())
    if (auto* group = panel->GetSceneObject()->GetComponent<engine::VerticalLayoutGroup>())
      panel->SetSizeWithCurrentAnchors(1, group->preferredHeight());
}

void ModalBox::Close() {
  engine::Destroy(GetSceneObject());
}

void ModalBox::SetText(std::string_view message, std::string_view title) {
  // Setup runs at a later fixed step and reaches the option buttons through this parent, since the
  // menu destroys the model button that Button refers to.
  if (Button) buttonParent = Button->GetTransform()->Parent();
  auto apply = [](Handle<Text>& element, std::string_view text) {
    if (!element) return;
    if (text.empty()) {
      // Out of the layout at once; the object goes at the end of the frame.
      element->GetSceneObject()->SetActive(false);
      engine::Destroy(element->GetSceneObject());
      // The cleared handle makes Setup skip the removed element.
      element = nullptr;
    } else {
      element->text = TitleOrMessage(text);
    }
  };
  apply(Title, title);
  apply(Message, message);
}

// ---- MessageBox ----

Handle<MessageBox> MessageBox::Show(std::string_view message, OnDialogClicked onFinished,
                                    MessageBoxButtons buttons) {
  // The shorter overloads all end in the full one below, with an empty view for each title or
  // label not given.
  return Show(message, {}, {}, {}, std::move(onFinished), buttons);
}

Handle<MessageBox> MessageBox::Show(std::string_view message, std::string_view title,
                                    OnDialogClicked onFinished, MessageBoxButtons buttons) {
  return Show(message, title, {}, {}, std::move(onFinished), buttons);
}

Handle<MessageBox> MessageBox::Show(std::string_view message, std::string_view title, std::string_view yes,
                                    OnDialogClicked onFinished, MessageBoxButtons buttons) {
  return Show(message, title, yes, {}, std::move(onFinished), buttons);
}

Handle<MessageBox> MessageBox::Show(std::string_view message, std::string_view title, std::string_view yes,
                                    std::string_view no, OnDialogClicked onFinished,
                                    MessageBoxButtons buttons) {
  SceneObject* prototype = engine::BuiltinResources::LoadTemplate(PrefabResourceName);
  if (!prototype)
    throw engine::Error(fmt::format("The message box template \"{}\" cannot be loaded", PrefabResourceName));
  SceneObject* instance = engine::Instantiate(*prototype);
  MessageBox* box = instance->GetOrAddComponent<MessageBox>();
  // Bind must come before the steps below, which reach the buttons and texts through the handles
  // it fills.
  box->Bind(*instance);
  // Text elements get the shared UI font once there is one; until then they keep their own.
  if (Handle<engine::Font> font = engine::SharedUiFont::Get())
    for (Text* text : instance->GetComponentsInChildren<Text>(false)) text->font = font;
  box->onFinish = std::move(onFinished);
  box->ResizeBox(buttons);
  box->SetUpButtons(buttons, yes, no);
  box->SetText(message, title);
  return box;
}

// A path that is not found is logged and leaves its handle null, and an object lacking the wanted
// component gives null without a log. The later steps test each handle, so the box still opens
// with the parts it has.
void MessageBox::Bind(SceneObject& instance) {
  auto find = [&](const char* path) -> SceneObject* {
    engine::Transform* t = instance.GetTransform()->Find(path);
    if (!t) engine::Log::Error("Message box template \"{}\" has no \"{}\"", PrefabResourceName, path);
    return t ? t->GetSceneObject() : nullptr;
  };
  auto text = [&](const char* path) -> Handle<Text> {
    SceneObject* o = find(path);
    return o ? o->GetComponent<Text>() : nullptr;
  };
  auto button = [&](const char* path) -> Handle<engine::Button> {
    SceneObject* o = find(path);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  };
  PanelBg = find("Panel/PanelBg");
  Title = text("Panel/Title");
  Message = text("Panel/Message");
  LeftButton = button("Panel/LeftButton");
  RightButton = button("Panel/RightButton");
  MiddleButton = button("Panel/MiddleButton");
  CloseButton = button("Panel/CloseButton");
}

// A single button sits in the centre at x 0, a pair at x -200 and 200, and a set of three keeps
// the template's positions. The buttons shown for a set must be the ones SetUpButtons wires for
// it, or a visible button would give no answer.
void MessageBox::ResizeBox(MessageBoxButtons buttons) {
  const Vector3 alone(0, -150, 0), left(-200, -150, 0), right(200, -150, 0);
  switch (buttons) {
    case MessageBoxButtons::OK:
      Place(LeftButton, false);
      Place(MiddleButton, false);
      Place(RightButton, true, &alone);
      break;
    case MessageBoxButtons::OKCancel:
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::RetryCancel:
    case MessageBoxButtons::YesNoCustomText:
      Place(LeftButton, true, &left);
      Place(MiddleButton, false);
      Place(RightButton, true, &right);
      break;
    case MessageBoxButtons::YesNoCancel:
    case MessageBoxButtons::AbortRetryIgnore:
      Place(LeftButton, true);
      Place(MiddleButton, true);
      Place(RightButton, true);
      break;
    default:
      break;
  }
}

void MessageBox::Wire(const Handle<engine::Button>& button, DialogResult answer) {
  if (!button) return;
  // The answer is stored before Close, which passes result to the callback. Listeners add up, so
  // calling SetUpButtons again leaves the earlier handlers in place beside the new ones.
  button->onClick.AddListener([box = Handle<MessageBox>(this), answer] {
    if (MessageBox* b = box.Get()) {
      b->result = answer;
      b->Close();
    }
  });
}

void MessageBox::SetUpButtons(MessageBoxButtons buttons, std::string_view yes, std::string_view no) {
  auto label = [](const Handle<engine::Button>& button, std::string_view custom, const char* key) {
    SetLabel(button, custom.empty() ? TipLabel(key) : std::string(custom));
  };
  switch (buttons) {
    case MessageBoxButtons::OK:
      label(RightButton, yes, "OK");
      Wire(RightButton, DialogResult::OK);
      break;
    case MessageBoxButtons::OKCancel:
      // The empty custom label selects the tip text, so a `yes` passed with this set has no
      // effect; only OK and YesNoCustomText read the label parameters.
      label(RightButton, {}, "OK");
      Wire(RightButton, DialogResult::OK);
      label(LeftButton, {}, "CANCEL");
      Wire(LeftButton, DialogResult::Cancel);
      break;
    case MessageBoxButtons::YesNo:
      label(RightButton, {}, "YES");
      Wire(RightButton, DialogResult::Yes);
      label(LeftButton, {}, "NO");
      Wire(LeftButton, DialogResult::No);
      break;
    case MessageBoxButtons::YesNoCancel:
      label(RightButton, {}, "YES");
      Wire(RightButton, DialogResult::Yes);
      label(LeftButton, {}, "NO");
      Wire(LeftButton, DialogResult::No);
      label(MiddleButton, {}, "CANCEL");
      Wire(MiddleButton, DialogResult::Cancel);
      break;
    case MessageBoxButtons::RetryCancel:
      label(RightButton, {}, "RETRY");
      Wire(RightButton, DialogResult::Retry);
      label(LeftButton, {}, "CANCEL");
      Wire(LeftButton, DialogResult::Cancel);
      break;
    case MessageBoxButtons::AbortRetryIgnore:
      // The places do not follow the order of the set's name: Ignore is on the left, Abort in the
      // middle and Retry on the right.
      label(RightButton, {}, "RETRY");
      Wire(RightButton, DialogResult::Retry);
      label(LeftButton, {}, "IGNORE");
      Wire(LeftButton, DialogResult::Ignore);
      label(MiddleButton, {}, "ABORT");
      Wire(MiddleButton, DialogResult::Abort);
      break;
    case MessageBoxButtons::YesNoCustomText:
      label(RightButton, yes, "YES");
      Wire(RightButton, DialogResult::Yes);
      label(LeftButton, no, "NO");
      Wire(LeftButton, DialogResult::No);
      break;
    default:
      break;
  }
  // Wired outside the switch, so the close button answers even when the set matches no case.
  Wire(CloseButton, DialogResult::Close);
}

// Replaces the base version completely: no element is destroyed for an empty text and buttonParent
// is not taken, which this class can do without because its Setup is empty.
void MessageBox::SetText(std::string_view message, std::string_view title) {
  if (Title && !title.empty()) Title->text = TitleOrMessage(title);
  if (Message && !message.empty()) Message->text = TitleOrMessage(message);
}

// Two flags guard the single close. closing_ is set while the callback runs and turns away nested
// calls; closed_ is final and turns away clicks that arrive before the engine removes the object
// at the end of the frame.
void MessageBox::Close() {
  if (closed_ || closing_) return;
  // The callback may destroy the box, so this handle is tested before a member is touched again.
  Handle<MessageBox> self(this);
  if (onFinish) {
    // A copy: the callback may replace onFinish or close the box itself.
    OnDialogClicked callback = onFinish;
    closing_ = true;
    try {
      callback(result);
    } catch (...) {
      // Lowering the flag lets a later click try again, as closed_ is still false.
      if (self) closing_ = false;
      throw;
    }
    if (!self) return;
    closing_ = false;
    // True when the callback called ForceClose: the object still exists, but its destruction has
    // already been requested.
    if (closed_) return;
  }
  closed_ = true;
  ModalBox::Close();
}

// Tests closed_ but not closing_, so unlike Close it also takes effect from inside onFinish.
void MessageBox::ForceClose() {
  if (closed_) return;
  closed_ = true;
  ModalBox::Close();
}

// ---- MenuBox ----

Handle<MenuBox> MenuBox::Show(const std::vector<std::string>& options, const std::vector<Action>& actions,
                              std::string_view title) {
  // Equal counts are what make indexing both lists with one index valid in the loop below.
  if (options.size() != actions.size())
    throw engine::ArgumentError("MenuBox.Show must be called with an equal number of options and actions.");
  SceneObject* prototype = engine::BuiltinResources::LoadTemplate(PrefabResourceName);
  if (!prototype)
    throw engine::Error(fmt::format("The menu box template \"{}\" cannot be loaded", PrefabResourceName));
  // Tested on the template, before cloning, so that a failure leaves no object in the scene.
  if (!prototype->GetComponent<MenuBox>())
    throw engine::Error(fmt::format("The menu box template \"{}\" has no MenuBox", PrefabResourceName));
  SceneObject* instance = engine::Instantiate(*prototype);
  MenuBox* box = instance->GetComponent<MenuBox>();
  // The base SetText runs here: the empty message removes the message element, and buttonParent is
  // recorded while the model button still exists.
  box->SetText({}, title);
  if (!box->Button) {
    // Removes the half-built menu before the exception leaves, where Destroy would keep it until
    // the end of the frame.
    engine::DestroyImmediate(instance);
    throw engine::Error(fmt::format("The menu box template \"{}\" has no option button", PrefabResourceName));
  }
  for (std::size_t i = 0; i < options.size(); ++i) box->CreateButton(options[i], actions[i]);
  SceneObject* templateButton = box->Button->GetSceneObject();
  // The model button is hidden only after the loop, because the clones are copied from it while it
  // is active. Hiding it takes it out of the layout at once, ahead of its destruction.
  templateButton->SetActive(false);
  engine::Destroy(templateButton);
  return box;
}

// Each clone goes under the model button's own parent, so the buttons share one layout and Setup
// finds them all there.
void MenuBox::CreateButton(const std::string& label, Action action) {
  SceneObject* original = Button->GetSceneObject();
  SceneObject* clone = engine::Instantiate(*original, original->GetTransform()->Parent());
  if (Text* text = clone->GetComponentInChildren<Text>(true)) text->text = label;
  auto* button = clone->GetComponent<engine::Button>();
  // An empty action is not added, so such an option only closes the menu.
  if (action) button->onClick.AddListener(std::move(action));
  // Added after the action so that the box closes once the action has run; the handle covers an
  // action that has already destroyed the box.
  button->onClick.AddListener([box = Handle<MenuBox>(this)] {
    if (MenuBox* b = box.Get()) b->Close();
  });
}

}  // namespace Quillmore::MessageBox
