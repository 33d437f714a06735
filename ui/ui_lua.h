#pragma once
// The user interface's script-visible classes, bound under their script names: the message box
// Quillmore.MessageBox.MessageBox (with its base ModalBox), the menu box MenuBox and the enumerations
// DialogResult and MessageBoxButtons beside them; the localization table LocalizationManager with its
// enumeration LocalizationManager.LanguageType, its sheet MultiLanguage and rows MultiLanguageData; the
// localization components; the toasts NotifyText, NotifyTextCache and their record MsgInfo; the UI tweens
// UITween, UITweenFade, UITweenPosition (with UITweenPosition.Edge), UITweenRotation and UITweenScale with
// the tween handle Engine.Tween and the enumerations Engine.Ease and Engine.LoopType; LongButton,
// ScrollViewConvert and Sarnet.UI.IComponentOnSelect; the number picker RepeatListView; UIMaskEffect and
// DelayEnable; the event records Engine.UI.BaseEventData and Engine.UI.PointerEventData; the script-bound
// behaviours Brimwick.LuaBehaviour and LuaComponent; and the panel manager with its records
// (ui/panels/panel_lua.h).

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindUi(engine::LuaState& lua);

}  // namespace Brimwick
