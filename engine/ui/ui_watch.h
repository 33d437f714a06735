#pragma once
// The frame's look for changes of the user interface. Its settings are public fields (a rectangle's
// anchors and size delta, a text's text, a graphic's colour, a layout group's spacing), tracked (tracked.h):
// a write queues the field's owner, and once per frame each queued owner compares its fields with what it
// had when last looked at and marks what a change needs, the layout of its layout group
// (LayoutRebuilder::MarkLayoutForRebuild) or the mesh of its graphic. What has a hook of its own marks from
// it at once: a rectangle its move to another parent, a child that came, went or moved, and its object's
// activation; a component its enabling and disabling. Nothing looks at an unchanged element, and nothing of
// it is laid out again.
//
// The look runs in the first root canvas's late update of a frame, before its layout, or at the frame's
// canvas update when no canvas ran. Main thread only.

#include "engine/ui/tracked.h"

namespace engine {

// The owner of tracked settings that feed the layout or a mesh.
class WatchedSettings : public SettingsOwner {
 public:
  WatchedSettings() = default;
  WatchedSettings(const WatchedSettings&) {}
  WatchedSettings& operator=(const WatchedSettings&) { return *this; }
  virtual ~WatchedSettings();

  // Queues it for the frame's look.
  void NoteChange() final;
  // Compares the settings with those seen last and marks what a change needs.
  virtual void CheckSettings() = 0;

 private:
  friend class UiWatch;
  bool queued_ = false;
};

class UiWatch {
 public:
  UiWatch() = delete;

  // Looks at the owners whose settings were written; within a frame only the first call does.
  static void Collect();
};

}  // namespace engine
