/*
 * Checks the queue that starts entity loads one by one, highest liveness first, at an interval
 * that depends on the frame rate and memory. Tests queue entities, set the frame rate on AppSystem
 * and step the engine, then compare the loads recorded in the shared list; scoring is also checked
 * by calling Rescore directly. The last tests cover joint lookup, distances and settings applied
 * to a group of materials.
 */
#include "fight/balance_entity_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace Quillmore::RoleEntity {
namespace {

using engine::Vector3;

// Loads in the order the loader starts them.
std::vector<std::string> started;

// Loading does no work here: OnLoad notes the object's name, and GetIsLoading returns whatever the
// test has set. Unless a test sets loading, an entity counts as done at once.
class CrowdEntity : public ACharacterEntity {
  ZR5_TYPE(CrowdEntity, ACharacterEntity, "CrowdEntity")

 public:
  float EntityWeight() const override { return weight; }
  void EntityWeight(float value) override { weight = value; }
  void OnLoad() override { started.push_back(GetSceneObject()->Name()); }
  bool GetIsLoading() const override { return loading; }
  float weight = 0;
  bool loading = false;
};

class BalanceEntityLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is shared by all tests in the file, so names from the test before have to go.
    started.clear();
    loader = BalancEntityLoader::Instance();
    // The queue starts nothing at 10 frames per second, so a rate that lets it run is set before
    // each test.
    AppSystem::Instance()->fps = 60;
  }
  void TearDown() override { engine::Engine::Reset(); }
  CrowdEntity* Entity(const std::string& name, float weight, Vector3 at) {
    CrowdEntity* e = ACharacterEntity::CreateEntity<CrowdEntity>();
    e->GetSceneObject()->SetName(name);
    e->weight = weight;
    e->GetTransform()->SetPosition(at);
    return e;
  }
  // With the default step of a tenth of a second, 30 frames are three seconds of engine time.
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
  }

  BalancEntityLoader* loader = nullptr;
};

TEST_F(BalanceEntityLoaderTest, LivenessWeighsTheEntityAndItsDistanceAndTheIntervalTheFrameRateAndMemory) {
  CrowdEntity* near = Entity("near", 10, Vector3(0.05f, 0, 0));
  CrowdEntity* far = Entity("far", 0, Vector3(20, 0, 0));
  CrowdEntity* middle = Entity("middle", 5, Vector3(0, 7.55f, 0));
  // Added from the lowest score to the highest, so the expected order can come from the rescoring
  // alone.
  for (CrowdEntity* e : {far, middle, near}) loader->AddEntity(e);
  loader->Rescore(45, 150, Vector3::Zero);
  EXPECT_FLOAT_EQ(near->Liveness(), 3) << "1 x 0.2 x 10 + 1";
  EXPECT_FLOAT_EQ(far->Liveness(), 0);
  // Weight 5 gives half of what weight 10 gives, 1 instead of 2, and the distance of 7.55 adds
  // 0.5, which makes 1.5.
  EXPECT_NEAR(middle->Liveness(), 0.1f * 10 + 0.5f, 1e-5);
  EXPECT_EQ(loader->loadAsyncs, (std::vector<ILoadEntityAsync*>{near, middle, far})) << "highest first";
  EXPECT_FLOAT_EQ(loader->loadInterval, 0);
  loader->Rescore(10, 500, Vector3::Zero);
  EXPECT_FLOAT_EQ(loader->loadInterval, 0.5f);
  loader->Rescore(80, 0, Vector3(20, 0, 0));
  // Its weight is 0, so the whole score comes from standing at the centre.
  EXPECT_FLOAT_EQ(far->Liveness(), 1) << "scored against the new centre";
  EXPECT_EQ(loader->ToString().substr(0, 12), "loadInteval:");
  EXPECT_NE(loader->ToString().find("\nfar (CrowdEntity)"), std::string::npos);
}

TEST_F(BalanceEntityLoaderTest, OneLoadStartsPerIntervalInLivenessOrderAndNoneAtTenFramesPerSecond) {
  // All three stand at the same distance, so weight alone decides the order: b with 10, c with 5,
  // a with 0. They are added in another order on purpose.
  CrowdEntity* a = Entity("a", 0, Vector3(14, 0, 0));
  CrowdEntity* b = Entity("b", 10, Vector3(14, 0, 0));
  CrowdEntity* c = Entity("c", 5, Vector3(14, 0, 0));
  for (CrowdEntity* e : {a, b, c}) loader->AddEntity(e);
  AppSystem::Instance()->fps = 10;
  Frames(40);
  EXPECT_TRUE(started.empty()) << "no load at 10 frames per second, however long the queue waits";
  EXPECT_EQ(loader->loadAsyncs.size(), 3u);
  AppSystem::Instance()->fps = 60;
  Frames(25);  // in the order of the last rescoring, one load per interval
  EXPECT_EQ(started, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_FALSE(loader->isEnable) << "an empty queue stops the work";
}

TEST_F(BalanceEntityLoaderTest, AnEntityStillLoadingAtTheHeadHoldsTheQueueUntilItIsDone) {
  CrowdEntity* busy = Entity("busy", 10, Vector3::Zero);
  CrowdEntity* next = Entity("next", 0, Vector3(20, 0, 0));
  loader->AddEntity(busy);
  loader->AddEntity(next);
  // Set before the first frame, so the queue never sees this entity idle. It has the higher score
  // and stays at the head, which keeps the next one waiting although that could load.
  busy->loading = true;
  Frames(30);
  EXPECT_TRUE(started.empty()) << "the head is not skipped while it loads";
  EXPECT_EQ(loader->loadAsyncs, (std::vector<ILoadEntityAsync*>{busy, next}));
  busy->loading = false;
  Frames(30);
  // The entity that held the queue is not dropped: its own load starts first once it is free.
  EXPECT_EQ(started, (std::vector<std::string>{"busy", "next"}));
}

// Keeps the base entity's load, which is not implemented.
class PlainEntity : public ACharacterEntity {
  ZR5_TYPE(PlainEntity, ACharacterEntity, "PlainEntity")

 public:
  // Puts this entity ahead of one with weight 0, so the failing load comes up first.
  float EntityWeight() const override { return 10; }
  void EntityWeight(float) override {}
};

TEST_F(BalanceEntityLoaderTest, AnEntityWithoutALoadOfItsOwnFailsAloneAndTheQueueGoesOn) {
  PlainEntity* plain = ACharacterEntity::CreateEntity<PlainEntity>();
  CrowdEntity* next = Entity("next", 0, Vector3(20, 0, 0));
  loader->AddEntity(plain);
  loader->AddEntity(next);
  engine::LogCapture log;
  EXPECT_NO_THROW(Frames(30));
  // The exception ends up in the log and does not leave Step. The failed entity is also taken off
  // the queue, so it is not tried again and again.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "not implemented"));
  EXPECT_EQ(started, (std::vector<std::string>{"next"}));
  EXPECT_TRUE(loader->loadAsyncs.empty());
}

TEST_F(BalanceEntityLoaderTest, RemovingAndDestroyingEntitiesLeavesTheQueueAndJointsAreFoundByPrefix) {
  CrowdEntity* a = Entity("a", 1, Vector3::Zero);
  CrowdEntity* b = Entity("b", 1, Vector3::Zero);
  loader->AddEntity(a);
  loader->AddEntity(b);
  loader->RemoveEntity(a);
  // One entity is still queued; the loader is switched off only when the last one goes.
  EXPECT_TRUE(loader->isEnable);
  engine::DestroyImmediate(b->GetSceneObject());
  EXPECT_TRUE(loader->loadAsyncs.empty()) << "a destroyed entity clears itself";
  EXPECT_FALSE(loader->isEnable);

  CrowdEntity* rig = Entity("rig", 0, Vector3::Zero);
  engine::SceneObject* hidden = engine::SceneObject::Create("body", rig->GetTransform());
  engine::SceneObject* joint = engine::SceneObject::Create("exp_hand", hidden->GetTransform());
  engine::SceneObject::Create("hand", hidden->GetTransform());
  // Switched off after its children are made, so the search has to go through inactive objects. A
  // joint is registered for its "exp_" prefix, which is why plain "hand" gives null.
  hidden->SetActive(false);
  rig->searchJoints(rig->GetTransform());
  EXPECT_EQ(rig->GetJointTransform("exp_hand"), joint->GetTransform()) << "found on an inactive child";
  EXPECT_EQ(rig->GetJointTransform("hand"), nullptr);
  // The rig stands at the origin, so (3, 4, 0) is 5 away.
  EXPECT_EQ(rig->GetDistance(Vector3(3, 4, 0)), 5);
  rig->mainTrans = nullptr;
  EXPECT_EQ(rig->GetDistance(Vector3::Zero), std::numeric_limits<float>::max());
}

TEST_F(BalanceEntityLoaderTest, MaterialSettingsReachEveryMaterialThatHasTheProperty) {
  engine::Shader* lit = engine::Shader::Register("Test/CrowdLit", {"_Color", "_Cut"});
  // The second material has no shader and so has neither property; setting one must not add it.
  engine::Material withProps(lit), without(nullptr);
  MaterialCollect collect;
  collect.AddMat(&withProps);
  collect.AddMat(&without);
  collect.SetFloat("_Cut", 0.25f);
  collect.SetColor("_Color", engine::Color(1, 0, 0, 1));
  EXPECT_EQ(withProps.GetFloat("_Cut"), 0.25f);
  EXPECT_FALSE(without.HasProperty("_Cut"));
  collect.SetShaderPassEnabled("ShadowCaster", false);
  // Passes and the render queue are not shader properties, so these settings reach both materials,
  // even the one without a shader.
  EXPECT_FALSE(withProps.GetShaderPassEnabled("ShadowCaster"));
  EXPECT_FALSE(without.GetShaderPassEnabled("ShadowCaster"));
  EXPECT_TRUE(engine::Material(withProps).GetShaderPassEnabled("Always")) << "a copy keeps the others on";
  EXPECT_FALSE(engine::Material(withProps).GetShaderPassEnabled("ShadowCaster"));
  collect.SetShaderPassEnabled("ShadowCaster", true);
  EXPECT_TRUE(without.GetShaderPassEnabled("ShadowCaster"));
  collect.renderQueue(2450);
  EXPECT_EQ(withProps.RenderQueue(), 2450);
  EXPECT_EQ(without.RenderQueue(), 2450);
  collect.Clear();
  // Clearing empties the group only; the materials belong to the test.
  EXPECT_TRUE(collect.MatArray.empty());
}

}  // namespace
}  // namespace Quillmore::RoleEntity
