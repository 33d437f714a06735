// The merged bone table of skinned combines.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::BoneWeight;
using engine::LogCapture;
using engine::LogLevel;
using engine::Matrix4x4;
using engine::Rect;
using engine::Vector3;
using Quillmore::Vorn::Core::KX_RenderType;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::Grid;
using zr5::test::NamedMaterial;
using zr5::test::Objects;
using zr5::test::OnBone;
using zr5::test::Skeleton;
using zr5::test::SkinnedObject;

// Sets the combiner to skinned output before anything is added. Sources draw on one 50-bone
// skeleton, so two of them naming the same bone index mean the same transform and bind pose,
// unless a test alters a copy of the skeleton.
class MeshCombinerSingleBonesTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Material> skin = NamedMaterial("skin");
  MeshCombinerSingle combiner;
  Skeleton skeleton{50};

  void SetUp() override {
    // The single material covers the whole texture, so UV placement plays no part in these tests.
    combiner.textureBakeResults(BakeResult({{skin, Rect(0, 0, 1, 1)}}));
    combiner.renderType(KX_RenderType::skinnedMeshRenderer);
  }

  // The null second argument means nothing is deleted, and false leaves the source renderers
  // enabled.
  bool Add(const SceneObjectList& gos) { return combiner.AddDeleteSceneObjects(&gos, nullptr, false); }

  // Every vertex of every record names, through the merged table, the bone and bind pose its source weight
  // names in the source: the table recomputed from the sources.
  void ExpectWeightsMatchTheSources() {
    // Records and objectsInCombinedMesh run in parallel: entry r of both describes the same
    // source. The renderer and its mesh are dereferenced unchecked, so this helper suits combines
    // made of skinned sources alone.
    for (std::size_t r = 0; r < combiner.mbDynamicObjectsInCombinedMesh.size(); ++r) {
      const auto& dgo = *combiner.mbDynamicObjectsInCombinedMesh[r];
      auto* smr = combiner.objectsInCombinedMesh[r]->GetComponent<engine::SkinnedMeshRenderer>();
      const engine::Mesh& source = *smr->sharedMesh;
      for (int v = 0; v < dgo.numVerts; ++v) {
        const BoneWeight& s = source.boneWeights[static_cast<std::size_t>(v)];
        const BoneWeight& c = combiner.boneWeights[static_cast<std::size_t>(dgo.vertIdx + v)];
        // The slots are compared whatever their weight, so an index with weight 0 must also be
        // renumbered to a valid entry.
        const std::pair<int, int> pairs[] = {{s.boneIndex0, c.boneIndex0},
                                             {s.boneIndex1, c.boneIndex1},
                                             {s.boneIndex2, c.boneIndex2},
                                             {s.boneIndex3, c.boneIndex3}};
        for (auto [si, ci] : pairs) {
          // The sign is tested before the cast, because -1 as size_t becomes a huge number. A
          // failed ASSERT leaves this helper but not the test that called it.
          ASSERT_GE(ci, 0);
          ASSERT_LT(static_cast<std::size_t>(ci), combiner.bones.size());
          EXPECT_EQ(combiner.bones[static_cast<std::size_t>(ci)].Get(),
                    smr->bones[static_cast<std::size_t>(si)].Get());
          EXPECT_EQ(combiner.bindPoses[static_cast<std::size_t>(ci)],
                    source.bindposes[static_cast<std::size_t>(si)]);
        }
        // Merging renumbers indices but must carry the weights over bit for bit, hence exact
        // comparison.
        EXPECT_EQ(c.weight0, s.weight0);
        EXPECT_EQ(c.weight1, s.weight1);
      }
    }
    // bones and bindPoses are parallel too: one index from a weight selects from both.
    EXPECT_EQ(combiner.bones.size(), combiner.bindPoses.size());
  }
};

TEST_F(MeshCombinerSingleBonesTest, SharedBonesShareEntriesAndUnusedOnesAreRemovedAndRenumbered) {
  // a uses bones 0..9, b 5..14 with the same bind poses; c uses bone 3 bound elsewhere.
  engine::SceneObject* a =
      SkinnedObject("a", Grid(4, 3), skeleton, {skin}, [](int v) { return OnBone(v % 10); });
  // A 4 by 3 grid has 5 * 4 = 20 vertices, so v % 10 reaches each of its ten bones twice. Bones 5
  // to 9 are the overlap with a.
  engine::SceneObject* b =
      SkinnedObject("b", Grid(4, 3), skeleton, {skin}, [](int v) { return OnBone(5 + v % 10); });
  ASSERT_TRUE(Add(Objects({a, b})));
  // 10 bones from a plus 10 from b, less the 5 they share, gives 15.
  EXPECT_EQ(combiner.bones.size(), 15u) << "b adds only the bones a does not use";
  EXPECT_EQ(combiner.GetBones().size(), 15u);
  ExpectWeightsMatchTheSources();

  // The copy still refers to the same bone transforms, so changing one pose separates c's entry
  // from a's by bind pose alone.
  Skeleton moved = skeleton;
  moved.bindposes[3] = Matrix4x4::Translate(Vector3(0, 7, 0));
  engine::SceneObject* c = SkinnedObject("c", Grid(1, 1), moved, {skin}, [](int) { return OnBone(3); });
  ASSERT_TRUE(Add(Objects({c})));
  EXPECT_EQ(combiner.bones.size(), 16u) << "the same bone with another bind pose is a second entry";
  // Entry 15 is the one c appended. It repeats the transform of entry 3, so a lookup by transform
  // alone would wrongly merge the two.
  EXPECT_EQ(combiner.bones[15].Get(), combiner.bones[3].Get());
  ExpectWeightsMatchTheSources();

  // a is the only user of bones 0..4 (c's bone 3 is its own entry): they go, and everything after moves.
  const SceneObjectList gone = Objects({a});
  ASSERT_TRUE(combiner.AddDeleteSceneObjects(nullptr, &gone, false));
  // The 16 entries lose the five that a alone used. Old entries 5 to 14 become 0 to 9, and the
  // weights of b and c must be rewritten to follow.
  EXPECT_EQ(combiner.bones.size(), 11u);
  ExpectWeightsMatchTheSources();
  // Record 1 is now c, since a's record has gone. Its entry moved from 15 down by 5 to 10.
  EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[1]->indexesOfBonesUsed, std::vector<int>{10});
  // targetRenderer hands back a more general pointer; the cast yields null if the target is not a
  // skinned renderer, which the next assertion catches before it is used.
  auto* target = dynamic_cast<engine::SkinnedMeshRenderer*>(combiner.targetRenderer());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->bones.size(), 11u) << "the target renderer gets the new table";
  LogCapture log;
  // The check reports through the log instead of a return value, so an empty capture is the pass
  // condition.
  combiner.CheckIntegrity();
  EXPECT_TRUE(log.Entries().empty());

  // Deleting one of two users of a bone keeps it.
  engine::SceneObject* d = SkinnedObject("d", Grid(1, 1), skeleton, {skin}, [](int) { return OnBone(14); });
  // Bone 14 with its unaltered pose is already in the table for b, so d adds no entry. Deleting d
  // must then leave that entry for b, and the count stays 11.
  ASSERT_TRUE(Add(Objects({d})));
  const SceneObjectList gone2 = Objects({d});
  ASSERT_TRUE(combiner.AddDeleteSceneObjects(nullptr, &gone2, false));
  EXPECT_EQ(combiner.bones.size(), 11u);
  ExpectWeightsMatchTheSources();
}

TEST_F(MeshCombinerSingleBonesTest, WeightsThatLeaveTheSkeletonOrItsBindPosesAreRefused) {
  // The text in why is also the part of the error message that is looked for. The last case spoils
  // pose 1 while the weights name bone 2, so a pose is checked even if no weight needs it.
  struct Case {
    const char* why;
    int bone;
    std::size_t poses;
    bool finite;
  } cases[] = {
      {"names bone 60 of 50", 60, 50, true},
      {"names bone -1 of 50", -1, 50, true},
      {"use bone 40 but it has 30 bind poses", 40, 30, true},
      {"not a finite matrix", 2, 50, false},
  };
  for (const Case& c : cases) {
    Skeleton s = skeleton;
    s.bindposes.resize(c.poses);
    if (!c.finite) s.bindposes[1].m00 = std::numeric_limits<float>::infinity();
    const int bone = c.bone;
    engine::SceneObject* go =
        SkinnedObject("hostile", Grid(1, 1), s, {skin}, [bone](int) { return OnBone(bone); });
    LogCapture log;
    EXPECT_FALSE(Add(Objects({go}))) << c.why;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << c.why;
    // The same combiner serves each case, so leftovers of one refused add would spoil the next
    // one.
    EXPECT_TRUE(combiner.bones.empty());
    EXPECT_TRUE(combiner.verts.empty());
  }
  // A source with 3 vertices whose weights use bone 40 of 50 is merged normally, and a bone named with
  // weight 0 counts as used.
  auto tri = std::make_shared<engine::Mesh>();
  // Bone 40 exceeds the vertex count of 3 on purpose: a bone index is bounded by the skeleton and
  // its poses, not by the vertices.
  tri->vertices = {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0)};
  tri->SetTriangles({0, 1, 2}, 0);
  engine::SceneObject* ok =
      SkinnedObject("ok", tri, skeleton, {skin}, [](int) { return OnBone(40, 7, 0.0f); });
  ASSERT_TRUE(Add(Objects({ok})));
  // Bones 7 and 40 are entered in ascending source order, so 7 gets entry 0 although the call
  // names 40 first and 7 carries no weight.
  EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[0]->indexesOfBonesUsed, (std::vector<int>{0, 1}));
  EXPECT_EQ(combiner.bones[0].Get(), skeleton.bones[7].Get());
  EXPECT_EQ(combiner.bones[1].Get(), skeleton.bones[40].Get());
}

TEST_F(MeshCombinerSingleBonesTest, AMeshRendererSourceIsItsOwnBoneWithTheIdentityPose) {
  engine::SceneObject* prop = zr5::test::MeshObject("prop", Grid(1, 1), {skin}, Vector3(3, 0, 0));
  ASSERT_TRUE(Add(Objects({prop})));
  ASSERT_EQ(combiner.bones.size(), 1u);
  // The object's own transform is the bone, so the prop can still be moved after combining by
  // moving its source.
  EXPECT_EQ(combiner.bones[0].Get(), prop->GetTransform());
  EXPECT_EQ(combiner.bindPoses[0], Matrix4x4::Identity);
  for (const BoneWeight& w : combiner.boneWeights) {
    EXPECT_EQ(w.boneIndex0, 0);
    EXPECT_EQ(w.weight0, 1.0f);
  }
  // The bone already supplies the offset of 3 when the mesh is skinned. Baking it in as well would
  // put this vertex at x = 4 and then shift it again.
  EXPECT_EQ(combiner.verts[1], Vector3(1, 0, 0)) << "skinned positions stay in the source's space";
}

TEST(BoneAndBindposeTest, EqualityAndHash) {
  engine::SceneObject* bone = engine::SceneObject::Create("bone");
  using BB = MeshCombinerSingle::BoneAndBindpose;
  const BB a{bone->GetTransform(), Matrix4x4::Identity};
  BB nearly = a;
  // Equality of poses has a tolerance: a difference of 1e-6 in one element is ignored, while 1e-4
  // makes another bone entry.
  nearly.bindPose.m13 += 1e-6f;
  BB other = a;
  other.bindPose.m13 += 1e-4f;
  EXPECT_TRUE(a.Equals(nearly));
  EXPECT_FALSE(a.Equals(other));
  // The hash is the instance id modulo 2147483647, combined by exclusive or with element m00 as an
  // integer, which is 1 for the identity.
  EXPECT_EQ(a.GetHashCode(), (bone->GetTransform()->GetInstanceID() % 2147483647) ^ 1);
  // A pose element beyond the integers saturates.
  BB huge = a;
  huge.bindPose.m00 = 1e20f;
  // Converting an out-of-range float to int is undefined in C++, so 1e20 has to be clamped to
  // 2147483647 before it enters the hash.
  EXPECT_EQ(huge.GetHashCode(), (bone->GetTransform()->GetInstanceID() % 2147483647) ^ 2147483647);
  huge.bindPose.m00 = std::numeric_limits<float>::quiet_NaN();
  // NaN counts as 0, and exclusive or with 0 leaves the reduced id unchanged.
  EXPECT_EQ(huge.GetHashCode(), bone->GetTransform()->GetInstanceID() % 2147483647);
}

}  // namespace
