/*
 * Feeds key, mouse, touch, text and acceleration events to Input and reads them back after
 * stepping the engine. Events wait in a queue until a frame takes its snapshot, and what the
 * getters report stays the same for that whole frame. If one key or finger has several changes
 * waiting, they are spread over successive frames so that each can be seen. Input's state is
 * shared by the whole program, so the fixture resets the engine after each test.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/thread/main_thread_queue.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // A frame of 0.02 s is long enough for a fixed step to run in it, which the hook test below
  // relies on.
  static void Step() { Engine::Get().Step(0.02f); }
};

// What a component sees of the input in each of its hooks of one frame.
class Reader : public Component {
  ZR5_TYPE(Reader, Component, "Test.InputReader")
 public:
  std::vector<std::string> seen;

 protected:
  void OnFixedStep() override { Note("fixed"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }

 private:
  // Records the hook with what it saw, for example "update down touch", or plain "update" when
  // nothing is going on.
  void Note(const char* hook) {
    seen.push_back(std::string(hook) + (Input::GetKeyDown(KeyCode::Escape) ? " down" : "") +
                   (Input::TouchCount() ? " touch" : ""));
  }
};

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesShowInTwoFrames) {
  struct Case {
    const char* what;
    // Plain function pointers suffice, because the lambdas below capture nothing.
    void (*press)();
    void (*release)();
    bool (*down)();
    bool (*up)();
    bool (*held)();
  };
  const Case cases[] = {
      {"key", [] { Input::PressKey(KeyCode::Escape); }, [] { Input::ReleaseKey(KeyCode::Escape); },
       [] { return Input::GetKeyDown(KeyCode::Escape); }, [] { return Input::GetKeyUp(KeyCode::Escape); },
       [] { return Input::GetKey(KeyCode::Escape); }},
      {"mouse", [] { Input::PressMouseButton(0); }, [] { Input::ReleaseMouseButton(0); },
       [] { return Input::GetMouseButtonDown(0); }, [] { return Input::GetMouseButtonUp(0); },
       [] { return Input::GetMouseButton(0); }},
      {"touch",
       [] {
         Input::BeginTouch(3, {10, 20});
       },
       [] { Input::EndTouch(3); },
       [] { return Input::TouchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began; },
       [] { return Input::TouchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Ended; },
       [] { return Input::TouchCount() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.press();
    c.release();
    EXPECT_FALSE(c.held()) << "nothing shows before the snapshot";
    Step();
    EXPECT_TRUE(c.down());
    EXPECT_TRUE(c.held());
    EXPECT_FALSE(c.up());
    Step();
    // The release had to wait a frame so that the press could be seen. held() is not checked here:
    // a touch that has just ended is still listed, so for it the count is still 1.
    EXPECT_TRUE(c.up());
    EXPECT_FALSE(c.down());
    Step();
    EXPECT_FALSE(c.up());
    EXPECT_FALSE(c.held());
    // The next case must start with nothing held and nothing queued.
    Engine::Reset();
  }
}

TEST_F(InputTest, ATouchGoesThroughItsPhasesAndKeepsTheOrderOfItsEvents) {
  Input::BeginTouch(1, {100, 100});
  Input::MoveTouch(1, {110, 90});
  Input::MoveTouch(1, {130, 80});
  Input::EndTouch(1);
  Input::BeginTouch(2, {5, 5});  // another finger is not held back by the first
  Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Step();
  // Both moves of the waiting finger land in one frame, their deltas summed.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 80));
  // The two moves add (10, -10) and (20, -10), which makes (30, -20) from the starting point.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -20));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  Step();
  // The end was queued behind the moves and gets a frame of its own.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 80)) << "a touch ends where it was last";
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  // Finger 2 has moved up to index 0 now that finger 1 is gone, so an index does not identify a
  // finger across frames; fingerId does.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  Input::CancelTouch(2);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads as a default touch";
}

TEST_F(InputTest, TheSnapshotComesFirstSoEveryHookOfAFrameSeesTheSameState) {
  SceneObject* o = SceneObject::Create("reader");
  auto* reader = o->AddComponent<Reader>();
  Step();
  // Drops what the reader noted during the first frame, before any input was fed.
  reader->seen.clear();
  Input::PressKey(KeyCode::Escape);
  Input::BeginTouch(0, {1, 1});
  Engine::Get().Step(0.02f);
  EXPECT_EQ(reader->seen,
            (std::vector<std::string>{"fixed down touch", "update down touch", "late down touch"}));
  // Fed from the main-thread queue, an event is taken by the next frame's snapshot.
  reader->seen.clear();
  MainThreadQueue::Enqueue([] { Input::ReleaseKey(KeyCode::Escape); });
  // The queued release runs in this frame, but after its snapshot was taken, so it becomes visible
  // one frame later.
  Step();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, TypedTextMousePositionAndAccelerationAreReadUntilReset) {
  EXPECT_FALSE(Input::MousePresent());
  EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, -1));
  Input::TypeText("ab");
  // Bytes outside ASCII are appended to the earlier text and come back unchanged.
  Input::TypeText("\xe5\x90\x8d");
  Input::SetMousePosition({40, 50});
  Input::SetAcceleration({0.1f, 0.2f, -0.9f});
  Input::PressKey(KeyCode::A);
  Step();
  EXPECT_EQ(Input::InputString(), "ab\xe5\x90\x8d");
  EXPECT_EQ(Input::MousePosition(), Vector3(40, 50, 0));
  EXPECT_TRUE(Input::MousePresent());
  EXPECT_EQ(Input::Acceleration(), Vector3(0.1f, 0.2f, -0.9f));
  EXPECT_TRUE(Input::AnyKeyDown());
  Step();
  EXPECT_EQ(Input::InputString(), "") << "typed text lasts one frame";
  // A was never released, so it still counts as held although its down frame has passed.
  EXPECT_TRUE(Input::AnyKey());
  EXPECT_FALSE(Input::AnyKeyDown());
  Input::PressMouseButton(7);  // no such button: ignored
  Input::BeginTouch(0, {1, 1});
  Engine::Reset();
  Step();
  EXPECT_FALSE(Input::AnyKey());
  EXPECT_EQ(Input::TouchCount(), 0) << "queued events go with the reset";
  EXPECT_FALSE(Input::MousePresent());
}

TEST_F(InputTest, ThePointerAxesFollowTheFirstTouchElseTheMouse) {
  Input::SetMousePosition({100, 100});
  Step();
  // The axes are a tenth of the movement in position units: 100 gives 10, and below (20, -5) gives
  // (2, -0.5).
  EXPECT_EQ(Input::PointerAxes(), Vector2(10, 10)) << "the first sight of the mouse moves it from (0, 0)";
  Step();
  EXPECT_EQ(Input::PointerAxes(), Vector2::Zero) << "a still mouse";
  Input::SetMousePosition({120, 95});
  Step();
  EXPECT_EQ(Input::PointerAxes(), Vector2(2, -0.5f));
  Input::BeginTouch(3, {10, 10});
  Input::BeginTouch(4, {50, 50});
  Step();
  // Finger 4 is fed its move first and moves (40, 40), yet finger 3 decides: its (30, 10) gives
  // (3, 1).
  Input::MoveTouch(4, {90, 90});
  Input::MoveTouch(3, {40, 20});
  Input::SetMousePosition({0, 0});
  Step();
  EXPECT_EQ(Input::PointerAxes(), Vector2(3, 1)) << "the touch that began first, not the mouse";
  Input::EndTouch(3);
  Input::EndTouch(4);
  Step();
  // Ended touches are still listed in the first frame and gone in the second. The mouse reached
  // (0, 0) earlier, so it adds no movement.
  Step();
  EXPECT_EQ(Input::PointerAxes(), Vector2::Zero) << "no finger, and the mouse stands still";
}

}  // namespace
}  // namespace engine
