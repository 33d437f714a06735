/*
 * Steps move02_test through frames of chosen length and checks where it stands between its start
 * and its target. The fraction covered in a frame is movespeed times the frame's length, capped at
 * 1. The tests contrast a start that follows the mover with a fixed one, and cover a missing
 * target or start.
 */
#include "startup/demo/demo_components.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "support/vector_expect.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class Move02Test : public ::testing::Test {
 protected:
  void SetUp() override {
    mover = engine::SceneObject::Create("mover")->AddComponent<move02_test>();
    target = engine::SceneObject::Create("target")->GetTransform();
    target->SetPosition({10, 0, -20});
    target->SetRotation(Quaternion::Euler({0, 90, 0}));
  }
  void TearDown() override { engine::Engine::Reset(); }
  static void Frame(float dt) { engine::Engine::Get().Step(dt); }

  move02_test* mover = nullptr;
  engine::Transform* target = nullptr;
};

TEST_F(Move02Test, ClosesTheFractionOfTheDistanceLeftEachFrame) {
  mover->taget = target;
  mover->tagetrota = target;
  mover->movespeed = 2.5f;
  // Makes the mover's own current place the start. The engine's steps do not call it, so without
  // this call or a startposition the mover stays put.
  mover->start();
  // 2.5 * 0.2 = 0.5, so the position reaches half of (10, 0, -20) and the yaw half of 90 degrees.
  Frame(0.2f);  // half of the way
  zr5::test::ExpectVectorNear(mover->GetTransform()->Position(), Vector3(5, 0, -10), 1e-5f);
  EXPECT_FLOAT_EQ(mover->xx, 5);
  EXPECT_FLOAT_EQ(mover->zz, -10);
  EXPECT_NEAR(mover->GetTransform()->EulerAngles().y, 45, 1e-3);
  Frame(0.2f);  // half of what is left
  zr5::test::ExpectVectorNear(mover->GetTransform()->Position(), Vector3(7.5f, 0, -15), 1e-5f);
  // A fraction above 1 is 1: the mover arrives.
  Frame(1.0f);
  zr5::test::ExpectVectorNear(mover->GetTransform()->Position(), Vector3(10, 0, -20), 1e-5f);
  EXPECT_NEAR(mover->GetTransform()->EulerAngles().y, 90, 1e-3);
}

TEST_F(Move02Test, AFixedStartMovesToTheSameFractionEveryFrame) {
  engine::Transform* from = engine::SceneObject::Create("from")->GetTransform();
  mover->taget = target;
  mover->startposition = from;
  mover->movespeed = 1;
  Frame(0.5f);
  // Again 1 * 0.5 = 0.5 from the same fixed origin, so x stays at 5; measured from the mover
  // itself it would reach 7.5.
  Frame(0.5f);
  zr5::test::ExpectVectorNear(mover->GetTransform()->Position(), Vector3(5, 0, -10), 1e-5f);
  EXPECT_EQ(mover->GetTransform()->Rotation(), Quaternion::Identity) << "no rotation target: no turn";
}

TEST_F(Move02Test, WithoutTargetOrStartNothingMoves) {
  Frame(0.5f);
  mover->taget = target;
  Frame(0.5f);
  // The second frame had a target but still no start, which is not enough to move.
  EXPECT_EQ(mover->GetTransform()->Position(), Vector3::Zero);
  // The fields reach templates by their names.
  EXPECT_NE(move02_test::StaticType().FindField("startposition"), nullptr);
  EXPECT_NE(move02_test::StaticType().FindMethod("start"), nullptr);
}

}  // namespace
