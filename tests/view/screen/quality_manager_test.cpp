/*
 * Checks that a change of quality level reaches the device facts, the registered callbacks and,
 * where a shadow manager exists, the shadow settings. The plain fixture drives the shared
 * QualityManager with callbacks that record what they hear. The shadow fixture builds a scene with
 * a LightFace and two casters and reads the result back from the shadow texture, the projector
 * camera's mask and the casters. Tests count on starting at level 2, and the device is reset after
 * each one.
 */
#include "view/screen/quality_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/shadow_projector.h"
#include "view/shadow/light_face.h"
#include "view/shadow/projector_camera.h"
#include "view/shadow/shadow_texture.h"

namespace {

class QualityManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Device::Reset(); }
  QualityManager& quality = *QualityManager::Instance();
};

TEST_F(QualityManagerTest, ChangeSetsTheLevelAndCallsEveryListenerInOrder) {
  std::vector<std::pair<char, int>> calls;
  const QualityManager::OnQualityChanged a = [&](int level) { calls.emplace_back('a', level); };
  const QualityManager::OnQualityChanged b = [&](int level) { calls.emplace_back('b', level); };
  quality.AddQualityChangeDelegate(a);
  quality.AddQualityChangeDelegate(b);
  quality.AddQualityChangeDelegate(a);
  ASSERT_EQ(QualityManager::currentQuality(), 2);

  quality.SetQuality(2);  // already the level: nothing
  EXPECT_TRUE(calls.empty());

  quality.SetQuality(1);
  EXPECT_EQ(QualityManager::currentQuality(), 1);
  EXPECT_EQ(engine::Device::Facts().qualityLevel, 1);
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 1}}));

  // The first equal callback goes; another one made alike is not equal.
  calls.clear();
  quality.RemoveQualityChangeDelegate(a);
  // A new callback matches no registered one, so this removes nothing.
  quality.RemoveQualityChangeDelegate([&](int) {});
  quality.SetQuality(0);
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 0}, {'a', 0}}));
}

TEST_F(QualityManagerTest, ListenersAddedOrRemovedDuringAChangeCountInTheSamePass) {
  std::vector<char> calls;
  const QualityManager::OnQualityChanged c = [&](int) { calls.push_back('c'); };
  QualityManager::OnQualityChanged b = [&](int) { calls.push_back('b'); };
  quality.AddQualityChangeDelegate([&](int) {
    calls.push_back('a');
    // The size is 1 only in the first call, so 'c' is added a single time.
    if (calls.size() == 1) quality.AddQualityChangeDelegate(c);
  });
  quality.AddQualityChangeDelegate([&, self = &b](int) {
    calls.push_back('r');
    quality.RemoveQualityChangeDelegate(*self);
  });
  quality.AddQualityChangeDelegate(b);
  quality.SetQuality(0);
  // 'r' removed 'b' before its turn; 'c' joined at the end.
  EXPECT_EQ(calls, (std::vector<char>{'a', 'r', 'c'}));
}

TEST_F(QualityManagerTest, NoneCallbacksAreLoggedAndIgnored) {
  engine::LogCapture log;
  quality.AddQualityChangeDelegate(nullptr);
  quality.RemoveQualityChangeDelegate(nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Added quality callback is null"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Remove quality callback is null"));
  EXPECT_TRUE(quality.eventDelegates().empty());
  quality.SetQuality(1);
  EXPECT_EQ(QualityManager::currentQuality(), 1);
}

// A scene with the shadow manager and a caster on each caster layer.
class QualityShadowTest : public QualityManagerTest {
 protected:
  void SetUp() override {
    // Numbers 8 and 9 give the mask bits the tests expect: 1 << 8 = 256 and 1 << 9 = 512.
    engine::Layers::SetName(8, "SceneEntity");
    engine::Layers::SetName(9, "EntityEffect");
    face = engine::SceneObject::Create("ShadowProjector")->AddComponent<LightFace>();
    engine::Engine::Get().Step(0.02f);
    unit = Caster(8);
    effect = Caster(9);
  }
  engine::ShadowProjector* Caster(int layer) {
    engine::SceneObject* o = engine::SceneObject::Create("caster");
    o->SetLayer(layer);
    return o->AddComponent<engine::ShadowProjector>();
  }
  int Side() const { return face->GetShadowTexture()->GetRenderTexture()->Width(); }
  int Mask() const { return face->ProCamera()->TargetCamera()->cullingMask; }

  LightFace* face = nullptr;
  engine::ShadowProjector* unit = nullptr;
  engine::ShadowProjector* effect = nullptr;
};

TEST_F(QualityShadowTest, EachLevelSwitchesShadowsResolutionAndCasterLayers) {
  struct Case {
    int level;
    bool shadows;
    int side;
    int mask;
    bool unitOn, effectOn;
  };
  // Starting from level 2, no two neighbouring levels are alike, so each call is a real change.
  // Level 1 is reached both from above and from below, which shows that it switches things off as
  // well as on.
  for (const Case c :
       {Case{1, true, 512, 1 << 8, true, false}, Case{0, false, 128, 0, false, false},
        Case{2, true, 1024, (1 << 8) | (1 << 9), true, true}, Case{1, true, 512, 1 << 8, true, false}}) {
    SCOPED_TRACE(c.level);
    // Set to another mode first, so that ProjectorBounds below can only come from the change of
    // level.
    LightFace::SetGlobalShadowCullingMode(LightFace::ProjectionCulling::None);
    quality.SetQuality(c.level);
    EXPECT_EQ(face->ShadowsOn(), c.shadows);
    EXPECT_EQ(Side(), c.side);
    EXPECT_EQ(Mask(), c.mask);
    EXPECT_EQ(unit->IsOn(), c.unitOn);
    EXPECT_EQ(effect->IsOn(), c.effectOn);
    EXPECT_EQ(LightFace::GlobalShadowCullingMode(), LightFace::ProjectionCulling::ProjectorBounds);
  }
}

TEST_F(QualityShadowTest, TheSameLevelAppliesNothingUntilAskedAndOtherLevelsLeaveShadowsAlone) {
  // The engine starts at level 2 without the settings applied.
  face->ProCamera()->ClearAllLayer();
  quality.SetQuality(2);
  EXPECT_EQ(Mask(), 0);
  EXPECT_EQ(Side(), 512);
  quality.UpdateShadowProject();
  EXPECT_EQ(Mask(), (1 << 8) | (1 << 9));
  EXPECT_EQ(Side(), 1024);

  std::vector<int> heard;
  quality.AddQualityChangeDelegate([&](int level) { heard.push_back(level); });
  // Level 5 has no shadow settings of its own: listeners hear it, and the shadows stay as level 2
  // left them.
  quality.SetQuality(5);
  EXPECT_EQ(heard, std::vector<int>{5});
  EXPECT_EQ(Mask(), (1 << 8) | (1 << 9));
  EXPECT_EQ(Side(), 1024);
  EXPECT_TRUE(face->ShadowsOn());

  // Without a shadow manager the levels still change and reach their listeners.
  engine::DestroyImmediate(face->GetSceneObject());
  quality.SetQuality(0);
  EXPECT_EQ(heard, (std::vector<int>{5, 0}));
  // Passes by returning at all, as there is no LightFace left to apply anything to; face must not
  // be used from here on.
  quality.UpdateShadowProject();
}

}  // namespace
