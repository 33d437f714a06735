/*
 * Fills the engine's type registry with the user interface's component classes, in one pass that
 * runs once per process. Localization, battery, template and form types come in through their own
 * modules' functions; the remaining classes are named here one by one. Where the list holds both a
 * base and its derived class, as with ModalBox and MessageBox, the base goes first.
 */
#include "ui/ui_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "ui/battery/update_battery.h"
#include "ui/dialogs/bubble.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/message_box_example.h"
#include "ui/dialogs/notify_text.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/dialogs/random_string_helper.h"
#include "ui/dialogs/repeat_list_view.h"
#include "ui/filter/sensitive_word_logic.h"
#include "ui/forms/ui_manager.h"
#include "ui/panels/panel_manager.h"
#include "ui/panels/ui_element.h"
#include "ui/screen/power_save_mode.h"
#include "ui/screen/ui_screen_match.h"
#include "ui/text/localization_components.h"
#include "ui/tweens/ui_tween.h"
#include "ui/widgets/click_event_listener.h"
#include "ui/widgets/delay_components.h"
#include "ui/widgets/event_trigger_listener.h"
#include "ui/widgets/long_button.h"
#include "ui/widgets/scroll_view_convert.h"
#include "ui/widgets/ubutton.h"
#include "ui/widgets/ui_mask_effect.h"
#include "ui/widgets/ui_shake.h"
#include "ui/widgets/ui_sound.h"
#include "ui/widgets/ui_toggled_objects.h"

void RegisterUiComponentTypes() {
  // A function-local static keeps its state between calls, so boot and the script binding may come
  // in either order and the later one finds the work done.
  static std::once_flag once;
  // A thread that arrives during the first run waits for it to finish, so no caller returns to a
  // half-filled registry. The functions called inside must not call RegisterUiComponentTypes
  // themselves, since re-entering call_once on the same flag can deadlock.
  std::call_once(once, [] {
    using engine::TypeRegistry;
    RegisterLocalizationTypes();
    RegisterBatteryTypes();
    TypeRegistry::Register<Brimwick::PanelManager>();
    RegisterUiTemplateTypes();
    Pellum::RegisterFormTypes();
    TypeRegistry::Register<UITween>();
    TypeRegistry::Register<UITweenFade>();
    TypeRegistry::Register<UITweenPosition>();
    TypeRegistry::Register<UITweenRotation>();
    TypeRegistry::Register<UITweenScale>();
    TypeRegistry::Register<ClickEventListener>();
    TypeRegistry::Register<EventTriggerListener>();
    // UButtonScale names this class as its parent in ZR5_TYPE, so the parent is entered first.
    TypeRegistry::Register<UButtonBase>();
    TypeRegistry::Register<UButtonScale>();
    TypeRegistry::Register<LongButton>();
    TypeRegistry::Register<ScrollViewConvert>();
    TypeRegistry::Register<Quillmore::MessageBox::ModalBox>();
    TypeRegistry::Register<Quillmore::MessageBox::MessageBox>();
    TypeRegistry::Register<Quillmore::MessageBox::MenuBox>();
    TypeRegistry::Register<MessageBoxExample>();
    TypeRegistry::Register<Quillmore::ProgressBar>();
    TypeRegistry::Register<NotifyText>();
    TypeRegistry::Register<Bubble>();
    TypeRegistry::Register<RandomStringHelper>();
    TypeRegistry::Register<RepeatListView>();
    TypeRegistry::Register<UIMaskEffect>();
    // Declared in delay_components.h together with DelayActiveChild, DelayEnable, DelayPlay and
    // AutoHideObjects further down.
    TypeRegistry::Register<UIModelHide>();
    TypeRegistry::Register<UIPlaySound>();
    TypeRegistry::Register<UISound>();
    TypeRegistry::Register<UIScreenMatch>();
    TypeRegistry::Register<UIShake>();
    TypeRegistry::Register<UIToggledObjects>();
    TypeRegistry::Register<DelayActiveChild>();
    TypeRegistry::Register<DelayEnable>();
    TypeRegistry::Register<DelayPlay>();
    TypeRegistry::Register<AutoHideObjects>();
    TypeRegistry::Register<PowerSaveMode>();
    TypeRegistry::Register<SensitiveWordLogic>();
  });
}
