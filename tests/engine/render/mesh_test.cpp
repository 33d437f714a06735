/*
 * Checks the mesh container: what its setters refuse, what is recalculated on request, and how
 * Fault describes data that no longer fits together. The vertex channels are public vectors that
 * can be resized at will, so the checks made when triangles or blend shapes are set can be
 * outdated later. Refused calls return false, log an error and leave the stored data alone. The
 * last test covers a renderer component and its shared mesh.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Resets the engine after each test, which also clears up after the test that creates scene
// objects.
class MeshTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(MeshTest, TriangleListsOutsideThePositionsOrSubmeshesAreRefusedAndLeaveTheMeshAsItWas) {
  Mesh mesh(2);
  mesh.SetName("quad");
  mesh.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
  // A valid list is stored first, so that every refusal below can be shown to leave it untouched.
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}, 1));
  // With four vertices the valid indices are 0 to 3, so 4 is the first one outside. With two
  // submeshes, 2 is the first that does not exist.
  struct Case {
    std::vector<int> triangles;
    int subMesh;
    const char* why;
  } refused[] = {
      {{0, 1, 4}, 1, "outside the 4 vertices"},     {{0, -1, 2}, 1, "outside the 4 vertices"},
      {{0, 1}, 1, "not whole triangles"},           {{0, 1, 2}, 2, "submesh 2 does not exist"},
      {{0, 1, 2}, -1, "submesh -1 does not exist"},
  };
  for (const Case& c : refused) {
    // A new capture for each case, so that a message logged by an earlier case cannot satisfy this
    // one.
    LogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(c.triangles, c.subMesh)) << c.why;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << c.why;
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int>{0, 1, 2}));
  }
  EXPECT_TRUE(mesh.GetTriangles(5).empty());
  // The request for 0 is raised to 1. Submesh 1 and its triangles go; submesh 0 stays and was not
  // given any triangles.
  mesh.SetSubMeshCount(0);
  EXPECT_EQ(mesh.SubMeshCount(), 1) << "one submesh always stays";
  EXPECT_TRUE(mesh.GetTriangles(0).empty());
}

TEST_F(MeshTest, BoundsAreRecalculatedOnlyWhenAsked) {
  Mesh mesh;
  mesh.vertices = {Vector3(-1, 2, 0), Vector3(3, -2, 1)};
  // Filling the vertices does not touch the bounds, so a caller who edits them must ask for the
  // recalculation.
  EXPECT_EQ(mesh.bounds, Bounds{});
  // Smallest and largest are taken per axis: x comes from -1 and 3, y from -2 and 2, so neither
  // corner of the box is itself a vertex.
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.Min(), Vector3(-1, -2, 0));
  EXPECT_EQ(mesh.bounds.Max(), Vector3(3, 2, 1));
  mesh.vertices.clear();
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds, Bounds{});
}

TEST_F(MeshTest, BlendShapeFramesAreOnePerVertexOrRefused) {
  Mesh mesh;
  mesh.SetName("face");
  mesh.vertices.resize(3);
  const std::vector<Vector3> three(3, Vector3(0, 1, 0));
  // Normal and tangent deltas may be left empty, but a list that is given needs one entry per
  // vertex. A second frame under the same name joins the existing shape.
  EXPECT_TRUE(mesh.AddBlendShapeFrame("smile", 50, three, {}, three));
  EXPECT_TRUE(mesh.AddBlendShapeFrame("smile", 100, three, three, three));
  EXPECT_TRUE(mesh.AddBlendShapeFrame("blink", 100, three, {}, {}));
  struct Case {
    const char* name;
    float weight;
    std::vector<Vector3> v, n, t;
    const char* why;
  } refused[] = {
      {"", 1, three, {}, {}, "needs a name"},
      {"x", std::nanf(""), three, {}, {}, "not a finite number"},
      {"x", 1, std::vector<Vector3>(2), {}, {}, "2 position deltas for 3 vertices"},
      {"x", 1, three, std::vector<Vector3>(4), {}, "4 normal deltas for 3 vertices"},
      {"x", 1, three, {}, std::vector<Vector3>(1), "1 tangent deltas for 3 vertices"},
  };
  for (const Case& c : refused) {
    LogCapture log;
    EXPECT_FALSE(mesh.AddBlendShapeFrame(c.name, c.weight, c.v, c.n, c.t)) << c.why;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << c.why;
  }
  // Still two, so the refused frames did not leave an empty shape "x" behind.
  ASSERT_EQ(mesh.BlendShapeCount(), 2);
  EXPECT_EQ(mesh.GetBlendShapeName(0), "smile");
  EXPECT_EQ(mesh.GetBlendShapeName(1), "blink");
  EXPECT_EQ(mesh.GetBlendShapeName(2), "");
  EXPECT_EQ(mesh.GetBlendShapeFrameCount(0), 2);
  EXPECT_EQ(mesh.GetBlendShapeFrameCount(7), 0);
  EXPECT_EQ(mesh.GetBlendShapeFrameWeight(0, 1), 100);
  std::vector<Vector3> dv, dn, dt;
  // Frame 0 of "smile" was added without normal deltas; the getter fills in one zero per vertex.
  ASSERT_TRUE(mesh.GetBlendShapeFrameVertices(0, 0, dv, dn, dt));
  EXPECT_EQ(dv, three);
  EXPECT_EQ(dn, std::vector<Vector3>(3)) << "missing normal deltas read as zeros";
  EXPECT_EQ(dt, three);
  // "blink" has a single frame, so frame 1 is out of range and the call returns false.
  EXPECT_FALSE(mesh.GetBlendShapeFrameVertices(1, 1, dv, dn, dt));

  Mesh copy(mesh);
  EXPECT_NE(copy.GetInstanceID(), mesh.GetInstanceID());
  EXPECT_EQ(copy.Name(), "face");
  EXPECT_EQ(copy.BlendShapeCount(), 2);
  mesh.bindposes.push_back(Matrix4x4::Identity);
  mesh.Clear();
  EXPECT_EQ(mesh.BlendShapeCount(), 0);
  EXPECT_TRUE(mesh.bindposes.empty());
  EXPECT_EQ(copy.GetBlendShapeFrameCount(0), 2) << "the copy keeps its own";
}

TEST_F(MeshTest, NormalsAreTheNormalisedSumOfTheFacesThatUseAVertex) {
  // Two faces of a folded quad meet along the edge 0-2: the shared vertices get the mean direction.
  Mesh mesh(2);
  mesh.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(5, 5, 5)};
  // The faces lie in different submeshes, so the sum at a shared vertex has to run across
  // submeshes.
  ASSERT_TRUE(mesh.SetTriangles({0, 2, 1}, 0));
  ASSERT_TRUE(mesh.SetTriangles({0, 3, 2}, 1));
  mesh.RecalculateNormals();
  ASSERT_EQ(mesh.normals.size(), 5u);
  // a is (0, 0, -1) and b is (-1, 0, 0), so the shared vertices get about (-0.707, 0, -0.707).
  // Both cross products have length 1 before normalising, so weighting faces by area would give
  // the same result here.
  const Vector3 a = Vector3::Cross(Vector3(0, 1, 0), Vector3(1, 0, 0)).Normalized();
  const Vector3 b = Vector3::Cross(Vector3(0, 0, 1), Vector3(0, 1, 0)).Normalized();
  EXPECT_EQ(mesh.normals[1], a);
  EXPECT_EQ(mesh.normals[3], b);
  EXPECT_EQ(mesh.normals[0], (a + b).Normalized());
  EXPECT_EQ(mesh.normals[2], (a + b).Normalized());
  EXPECT_EQ(mesh.normals[4], Vector3()) << "no face uses it";
  // A triangle list that lost its vertices since it was set is skipped, not read out of bounds.
  mesh.vertices.resize(3);
  mesh.RecalculateNormals();
  EXPECT_EQ(mesh.normals[1], a);
}

TEST_F(MeshTest, FaultNamesChannelsTrianglesAndBlendShapesOutOfStepWithThePositions) {
  Mesh mesh;
  mesh.vertices.resize(3);
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}, 0));
  ASSERT_TRUE(mesh.AddBlendShapeFrame("s", 1, std::vector<Vector3>(3), {}, {}));
  // Index 1 is the second UV set. Normals and the other empty channels are no fault: a channel is
  // either empty or one entry per vertex.
  mesh.uv[1].resize(3);
  EXPECT_EQ(mesh.Fault(), "");
  struct Case {
    // A plain function pointer; the lambdas below convert to it because they capture nothing.
    void (*spoil)(Mesh&);
    const char* fault;
  } cases[] = {
      {[](Mesh& m) { m.normals.resize(2); }, "2 normals for 3 vertices"},
      {[](Mesh& m) { m.tangents.resize(4); }, "4 tangents for 3 vertices"},
      {[](Mesh& m) { m.colors.resize(1); }, "1 colours for 3 vertices"},
      {[](Mesh& m) { m.uv[3].resize(2); }, "2 fourth UVs for 3 vertices"},
      {[](Mesh& m) { m.boneWeights.resize(5); }, "5 bone weights for 3 vertices"},
      {[](Mesh& m) { m.vertices.resize(2); }, "3 second UVs for 2 vertices"},
      {[](Mesh& m) {
         // Shrinking the vertices alone is reported as a fault of the second UVs, so these are
         // cleared to let the blend shape's fault come out.
         m.uv[1].clear();
         m.vertices.resize(2);
       },
       "blend shape 's' has 3 position deltas for 2 vertices"},
      {[](Mesh& m) {
         // With the UVs and the blend shape gone, the triangle 0, 1, 2 is what remains, and its
         // vertex 2 lies outside a count of 2.
         m.uv[1].clear();
         m.ClearBlendShapes();
         m.vertices.resize(2);
       },
       "submesh 0 names vertex 2 of 2"},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy, so faults do not add up from one case to the next.
    Mesh spoilt(mesh);
    c.spoil(spoilt);
    EXPECT_EQ(spoilt.Fault(), c.fault);
  }
}

TEST_F(MeshTest, AnInstantiatedSkinnedRendererSharesItsMesh) {
  SceneObject* original = SceneObject::Create("model");
  auto mesh = std::make_shared<Mesh>();
  original->AddComponent<SkinnedMeshRenderer>()->sharedMesh = mesh;
  SceneObject* copy = Instantiate(*original);
  // Compares pointers: the copied object has its own renderer, but both renderers refer to one
  // mesh, so an edit through either shows in both.
  EXPECT_EQ(copy->GetComponent<SkinnedMeshRenderer>()->sharedMesh, mesh);
}

}  // namespace
}  // namespace engine
