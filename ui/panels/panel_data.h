#pragma once
// Panel records: the two kinds that classify panels (WindowsType, EPanelType), a queued open request
// (OpenData), a mask entry (MaskData) and the record the panel manager keeps of every loaded panel
// (PanelData): its object, canvas, ray casters, tweens, script-bound behaviour, order and kind. Records are
// pooled by the panel manager and shared with scripts. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/lua/lua_ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "ui/behaviours/lua_behaviour.h"
#include "ui/tweens/ui_tween.h"

namespace Brimwick {

// The kind of window a request asks for; there is no member 0.
enum class WindowsType : std::int32_t {
  full = 1,
  other = 2,
  uplayer = 3,
  lockScreen = 4,
  missageTip = 5,
  plot = 6,
  special = 7,
};

// A panel's classification by scripts, and the UI camera's layer state.
enum class EPanelType : std::int32_t { NormalUI = 0, PlotUI = 1, TalkUI = 2 };

// One open request, from CreatePanel until the open step serves it.
struct OpenData {
  std::string path;
  int weight = 0;
  WindowsType windowsType = WindowsType::full;
  // Called with the panel's object each time a request shows it; may be empty.
  engine::LuaFunction func;
  bool needMask = false;
  // Called with the clicked object when this panel's mask is the top one; may be empty.
  engine::LuaFunction maskClickEvent;
};

class PanelData;

// One masked panel.
struct MaskData {
  std::shared_ptr<PanelData> panelData;
  engine::LuaFunction func;
};

class PanelData {
 public:
  // The base of `order`.
  static constexpr int START_ORDER = 10;

  PanelData() = default;

  bool DontDestroy() const { return mDontDestroy; }
  // True also keeps the panel object across scene loads under "UIMainRoot"; false undoes nothing.
  void SetDontDestroy(bool value);
  engine::SceneObject* PanelObject() const { return mainGO.Get(); }
  // With DontDestroy set, the object is kept across scene loads under "UIMainRoot" too.
  void SetPanelObject(engine::SceneObject* object);
  const std::map<std::string, engine::Handle<engine::SceneObject>>& SubUiList() const { return subUiList; }
  std::map<std::string, engine::Handle<engine::SceneObject>>& SubUiListMut() { return subUiList; }

  // order = 10 x depth + 10 ("panel order < 0!" when negative, applied all the same); the canvas sorts at
  // order + offset, so the order never holds the lift.
  void AddOrder(int depth, int offset);
  // Every renderer under each particle system of `subPanel` (inactive ones included) sorts at `order`.
  void ResetSubPanelOrder(engine::SceneObject* subPanel);
  // With a panel object: the canvas's sorting order and `order` become 0.
  void ResetOrder();
  // Shows or hides: with both tweens and not rightNow the tweens play (hiding disables the canvas at the
  // fade's end); otherwise the canvas and ray casters are switched at once.
  void ShowHide(bool showHide, bool rightNow);
  // Empties the record for the pool; activeSelf and windowsType keep their values.
  void Release();
  // The record's text form in cache listings: its type's name.
  std::string ToString() const { return "PanelData"; }

  bool mDontDestroy = false;
  engine::Handle<engine::SceneObject> mainGO;
  std::map<std::string, engine::Handle<engine::SceneObject>> subUiList;
  engine::Handle<engine::Canvas> canvas;
  std::vector<engine::Handle<engine::GraphicRaycaster>> Raycaster;
  std::string Name;
  std::int32_t Weight = 0;
  EPanelType PanelType = EPanelType::NormalUI;
  engine::Handle<LuaBehaviour> behaviour;
  engine::Handle<UITweenFade> uiTweenFade;
  engine::Handle<UITweenPosition> uiTweenPosition;
  bool activeSelf = false;
  std::int32_t order = 0;
  WindowsType windowsType = WindowsType::full;
  bool isMainUi = false;

  // Switches the canvas and every ray caster.
  void EnableDrawing(bool enabled);
};

}  // namespace Brimwick
