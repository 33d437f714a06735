/*
 * Runs the developer overlay from flags on a single component. OnGui tests the flags on each
 * interface pass and draws the buttons, whose presses change the same flags; scripts reach them
 * through the described methods. The panel and network managers are looked up while drawing and
 * may be missing, in which case their part is left out.
 */
#include "startup/debug/debug_manager.h"

#include <fmt/format.h>

#include <exception>
#include <mutex>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/gui.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/consoles.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "foundation/text/text_form.h"
#include "network/network_manager.h"
#include "startup/debug/out_log.h"
#include "ui/dialogs/message_box.h"
#include "ui/panels/panel_manager.h"

namespace {

// The fight's static canvas of head bars and damage numbers; none before a fight made it.
engine::SceneObject* StaticCanvas() {
  Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance();
  return panels && panels->staticCanvas ? panels->staticCanvas->GetSceneObject() : nullptr;
}

engine::Camera* UiCamera() {
  Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance();
  return panels ? panels->uiCamera() : nullptr;
}

}  // namespace

void DebugManager::Describe(engine::TypeBuilder<DebugManager>& t) {
  t.Method("ShowHideDebugInfo", &DebugManager::ShowHideDebugInfo)
      .Method("ShowHideKestrelview", &DebugManager::ShowHideKestrelview)
      .Method("SetDevelopMode", &DebugManager::SetDevelopMode)
      .Method("ExitDevelopMode", &DebugManager::ExitDevelopMode);
}

void DebugManager::OnCreate() {
  // A second component takes over Instance() from the first, which goes on drawing its own
  // buttons.
  instance_ = this;
  engine::KeepAcrossLoads(GetSceneObject());
}

void DebugManager::ShowHideKestrelview(bool show) {
  if (!show) {
    engine::LogConsole::Hide();
    return;
  }
  // The component is enabled before it is shown; hiding leaves it enabled.
  engine::LogConsole::SetEnabled(true);
  engine::LogConsole::Show();
}

void DebugManager::SetDevelopMode() {
  // Already in develop mode: no second box, and a console hidden meanwhile stays hidden.
  if (developMode) return;
  try {
    Quillmore::MessageBox::MessageBox::Show("已进入开发者模式", nullptr,
                                            Quillmore::MessageBox::MessageBoxButtons::OK);
  } catch (const std::exception& e) {
    engine::Log::Error("DebugManager.SetDevelopMode: the box cannot be shown: {}", e.what());
  }
  // Placed after the try block so that a box that fails with a standard exception is only logged
  // and the mode still comes on.
  developMode = true;
  ShowHideKestrelview(true);
}

void DebugManager::ShowHideEntity(bool) {}

void DebugManager::OnGui() {
  using engine::Gui;
  using engine::Rect;
  // With a width of 1280, half is 640: the left buttons span 440 to 620 and the right ones start
  // at 640, a gap of 20.
  const float half = static_cast<float>(engine::Screen::Width() / 2);
  const float height = static_cast<float>(engine::Screen::Height());
  if (open) {
    if (Gui::Button(Rect(half - 200, 80, 180, 50), showModel ? "隐藏模型" : "显示模型"))
      showModel = !showModel;
    if (Gui::Button(Rect(half, 80, 180, 50), showBlood ? "隐藏血条" : "显示血条")) {
      // showBlood still holds the old state here, so its negation is the new one: true hides the
      // canvas, then the flag turns false.
      if (engine::SceneObject* canvas = StaticCanvas()) canvas->SetActive(!showBlood);
      showBlood = !showBlood;
    }
    // Looked up again on each pass while the handle is empty and the overlay open, so the overlay
    // may appear before the network manager exists.
    if (!netMgr) netMgr = Brimwick::AppFacade::Instance().GetManager<Brimwick::NetworkManager>();
    if (Brimwick::NetworkManager* net = netMgr.Get()) {
      // The count is only shown; its button does nothing.
      Gui::Button(Rect(half - 200, 135, 180, 30),
                  fmt::format("协议处理量: {0}/s", foundation::FloatText(net->lastMessageCount())));
      if (Gui::Button(Rect(half, 135, 180, 30), "关闭Debug信息")) open = false;
    }
  }
  if (developMode && Gui::Button(Rect(5, height - 40, 120, 40), "GM Command")) {
    engine::Camera* camera = UiCamera();
    // With the interface camera switched off, the first press only turns it on; the next one opens
    // the test panel. Without a camera the script is called at once.
    if (camera && !camera->GetSceneObject()->ActiveSelf()) {
      camera->GetSceneObject()->SetActive(true);
    } else {
      Brimwick::Util::CallMethod("TestUiPanel", "show");
    }
  }
}

void RegisterDebugTypes() {
  static std::once_flag once;
  // Fps is absent from this list: it is a singleton made on first use.
  std::call_once(once, [] {
    engine::TypeRegistry::Register<DebugManager>();
    engine::TypeRegistry::Register<OutLog>();
  });
}
