#pragma once
// The user interface's script-visible classes, bound under their script names: the message box
// Quillmore.MessageBox.MessageBox (with its base ModalBox) and the enumerations DialogResult and
// MessageBoxButtons beside it; the localization table LocalizationManager with its enumeration
// LocalizationManager.LanguageType, its sheet MultiLanguage and rows MultiLanguageData; the localization
// components; the toast record MsgInfo; and the script-bound behaviours Brimwick.LuaBehaviour and
// LuaComponent with the pointer event they hand to scripts.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindUi(engine::LuaState& lua);

}  // namespace Brimwick
