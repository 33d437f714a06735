#pragma once
// The user interface's script-visible classes, bound under their script names: the message box
// Quillmore.MessageBox.MessageBox (with its base ModalBox) and the enumerations DialogResult and
// MessageBoxButtons beside it.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindUi(engine::LuaState& lua);

}  // namespace Brimwick
