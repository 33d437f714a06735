// The per-call channel cache of source meshes and its generated stand-ins.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Cache = MeshCombinerSingle::MeshChannelsCache;

// Holds positions and triangles only, so each other channel a test asks for has to be generated
// unless the test fills it.
std::shared_ptr<engine::Mesh> Quad() {
  auto quad = std::make_shared<engine::Mesh>();
  quad->vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
  quad->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  return quad;
}

TEST(MeshChannelsCacheTest, EachChannelOfAMeshIsReadOnceAndMissingOnesAreGeneratedOnce) {
  MeshCombinerSingle owner;
  Cache cache(owner);
  auto quad = Quad();
  quad->SetName("quad");
  LogCapture log;
  // Kept as a reference on purpose: the address comparison below shows that a second request
  // returns the stored array instead of building another.
  const auto& first = cache.GetUv0Raw(*quad);
  EXPECT_EQ(first, std::vector<Vector2>(4, Vector2(0.5f, 0.5f)));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Mesh quad (Mesh) didn't have uvs. Generating uvs."));
  EXPECT_EQ(&cache.GetUv0Raw(*quad), &first) << "the same array, no second warning";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  // The source mesh itself is not changed by the generated normals.
  EXPECT_EQ(cache.GetNormals(*quad), std::vector<Vector3>(4, Vector3(0, 0, 1)));
  EXPECT_TRUE(quad->normals.empty());
  EXPECT_EQ(cache.GetColors(*quad), std::vector<engine::Color>(4, engine::Color(1, 1, 1, 1)));
  EXPECT_EQ(cache.GetUv3(*quad), std::vector<Vector2>(4, Vector2(0.5f, 0.5f)));
  EXPECT_TRUE(cache.GetUv0Modified(*quad).empty());
  EXPECT_EQ(cache.GetTriangles(*quad), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  // A second cache, a second call: read anew.
  quad->uv[0].assign(4, Vector2(1, 1));
  // The temporary cache lives until the end of the full expression, so the reference it returns is
  // still valid when indexed.
  EXPECT_EQ(Cache(owner).GetUv0Raw(*quad)[0], Vector2(1, 1));
}

TEST(MeshChannelsCacheTest, TwoObjectsOfOneMeshGetTheSameArrays) {
  MeshCombinerSingle owner;
  Cache cache(owner);
  // Grid(2, 2) has 3 by 3 vertices, hence the 9 weights asked for below.
  auto shared = zr5::test::Grid(2, 2);
  engine::SceneObject* a = zr5::test::MeshObject("a", shared, {zr5::test::NamedMaterial("m")});
  engine::SceneObject* b = zr5::test::MeshObject("b", shared, {zr5::test::NamedMaterial("m")});
  // Pointers are compared, not contents, since two equal copies would hide that the mesh was read
  // twice.
  const auto* va = &cache.GetVertices(*a->GetComponent<engine::MeshFilter>()->sharedMesh);
  const auto* vb = &cache.GetVertices(*b->GetComponent<engine::MeshFilter>()->sharedMesh);
  EXPECT_EQ(va, vb);
  // A mesh renderer's bone weights: one per vertex, all on bone 0; its bind pose the identity.
  const auto* weights = cache.GetBoneWeights(a->GetComponent<engine::MeshRenderer>(), 9);
  ASSERT_NE(weights, nullptr);
  ASSERT_EQ(weights->size(), 9u);
  for (const engine::BoneWeight& w : *weights) {
    EXPECT_EQ(w.boneIndex0, 0);
    EXPECT_EQ(w.weight0, 1.0f);
    EXPECT_EQ(w.weight1, 0.0f);
  }
  ASSERT_NE(cache.GetBindposes(a->GetComponent<engine::MeshRenderer>()), nullptr);
  EXPECT_EQ(*cache.GetBindposes(a->GetComponent<engine::MeshRenderer>()),
            std::vector<engine::Matrix4x4>{engine::Matrix4x4::Identity});
  LogCapture log;
  EXPECT_EQ(cache.GetBoneWeights(nullptr, 3), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not _getBoneWeights. Object does not have a renderer"));
}

TEST(MeshChannelsCacheTest, GeneratedTangents) {
  // In the first case u grows with x, so the tangent is +x with handedness 1. In the second u
  // falls as x grows: the tangent turns to -x and w to -1. In the third the UV triangles have no
  // area, so no direction can be derived; all tangents are zero and an error is logged.
  struct Case {
    const char* what;
    std::vector<Vector2> uvs;
    std::vector<Vector4> tangents;
    bool error;
  } cases[] = {
      {"UVs equal to the positions",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       std::vector<Vector4>(4, Vector4(1, 0, 0, 1)),
       false},
      {"mirrored UVs flip the handedness",
       {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
       std::vector<Vector4>(4, Vector4(-1, 0, 0, -1)),
       false},
      {"UVs on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, std::vector<Vector4>(4, Vector4()), true},
  };
  for (const Case& c : cases) {
    auto quad = Quad();
    // The normals are given so that the expected handedness does not rest on generated ones.
    quad->normals.assign(4, Vector3(0, 0, 1));
    quad->uv[0] = c.uvs;
    MeshCombinerSingle owner;
    LogCapture log;
    EXPECT_EQ(Cache(owner).GetTangents(*quad), c.tangents) << c.what;
    EXPECT_EQ(log.Contains(LogLevel::Error, "Could not compute tangents."), c.error) << c.what;
  }
  // A vertex that no triangle names gets (0, 0, 0, 1); a triangle whose factor overflows is left out rather
  // than poisoning its vertices.
  std::vector<Vector4> out;
  // Five vertices, of which the triangles name 0 to 3; the fifth gathers no direction and takes
  // the default.
  Cache::_generateTangents({0, 1, 2, 0, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}},
                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                           std::vector<Vector3>(5, Vector3(0, 0, 1)), out);
  EXPECT_EQ(out[4], Vector4(0, 0, 0, 1));
  // The second triangle has UV edges of 1e-30 and 1e-15. Their product is near 1e-45, and its
  // reciprocal exceeds the largest float, about 3.4e38, so it would become infinite. The two
  // triangles share no vertex, so the first must come out as usual.
  Cache::_generateTangents({0, 1, 2, 3, 4, 5},
                           {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1e-30f, 0}, {0, 1e-15f}},
                           std::vector<Vector3>(6, Vector3(0, 0, 1)), out);
  for (const Vector4& t : out) EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.w));
  EXPECT_EQ(out[0], Vector4(1, 0, 0, 1));
}

TEST(MeshChannelsCacheTest, ASecondRequestForBlendShapesSharesTheFramesUnderTheOtherObject) {
  MeshCombinerSingle owner;
  Cache cache(owner);
  auto face = zr5::test::Grid(1, 1);
  face->AddBlendShapeFrame("smile", 50, std::vector<Vector3>(4, Vector3(0, 1, 0)), {}, {});
  face->AddBlendShapeFrame("smile", 100, std::vector<Vector3>(4, Vector3(0, 2, 0)), {}, {});
  const auto first = cache.GetBlendShapes(*face, 11);
  const auto second = cache.GetBlendShapes(*face, 22);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].sceneObjectID, 11);
  EXPECT_EQ(second[0].sceneObjectID, 22);
  EXPECT_EQ(second[0].name, "smile");
  ASSERT_EQ(second[0].frames.size(), 2u);
  // Frames are held by pointer and this compares the pointers: both results refer to the same
  // frame objects, so a change made through one would show in the other. Only the entry around
  // them, with its object ID, is separate.
  EXPECT_EQ(second[0].frames[0], first[0].frames[0]);
  EXPECT_EQ(second[0].frames[1]->frameWeight, 100.0f);
  // The frames were added without normals, yet they arrive as one zero vector per vertex, so
  // readers can index them like the positions.
  EXPECT_EQ(second[0].frames[1]->normals, std::vector<Vector3>(4));
}

}  // namespace
