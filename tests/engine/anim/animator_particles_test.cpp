/*
 * Steps the engine by hand and checks how particle systems and animators turn frame time into
 * their own time. The particle test follows a system from emission to its last particle; the
 * animator tests cover entering and playing states by name, and building a controller from data.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

void Steps(int n, float dt) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
}

TEST(ParticleSystemTest, LivesThroughEmissionAndTheLastParticlesUnlessItLoops) {
  auto* object = engine::SceneObject::Create("fx");
  auto* ps = object->AddComponent<engine::ParticleSystem>();
  EXPECT_TRUE(ps->IsPlaying());
  ps->loop = false;
  ps->startDelay = 0.2f;
  ps->duration = 0.3f;
  ps->startLifetime = 0.5f;
  ps->simulationSpeed = 2;
  // Each step counts double at speed 2. Emission ends at 0.2 delay + 0.3 duration = 0.5, and the
  // last particles end 0.5 later, at 1.0.
  Steps(2, 0.1f);  // 0.4 s of system time: emitting
  EXPECT_TRUE(ps->IsPlaying());
  Steps(1, 0.1f);  // 0.6: emission over, particles alive
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  Steps(2, 0.1f);  // 1.0: gone
  EXPECT_FALSE(ps->IsAlive());

  ps->loop = true;
  ps->Play();
  Steps(50, 0.1f);
  EXPECT_TRUE(ps->IsAlive());
  // Stopping takes effect at once, without a step for the remaining particles to die in.
  ps->Stop();
  EXPECT_FALSE(ps->IsAlive());

  auto* idle = engine::SceneObject::Create("idle");
  // An active object would start the system as soon as it is added, before playOnAwake could be
  // cleared.
  idle->SetActive(false);
  auto* quiet = idle->AddComponent<engine::ParticleSystem>();
  quiet->playOnAwake = false;
  idle->SetActive(true);
  EXPECT_FALSE(quiet->IsAlive());
}

TEST(AnimatorTest, EntersTheDefaultStatePlaysByNameAndLoopsItsClips) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("idle", {"idle_clip", 1, true});
  controller->AddState("die", {"die_clip", 2, false});
  // Shares a clip with "idle", so three states give only two clips.
  controller->AddState("again", {"idle_clip", 1, true});
  const auto clips = controller->AnimationClips();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1].name, "die_clip");
  EXPECT_FLOAT_EQ(clips[1].length, 2);
  EXPECT_FALSE(controller->ClipOf("missing"));

  auto* object = engine::SceneObject::Create("model");
  // Kept inactive until the controller is set, so that activation can enter the default state,
  // here the first one added.
  object->SetActive(false);
  auto* animator = object->AddComponent<engine::Animator>();
  animator->runtimeAnimatorController = controller;
  object->SetActive(true);
  EXPECT_EQ(animator->GetCurrentStateName(0), "idle");
  Steps(3, 0.5f);
  EXPECT_NEAR(animator->GetNormalizedTime(0), 0.5f, 1e-4f);

  EXPECT_FALSE(animator->Play("missing"));
  EXPECT_TRUE(animator->IsInState(0, "idle"));
  animator->speed = 2;
  // Starts a quarter of the way in. One step adds 0.5 s * speed 2 = 1 s, half of the 2 s clip,
  // giving 0.75.
  EXPECT_TRUE(animator->Play("die", 0, 0.25f));
  Steps(1, 0.5f);
  EXPECT_NEAR(animator->GetNormalizedTime(0), 0.75f, 1e-4f);
  Steps(2, 0.5f);
  EXPECT_NEAR(animator->GetNormalizedTime(0), 1.75f, 1e-4f);  // no wrap for a clip that plays once
  EXPECT_EQ(animator->GetCurrentStateName(1), "");
}

}  // namespace

TEST(AnimatorTest, AControllerComesFromADataEntry) {
  engine::RegisterAnimTypes();
  // The state and clip arrays are matched by index, while loopClips lists clip names; "fly_die" is
  // not among them and so plays once.
  auto asset = engine::DataAsset::FromText(
      R"({"type": "Engine.AnimatorController", "fields": {"stateNames": ["fly_loop", "fly_die"],
          "clipNames": ["fly_loop", "fly_die"], "clipLengths": [1, 1.5], "loopClips": ["fly_loop"]}})",
      "controller");
  auto controller = std::dynamic_pointer_cast<engine::AnimatorController>(asset);
  ASSERT_NE(controller, nullptr);
  const auto die = controller->ClipOf("fly_die");
  ASSERT_TRUE(die);
  EXPECT_EQ(die->name, "fly_die");
  EXPECT_FLOAT_EQ(die->length, 1.5f);
  EXPECT_FALSE(die->loop);
  EXPECT_TRUE(controller->ClipOf("fly_loop")->loop);
}
