/*
 * Checks which particle renderers and scene effects stay visible at a given frame rate and viewer
 * position. Controls and scene scripts enter the lists of the shared ParticleActiveManager during
 * an engine step, so a step has to come before an update made through the manager. The manager
 * then picks a row of distance limits by frame rate and switches the groups of each control, while
 * scene scripts switch whole objects. The list-size checks hold only if nothing else is registered
 * at that moment.
 */
#include "view/effects/particle_lod.h"

#include <gtest/gtest.h>

#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "foundation/scene/scene_helper.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

void Steps(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Step(0.02f);
}

// A control with one renderer in each group, at `position`.
struct Controlled {
  explicit Controlled(Vector3 position) {
    object = SceneObject::Create("fx");
    object->GetTransform()->SetPosition(position);
    main = SceneObject::Create("main", object->GetTransform())->AddComponent<engine::MeshRenderer>();
    mid = SceneObject::Create("mid", object->GetTransform())->AddComponent<engine::MeshRenderer>();
    detail = SceneObject::Create("detail", object->GetTransform())->AddComponent<engine::MeshRenderer>();
    control = object->AddComponent<ParticleControl>();
    control->mainParticles = {main};
    // The null entry makes updates of this group pass over an empty slot.
    control->midParticles = {mid, nullptr};
    control->detailParticles = {detail};
  }
  // (detail, mid, main)
  std::tuple<bool, bool, bool> Shown() const {
    return {detail->IsEnabled(), mid->IsEnabled(), main->IsEnabled()};
  }
  // The struct has no destructor, so leaving a test's scope does not destroy these objects. After
  // an explicit DestroyImmediate of object, the other pointers must not be used either.
  SceneObject* object;
  engine::MeshRenderer* main;
  engine::MeshRenderer* mid;
  engine::MeshRenderer* detail;
  ParticleControl* control;
};

TEST(ParticleActiveManagerTest, RowsByFrameRateWithExclusiveBounds) {
  ParticleActiveManager* manager = ParticleActiveManager::Instance();
  const struct {
    int fps;
    const ParticleActiveManager::activeRate* row;
  } cases[] = {{60, &manager->rate0}, {41, &manager->rate0}, {40, &manager->rate1}, {31, &manager->rate1},
               {30, &manager->rate2}, {21, &manager->rate2}, {20, &manager->rate3}, {0, &manager->rate3}};
  // Comparing addresses requires getRate to return a reference to the manager's own row, not a
  // copy. A row starts just above its bound: 41 gives rate0, while 40 already falls to rate1.
  for (const auto& c : cases) EXPECT_EQ(&manager->getRate(c.fps), c.row) << c.fps;
  // A rate of 20 also lands in rate3 although its fps is 19: the last row takes what the others
  // leave.
  EXPECT_EQ(manager->rate3.fps, 19);
  EXPECT_FLOAT_EQ(manager->rate1.dis0, 40);
  EXPECT_FLOAT_EQ(manager->rate1.dis1, 10);
  EXPECT_FLOAT_EQ(manager->rate1.dis2, 5);
}

TEST(ParticleActiveManagerTest, LivenessByDistanceAndAllOnWhenTheManagerIsSwitchedOff) {
  Controlled near(Vector3(3, 0, 0)), mid(Vector3(0, 7, 0)), far(Vector3(0, 0, 15)), gone(Vector3(45, 0, 0));
  Steps(1);  // the controls register at start
  ParticleActiveManager* manager = ParticleActiveManager::Instance();
  ASSERT_EQ(manager->particleActorArr.size(), 4u);
  // 35 fps selects rate1 with its limits 40, 10 and 5. Distance 3 shows all groups, 7 loses the
  // detail group, 15 keeps only main, and 45 hides everything.
  manager->UpdateLiveness(35, Vector3::Zero);
  EXPECT_EQ(near.Shown(), std::make_tuple(true, true, true));
  EXPECT_EQ(mid.Shown(), std::make_tuple(false, true, true));
  EXPECT_EQ(far.Shown(), std::make_tuple(false, false, true));
  EXPECT_EQ(gone.Shown(), std::make_tuple(false, false, false));

  // Through the scene helper, as the scripts switch it.
  SceneHelper::particleActiveMgrSwitch.Install(&::SetParticleActiveMgrEnable);
  SceneHelper::SetParticleActiveMgrEnable(false);
  EXPECT_FALSE(manager->IsEnabled());
  // Switching the manager off shows hidden groups again at once, with no further update.
  EXPECT_EQ(gone.Shown(), std::make_tuple(true, true, true));
  SceneHelper::SetParticleActiveMgrEnable(true);
  EXPECT_TRUE(manager->IsEnabled());
  SceneHelper::particleActiveMgrSwitch.Reset();

  // A destroyed control leaves the list.
  engine::DestroyImmediate(gone.object);
  EXPECT_EQ(manager->particleActorArr.size(), 3u);
}

TEST(ParticleControlTest, GroupsByActivityKind) {
  Controlled c(Vector3::Zero);
  const struct {
    ParticleActive kind;
    std::tuple<bool, bool, bool> shown;
  } cases[] = {{ParticleActive::MainActive, {false, false, true}},
               {ParticleActive::MidActive, {false, true, true}},
               {ParticleActive::DetailActive, {true, true, true}},
               {ParticleActive::NoneActive, {false, false, false}},
               {static_cast<ParticleActive>(9), {false, false, false}}};
  // The value 9 matches no named kind and must hide all groups, as NoneActive does.
  for (const auto& k : cases) {
    c.control->UpdateParticles(k.kind);
    EXPECT_EQ(c.Shown(), k.shown) << static_cast<int>(k.kind);
  }
  EXPECT_FLOAT_EQ(c.control->GetDistance(Vector3(3, 4, 0)), 5);
}

TEST(SceneEffectScriptTest, GroundDistanceDecidesAndHeightIsIgnored) {
  SceneObject* scene = SceneObject::Create("scene");
  SceneObject* high = SceneObject::Create("high", scene->GetTransform());
  high->AddComponent<engine::ParticleSystem>();
  high->GetTransform()->SetPosition(Vector3(30, 100, 30));  // d2 = 1800
  SceneObject* edge = SceneObject::Create("edge", scene->GetTransform());
  edge->AddComponent<engine::ParticleSystem>();
  edge->GetTransform()->SetPosition(Vector3(40, -50, 0));  // d2 = 1600, on the radius
  edge->SetActive(false);
  // The script gathers its effects while being added, so the children must exist before this line.
  // It joins the manager's list only with the following step.
  auto* script = scene->AddComponent<SceneEffectScript>();
  ASSERT_EQ(script->effectArr.size(), 2u);  // the inactive one too
  Steps(1);
  ASSERT_EQ(ParticleActiveManager::Instance()->particleSceneArr.size(), 1u);

  ParticleActiveManager::Instance()->UpdateScene(Vector3::Zero);
  EXPECT_FALSE(high->ActiveSelf());
  EXPECT_TRUE(edge->ActiveSelf());
  // From here the ground offset to high is (0, 10), so d2 = 100 and it comes back on, although the
  // height gap of 100 alone exceeds the radius of 40.
  script->UpdateParticles(Vector3(30, 0, 20));
  EXPECT_TRUE(high->ActiveSelf());
}

}  // namespace
