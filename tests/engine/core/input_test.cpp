/*
 * Steps the engine by hand while a component counts, in its update, the frames that see the Back
 * key go down, which ties a queued press to the one frame that follows it. The engine and its
 * input state are global, so the test ends with a reset.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Counts the frames in which a component sees the Back key go down.
class KeyWatcher : public Component {
  ZR5_TYPE(KeyWatcher, Component, "Test.KeyWatcher")

 public:
  int downs = 0;

 protected:
  void OnUpdate() override {
    if (Input::GetKeyDown(KeyCode::Escape)) ++downs;
  }
};

TEST(InputTest, APressIsDownInTheNextFrameOnlyAndAResetForgetsIt) {
  auto* watcher = SceneObject::Create("watcher")->AddComponent<KeyWatcher>();
  Engine::Get().Step(0.02f);
  Input::PressKey(KeyCode::Escape);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "not before the frame that follows";
  Engine::Get().Step(0.02f);
  EXPECT_EQ(watcher->downs, 1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  Engine::Get().Step(0.02f);
  EXPECT_EQ(watcher->downs, 1);
  // Two presses before one frame are one press.
  Input::PressKey(KeyCode::Escape);
  Input::PressKey(KeyCode::Escape);
  Engine::Get().Step(0.02f);
  EXPECT_EQ(watcher->downs, 2);
  // This press is still waiting when the reset comes. Had it survived, the new watcher's first
  // frame would count 1.
  Input::PressKey(KeyCode::Escape);
  Engine::Reset();
  auto* fresh = SceneObject::Create("watcher")->AddComponent<KeyWatcher>();
  Engine::Get().Step(0.02f);
  EXPECT_EQ(fresh->downs, 0);
  Engine::Reset();
}

}  // namespace
}  // namespace engine
