#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {
namespace {

class KeysTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  static void Step() { Engine::Get().Step(0.02f); }
  static bool Down() { return Input::GetKeyDown(KeyCode::Escape); }
  static bool Up() { return Input::GetKeyUp(KeyCode::Escape); }
  static bool Held() { return Input::GetKey(KeyCode::Escape); }
};

TEST_F(KeysTest, AKeyChangesOncePerFrameAndNothingFedIsLost) {
  Input::PressKey(KeyCode::Escape);
  EXPECT_FALSE(Down()) << "read at the next frame's snapshot";
  Step();
  EXPECT_TRUE(Down());
  EXPECT_TRUE(Held());
  Step();
  EXPECT_FALSE(Down()) << "down for one frame only";
  EXPECT_TRUE(Held());

  // A release and a press fed between the same two frames: up in one frame, down in the next.
  Input::ReleaseKey(KeyCode::Escape);
  Input::PressKey(KeyCode::Escape);
  Step();
  EXPECT_TRUE(Up());
  EXPECT_FALSE(Down());
  Step();
  EXPECT_TRUE(Down());
  EXPECT_FALSE(Up());

  // A repeated press changes nothing; other keys keep their own order.
  Input::PressKey(KeyCode::Escape);
  Input::PressKey(KeyCode::Return);
  Step();
  EXPECT_FALSE(Down());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
}

TEST_F(KeysTest, TheEngineResetForgetsKeysAndQueuedEvents) {
  Input::PressKey(KeyCode::Escape);
  Step();
  Input::ReleaseKey(KeyCode::Escape);
  Engine::Reset();
  EXPECT_FALSE(Held());
  Step();
  EXPECT_FALSE(Up()) << "the queued release went with the reset";
  EXPECT_FALSE(Held());
}

}  // namespace
}  // namespace engine
