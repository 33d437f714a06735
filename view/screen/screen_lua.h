#pragma once
// The script surface of the screen services: ScreenResolution (GetInstance, AdjustResolution,
// setDesignContentScale, IsBangScreen and its sizes, read only) and QualityManager (New, Instance,
// GetInstance, the delegate operations, SetQuality, UpdateShadowProject, currentQuality and the callback
// type QualityManager.OnQualityChanged).

namespace engine {
class LuaState;
}

// Binds the classes into `lua`, once per state.
void BindScreen(engine::LuaState& lua);
