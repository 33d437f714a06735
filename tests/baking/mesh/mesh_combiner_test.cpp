/*
 * Exercises what the combiner base offers apart from combining: default settings, the target
 * renderer setter, blend shape keys, bounds for skinned renderers and the temporary bake result.
 * Instance members are reached through MeshCombinerSingle or through Probe, which makes a
 * protected method callable, while the bounds functions are static and need no combiner. Those
 * functions write into localBounds of the renderer they are given, so steps that share a renderer
 * depend on their order. Failures are read from a LogCapture created before the call it watches.
 */
#include "baking/mesh/mesh_combiner.h"

#include <gtest/gtest.h>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using namespace Quillmore::Vorn::Core;

// Reaches the base's protected temporary bake result.
class Probe : public MeshCombinerSingle {
 public:
  using MeshCombinerSingle::_CreateTemporaryTextrueBakeResult;
};

TEST(MeshCombinerTest, Defaults) {
  MeshCombinerSingle c;
  EXPECT_EQ(c.LOG_LEVEL(), KXLogLevel::info);
  EXPECT_EQ(c.validationLevel(), KXValidationLevel::robust);
  EXPECT_EQ(c.lightmapOption(), KX2_LightmapOptions::ignore_UV2);
  EXPECT_TRUE(c.doNorm() && c.doTan() && c.doUV() && c.optimizeAfterBake());
  EXPECT_FALSE(c.doCol() || c.doUV3() || c.doUV4() || c.doBlendShapes() || c.recenterVertsToBoundsCenter());
  EXPECT_EQ(c.renderType(), KX_RenderType::meshRenderer);
  EXPECT_EQ(c.outputOption(), KX2_OutputOptions::bakeIntoSceneObject);
  EXPECT_EQ(c.uv2UnwrappingParamsHardAngle, 60.0f);
  EXPECT_EQ(c.uv2UnwrappingParamsPackMargin, 0.005f);
  EXPECT_EQ(c.name(), "");
  EXPECT_EQ(c.textureBakeResults(), nullptr);
  EXPECT_EQ(c.resultSceneObject(), nullptr);
  EXPECT_EQ(c.targetRenderer(), nullptr);
  // The lightmap options that keep a second UV channel in the buffers.
  const bool keeps[] = {true, false, true, false, true};
  // The options are visited by number, so the array depends on the enum's order: values 0, 2 and 4
  // keep the channel, 1 and 3 drop it. Reordering the enum means reordering the array.
  for (int o = 0; o < 5; ++o) {
    c.lightmapOption(static_cast<KX2_LightmapOptions>(o));
    EXPECT_EQ(c.doUV2(), keeps[o]) << o;
  }
  // Asking for UV1 does not change what the getter reports.
  c.doUV1(true);
  EXPECT_FALSE(c.doUV1());
}

TEST(MeshCombinerTest, ReplacingADifferentTargetRendererWarnsOnce) {
  MeshCombinerSingle c;
  auto* first = engine::SceneObject::Create("first")->AddComponent<engine::MeshRenderer>();
  auto* second = engine::SceneObject::Create("second")->AddComponent<engine::MeshRenderer>();
  LogCapture log;
  c.targetRenderer(first);
  // The first call replaces null and this one repeats the same renderer, so neither warns.
  c.targetRenderer(first);
  EXPECT_TRUE(log.Entries().empty());
  c.targetRenderer(second);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("Previous targetRenderer was not null."));
  EXPECT_EQ(c.targetRenderer(), second);
}

TEST(MeshCombinerTest, BlendShapeKeysHashAndCompareByTheirFields) {
  // The hash is (713 + first field) * 31 + second field: 713 * 31 = 22103, and 714 * 31 + 2 =
  // 22136.
  EXPECT_EQ((MeshCombiner::KXBlendShapeKey{0, 0}.GetHashCode()), 22103);
  EXPECT_EQ((MeshCombiner::KXBlendShapeKey{1, 2}.GetHashCode()), 22136);
  EXPECT_EQ((MeshCombiner::KXBlendShapeKey{7, 3}), (MeshCombiner::KXBlendShapeKey{7, 3}));
  // 32-bit wrap-around rather than an overflow.
  EXPECT_EQ((MeshCombiner::KXBlendShapeKey{2147483647, 0}.GetHashCode()),
            static_cast<std::int32_t>((713u + 2147483647u) * 31u));
}

TEST(MeshCombinerTest, SkinnedBoundsFitTheBonesAsDirectionsOrTheObjectsBoundsUnchanged) {
  zr5::test::Skeleton skeleton(3);
  engine::SceneObject* holder = engine::SceneObject::Create("holder");
  holder->GetTransform()->SetPosition(Vector3(100, 0, 0));
  auto* smr = holder->AddComponent<engine::SkinnedMeshRenderer>();
  // A pure translation: centre and size keep their world values.
  MeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBonesStatic(skeleton.bones, *smr);
  // The bones stand at x = 0, 1 and 2, hence centre 1 and size 2. Transformed as a point into the
  // holder at x = 100, the centre would be -99; a direction ignores the holder's position.
  EXPECT_EQ(smr->localBounds.center, Vector3(1, 0, 0));
  EXPECT_EQ(smr->localBounds.Size(), Vector3(2, 0, 0));

  engine::SceneObject* a = zr5::test::MeshObject("a", zr5::test::Grid(1, 1), {}, Vector3(5, 0, 0));
  engine::SceneObject* bare = engine::SceneObject::Create("bare");
  const engine::Bounds before = smr->localBounds;
  LogCapture log;
  // One object without a renderer makes the whole update fail, although a has bounds of its own.
  MeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(zr5::test::Objects({a, bare}), *smr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u) << "the utility's error and the fit's, once";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not get bounds. Not updating skinned mesh bounds"));
  EXPECT_EQ(smr->localBounds, before);
  engine::SceneObject* b = zr5::test::MeshObject("b", zr5::test::Grid(1, 1), {}, Vector3(0, 3, 0));
  MeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(zr5::test::Objects({a, b}), *smr);
  // At x = 5, a covers 5..6 at height 0; b covers x 0..1 at height 3; both span z 0..1. Their
  // union runs from (0, 0, 0) to (6, 3, 1).
  EXPECT_EQ(smr->localBounds.Min(), Vector3(0, 0, 0));
  EXPECT_EQ(smr->localBounds.Max(), Vector3(6, 3, 1));
}

TEST(MeshCombinerTest, TheTemporaryBakeResultIsStoredAndReportsSuccessEvenWhenNoneWasMade) {
  Probe c;
  LogCapture log;
  // The true result does not promise a bake result: callers have to look at textureBakeResults,
  // which is null here because the object has no renderer.
  EXPECT_TRUE(c._CreateTemporaryTextrueBakeResult(zr5::test::Objects({engine::SceneObject::Create("bare")})));
  EXPECT_TRUE(c.usingTemporaryTextureBakeResult);
  EXPECT_EQ(c.textureBakeResults(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "in list of objects to add no renderer"));
  // The add then refuses on its own check of the bake result.
  const SceneObjectList list = zr5::test::Objects({engine::SceneObject::Create("bare too")});
  EXPECT_FALSE(c.AddDeleteSceneObjects(&list, nullptr, false));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Material Bake Results is null. Can't combine meshes."));
}

}  // namespace
