#pragma once
// The frame's look for changes of the user interface. Its settings are public fields (a rectangle's
// anchors and size delta, a text's text, a graphic's colour, a layout group's spacing), so a plain write is
// a change like any setter's: once per frame every live rectangle and every watched component compares its
// own fields with what it had when last looked at, and marks what a change needs, the layout of its layout
// group (LayoutRebuilder::MarkLayoutForRebuild) or the mesh of its graphic. The look touches nothing but
// those fields; what has a hook of its own marks from it at once: a rectangle its move to another parent,
// a child that came, went or moved, and its object's activation; a component its enabling and disabling.
// Nothing else looks at an unchanged element, and nothing of it is laid out again.
//
// The look runs in the first root canvas's late update of a frame, before its layout, or at the frame's
// canvas update when no canvas ran. Main thread only.

#include <cstddef>

namespace engine {

class RectTransform;

// A component whose settings feed the layout or a mesh. Listed from construction to destruction.
class WatchedSettings {
 public:
  WatchedSettings();
  WatchedSettings(const WatchedSettings&);
  WatchedSettings& operator=(const WatchedSettings&) { return *this; }
  virtual ~WatchedSettings();

  // Compares the settings with those seen last and marks what a change needs.
  virtual void CheckSettings() = 0;

 private:
  friend class UiWatch;
  std::size_t watchIndex_ = 0;
};

class UiWatch {
 public:
  UiWatch() = delete;

  // Looks at every live rectangle and watched component; within a frame only the first call does.
  static void Collect();

  // The lists (rectangles and watched components add and remove themselves).
  static void Add(RectTransform* rect);
  static void Remove(RectTransform* rect);
  static void Add(WatchedSettings* watched);
  static void Remove(WatchedSettings* watched);
};

}  // namespace engine
