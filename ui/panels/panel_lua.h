#pragma once
// The panel manager's script surface: PanelManager (with GetSingleton and Instance), the records PanelData
// and the enumerations WindowsType, EPanelType and ELayer. BindUi binds them.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindPanels(engine::LuaState& lua);

}  // namespace Brimwick
