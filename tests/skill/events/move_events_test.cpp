// The turn toward the main target: relative to the camp's facing, at once or over its seconds.

#include "skill/events/move_events.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/log.h"
#include "event_fixture.h"

namespace zr5::test {
namespace {

// Turns hero 101 toward unit 203 with RotateToTarget events and reads the yaw from the hero's
// transform. SetUp makes 203 the main target, Turn sets the seconds of the turn, and a test fires
// the event, steps if the turn is timed, and compares Yaw.
class RotateToTargetTest : public SkillEventTest {
 protected:
  void SetUp() override {
    SkillEventTest::SetUp();
    attacker = Hero(101);
    Hero(203);  // at (3, 0, 10)
    attacker->skillCom->SetAtkTargetIds({203});
  }
  static EventRecord Turn(double seconds) {
    EventRecord e = Event("RotateToTarget");
    e->DoubleParams0 = seconds;
    return e;
  }
  float Yaw() const { return attacker->Trans->EulerAngles().y; }

  SceneEntity* attacker = nullptr;
};

TEST_F(RotateToTargetTest, ATurnOfNoTimeFacesTheTargetAtOnceAndATimedOneOverItsSeconds) {
  // From (1, 0, 0) toward (3, 0, 10): atan(2 / 10) to the right of camp 1's reference (+z).
  const float expected = std::atan2(2.0f, 10.0f) * 57.29578f;
  Fire(Turn(0), attacker);
  EXPECT_NEAR(Yaw(), expected, 1e-3f);
  const Vector3 forward = attacker->Trans->Forward();
  EXPECT_NEAR(forward.x / forward.z, 0.2f, 1e-4f) << "it faces the target";

  // Back to yaw 0, or the timed turn would begin already facing the target and prove nothing.
  attacker->Trans->SetEulerAngles(Vector3::Zero);
  Fire(Turn(0.2), attacker);
  EXPECT_FLOAT_EQ(Yaw(), 0) << "a timed turn starts with the next frames";
  // Three steps are 0.1 s, half of the 0.2 s, so the yaw lies well between 0 and about 11.3
  // degrees. Five more make 0.27 s, past the end.
  Step(3);
  EXPECT_GT(Yaw(), 1.0f);
  EXPECT_LT(Yaw(), expected - 1.0f);
  Step(5);
  EXPECT_NEAR(Yaw(), expected, 1e-3f);
  EXPECT_TRUE(Zal::Skill::SkillEventManager::Inst().eventList.back()->IsDead()) << "dead at once";
}

TEST_F(RotateToTargetTest, WithoutAMainTargetItWarnsAndDoesNotTurn) {
  engine::LogCapture log;
  for (int target : {0, 999}) {
    attacker->skillCom->targetId = target;
    Fire(Turn(0), attacker);
  }
  EXPECT_FLOAT_EQ(Yaw(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "id:101 skill:0 - 旋转操作,无攻击对象,请检查!"));
}

}  // namespace
}  // namespace zr5::test
