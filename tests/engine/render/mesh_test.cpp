#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

class MeshTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(MeshTest, TriangleListsOutsideThePositionsOrSubmeshesAreRefusedAndLeaveTheMeshAsItWas) {
  Mesh mesh(2);
  mesh.SetName("quad");
  mesh.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}, 1));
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
    LogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(c.triangles, c.subMesh)) << c.why;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << c.why;
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int>{0, 1, 2}));
  }
  EXPECT_TRUE(mesh.GetTriangles(5).empty());
  mesh.SetSubMeshCount(0);
  EXPECT_EQ(mesh.SubMeshCount(), 1) << "one submesh always stays";
  EXPECT_TRUE(mesh.GetTriangles(0).empty());
}

TEST_F(MeshTest, BoundsAreRecalculatedOnlyWhenAsked) {
  Mesh mesh;
  mesh.vertices = {Vector3(-1, 2, 0), Vector3(3, -2, 1)};
  EXPECT_EQ(mesh.bounds, Bounds{});
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.Min(), Vector3(-1, -2, 0));
  EXPECT_EQ(mesh.bounds.Max(), Vector3(3, 2, 1));
  mesh.vertices.clear();
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds, Bounds{});
}

TEST_F(MeshTest, AnInstantiatedSkinnedRendererSharesItsMesh) {
  SceneObject* original = SceneObject::Create("model");
  auto mesh = std::make_shared<Mesh>();
  original->AddComponent<SkinnedMeshRenderer>()->sharedMesh = mesh;
  SceneObject* copy = Instantiate(*original);
  EXPECT_EQ(copy->GetComponent<SkinnedMeshRenderer>()->sharedMesh, mesh);
}

}  // namespace
}  // namespace engine
