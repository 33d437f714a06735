#include "view/scene/water_generate_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/scene/physics.h"
#include "engine/scene/scenes.h"
#include "support/temp_package.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using MeshType = WaterGenerateTool::MeshType;

constexpr float D = 1.0f;     // ground above the water: a dry vertex
constexpr float M = 1000.0f;  // no ground under the vertex: the ray misses
constexpr float kLevel = 0.0f;

// A tool at `position` over ground given per grid vertex, rows of z from 0, each x from 0: a thin box under
// the vertex whose top is the ground height, or nothing for M.
class WaterWorld {
 public:
  WaterWorld(int halfWidth, int halfHeight, float gridSize, Vector3 position,
             const std::vector<std::vector<float>>& ground) {
    engine::SceneObject* object = engine::SceneObject::Create("pond");
    object->GetTransform()->SetPosition(position);
    tool = object->AddComponent<WaterGenerateTool>();
    tool->halfWidth = halfWidth;
    tool->halfHeight = halfHeight;
    tool->gridSize = gridSize;
    for (std::size_t z = 0; z < ground.size(); ++z)
      for (std::size_t x = 0; x < ground[z].size(); ++x) {
        if (ground[z][x] == M) continue;
        const float wx = position.x + (static_cast<float>(x) - static_cast<float>(halfWidth)) * gridSize;
        const float wz = position.z + (static_cast<float>(z) - static_cast<float>(halfHeight)) * gridSize;
        engine::SceneObject* box = engine::SceneObject::Create("ground");
        box->GetTransform()->SetPosition(Vector3(wx, ground[z][x] - 0.5f, wz));
        box->AddComponent<engine::BoxCollider>()->size = Vector3(0.2f, 1.0f, 0.2f);
      }
  }

  WaterGenerateTool* tool;
};

// One quad of the water mesh: its corners in grid vertices and the alpha of each corner.
struct Quad {
  int x0, z0, x1, z1;
  float alpha[4];
};

TEST(WaterGenerateToolTest, TheWaterMeshIsTheReferenceOfQuadsAndMergedDeepRuns) {
  // Alphas: -4 and M are fully deep (1), -2 is 0.5, -1 is 0.25. The rows z = 3 and 4 are dry, so the wet
  // rectangle is 6 by 3 cells and not centred on the tool.
  WaterWorld world(3, 2, 1.0f, Vector3(10, kLevel, 20),
                   {
                       {D, -4, -4, -2, -4, M, M},
                       {D, -4, -4, M, -4, -4, M},
                       {D, D, D, -5, -1, D, D},
                       {D, D, D, D, D, D, D},
                       {D, D, D, D, D, D, D},
                   });
  const auto mesh = world.tool->CreateMesh(MeshType::WaterMesh);

  // Row 0: a shallow cell, a deep cell merged with the shallow one after it, a shallow cell, then a deep
  // run to the row's end that the first shallow cell of row 1 closes (from (4, 0) to that cell's far corner).
  const std::vector<Quad> reference = {
      {0, 0, 1, 1, {0, 1, 0, 1}},     {1, 0, 3, 1, {1, 1, 1, 1}},     {3, 0, 4, 1, {0.5f, 1, 1, 1}},
      {4, 0, 1, 2, {1, 1, 1, 1}},     {1, 1, 2, 2, {1, 1, 0, 0}},     {2, 1, 3, 2, {1, 1, 0, 1}},
      {3, 1, 4, 2, {1, 1, 1, 0.25f}}, {4, 1, 5, 2, {1, 1, 0.25f, 0}}, {5, 1, 6, 2, {1, 1, 0, 0}},
      {2, 2, 3, 3, {0, 1, 0, 0}},     {3, 2, 4, 3, {1, 0.25f, 0, 0}}, {4, 2, 5, 3, {0.25f, 0, 0, 0}},
  };
  // The wet rectangle: x 0..5 (e = 6), z 0..2 (f = 3); the centre offset is (-3, 0, -1.5).
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<int> triangles;
  std::vector<Vector3> normals;
  for (const Quad& q : reference) {
    const int b = static_cast<int>(vertices.size());
    const int xs[4] = {q.x0, q.x1, q.x0, q.x1}, zs[4] = {q.z0, q.z0, q.z1, q.z1};
    for (int k = 0; k < 4; ++k) {
      vertices.push_back(Vector3(static_cast<float>(xs[k]) - 3.0f, 0, static_cast<float>(zs[k]) - 1.5f));
      colors.push_back(Color(1, 1, 1, q.alpha[k]));
      uvs.push_back(Vector2(static_cast<float>(xs[k]) / 6.0f, static_cast<float>(zs[k]) / 3.0f));
    }
    triangles.insert(triangles.end(), {b, b + 2, b + 3, b + 3, b + 1, b});
    // The quad that runs back to the start of a row is wound the other way.
    normals.insert(normals.end(), 4, Vector3(0, q.x1 > q.x0 ? 1.0f : -1.0f, 0));
  }
  EXPECT_EQ(mesh->vertices, vertices);
  EXPECT_EQ(mesh->colors, colors);
  EXPECT_EQ(mesh->uv[0], uvs);
  EXPECT_EQ(mesh->GetTriangles(0), triangles);
  EXPECT_EQ(mesh->normals, normals);
  EXPECT_TRUE(mesh->IsDynamic());
  EXPECT_EQ(world.tool->m_LocalPos, Vector3(0, 0, -0.5f));
  EXPECT_EQ(world.tool->GetVertexAlpha(3, 0), 0.5f);
  EXPECT_EQ(world.tool->GetVertexAlpha(4, 2), 0.25f);
  EXPECT_EQ(world.tool->GetVertexAlpha(3, 2), 1.0f) << "deeper than the full depth";
  EXPECT_EQ(world.tool->GetVertexAlpha(5, 0), 1.0f) << "no ground: wet and deep";
  EXPECT_FALSE(world.tool->isValidVertex(0, 0));
}

// A numeric facet that writes "," for the decimal point, as some device locales do.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(WaterGenerateToolTest, GenerateWaterInstallsTheMeshAndItsObjTextIsTheReferenceInAnyLocale) {
  // One wet vertex 2 under the water: one shallow cell, whose rectangle is the cell itself.
  WaterWorld world(1, 1, 1.0f, Vector3(0, kLevel, 0), {{-2, D, D}, {D, D, D}, {D, D, D}});
  engine::SceneObject* tool = world.tool->GetSceneObject();
  engine::SceneObject* old = engine::SceneObject::Create("old water", tool->GetTransform());
  const engine::Handle<engine::SceneObject> oldHandle(old);
  auto* ownFilter = tool->AddComponent<engine::MeshFilter>();
  world.tool->material = std::make_shared<engine::Material>();
  world.tool->material->SetName("water");

  world.tool->GenerateWater();
  EXPECT_FALSE(oldHandle) << "former children are destroyed at once";
  ASSERT_EQ(tool->GetTransform()->ChildCount(), 1);
  engine::SceneObject* water = tool->GetTransform()->GetChild(0)->GetSceneObject();
  const std::string name = engine::Scenes::ActiveName() + "_pond_(0.0, 0.0, 0.0)";
  EXPECT_EQ(water->Name(), name);
  EXPECT_EQ(water->Layer(), engine::Layers::NameToLayer("Water"));
  EXPECT_EQ(water->GetTransform()->LocalPosition(), Vector3(-0.5f, 0, -0.5f));
  auto* filter = water->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->sharedMesh->Name(), name);
  EXPECT_EQ(ownFilter->sharedMesh, filter->sharedMesh) << "the tool's own filter shows it too";
  EXPECT_EQ(water->GetComponent<engine::MeshRenderer>()->GetSharedMaterial(), world.tool->material);

  const std::string reference = "g " + name +
                                "\n"
                                "v -0.5 0 -0.5\nv 0.5 0 -0.5\nv -0.5 0 0.5\nv 0.5 0 0.5\n"
                                "\n"
                                "vn 0 1 0\nvn 0 1 0\nvn 0 1 0\nvn 0 1 0\n"
                                "\n"
                                "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
                                "\n"
                                "usemtl water\nusemap water\n"
                                "f 1/1/1 3/3/3 4/4/4\nf 4/4/4 2/2/2 1/1/1\n";
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const std::string text = WaterGenerateTool::MeshToString(filter);
  std::locale::global(before);
  EXPECT_EQ(text, reference);

  // A folder of its own: two runs of this program at once must not write one file.
  const zr5::test::TempFolder folder;
  const std::string path = (folder.Path() / "water.obj").string();
  WaterGenerateTool::MeshToFile(filter, path);
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), reference);
}

TEST(WaterGenerateToolTest, AMaterialIsMadeFromTheShaderNameOnceAndKept) {
  WaterWorld world(1, 1, 1.0f, Vector3(), {});
  engine::Shader* shader = engine::Shader::Register("Custom/FoamWater");
  world.tool->GenerateWater();
  ASSERT_NE(world.tool->material, nullptr);
  EXPECT_EQ(world.tool->material->GetShader(), shader);
  const auto first = world.tool->material;
  world.tool->GenerateWater();
  EXPECT_EQ(world.tool->material, first);
  EXPECT_EQ(world.tool->GetTransform()->ChildCount(), 1);
}

TEST(WaterGenerateToolTest, EdgesOfTheGrid) {
  // Each world stands apart from the others, so no ray meets another world's ground.
  {
    // The defaults: 40 by 40 cells of 2 units, an 80 by 80 square centred on the tool.
    WaterWorld world(20, 20, 2.0f, Vector3(), {});
    const auto full = world.tool->CreateMesh(MeshType::Gizmos_FullMesh);
    EXPECT_EQ(full->VertexCount(), 4 * 40 * 40);
    EXPECT_EQ(full->GetTriangles(0).size(), 6u * 40 * 40);
    EXPECT_EQ(full->bounds.Min(), Vector3(-40, 0, -40));
    EXPECT_EQ(full->bounds.Max(), Vector3(40, 0, 40));
    // No ground anywhere: every cell is deep, and a run still open after the last cell emits nothing.
    EXPECT_EQ(world.tool->CreateMesh(MeshType::WaterMesh)->VertexCount(), 0);
  }
  {
    // Nothing wet: no water, the object stays on the tool, and the outline falls back to the full grid.
    std::vector<std::vector<float>> dry(3, std::vector<float>(5, D));
    WaterWorld world(2, 1, 1.0f, Vector3(1000, 0, 0), dry);
    EXPECT_EQ(world.tool->CreateMesh(MeshType::WaterMesh)->VertexCount(), 0);
    EXPECT_EQ(world.tool->m_LocalPos, Vector3());
    world.tool->DrawOutline();
    ASSERT_NE(world.tool->m_GizmosMesh, nullptr);
    EXPECT_EQ(world.tool->m_GizmosMesh->VertexCount(), 4 * 4 * 2);
  }
  {
    // The outline of a wet area uses the default offset and carries no colours.
    WaterWorld world(1, 1, 1.0f, Vector3(2000, 0, 0), {{-2, D, D}, {D, D, D}, {D, D, D}});
    world.tool->DrawOutline();
    EXPECT_EQ(world.tool->m_GizmosMesh->vertices,
              (std::vector<Vector3>{Vector3(-1, 0, -1), Vector3(0, 0, -1), Vector3(-1, 0, 0), Vector3()}));
    EXPECT_TRUE(world.tool->m_GizmosMesh->colors.empty());
  }
  for (auto [w, h] : {std::pair{-1, 3}, {3, -1}, {1024, 1024}}) {
    WaterWorld world(w, h, 1.0f, Vector3(), {});
    engine::LogCapture log;
    EXPECT_EQ(world.tool->CreateMesh(MeshType::Gizmos_FullMesh)->VertexCount(), 0) << w << " " << h;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be built"));
  }
  {
    // A depth of zero cannot divide: wet vertices are fully opaque.
    WaterWorld world(1, 1, 1.0f, Vector3(3000, 0, 0), {{-2, D, D}, {D, D, D}, {D, D, D}});
    world.tool->maxWaterDepth = 0;
    world.tool->CreateMesh(MeshType::WaterMesh);
    EXPECT_EQ(world.tool->GetVertexAlpha(0, 0), 1.0f);
  }
}

TEST(WaterGenerateToolTest, TheBoundaryFillCoversALargeGridWithoutNesting) {
  // 400 by 400 cells with no ground: the fill reaches every vertex but the four corners (only border
  // vertices lead there, and the border stops the fill); a nested fill would need one call per vertex on
  // the stack.
  WaterWorld world(200, 200, 1.0f, Vector3(), {});
  world.tool->m_GridNumX = 400;
  world.tool->m_GridNumZ = 400;
  world.tool->m_VerticesFlag.assign(401 * 401, 0);
  world.tool->m_VerticesAlpha.assign(401 * 401, 0.0f);
  EXPECT_EQ(world.tool->WaterBoundaryFill8(200, 200, 0.0f, 7), 7);
  std::size_t wet = 0;
  for (std::uint8_t flag : world.tool->m_VerticesFlag) wet += flag;
  EXPECT_EQ(wet, 401u * 401u - 4u);
  EXPECT_EQ(world.tool->GetVertexAlpha(0, 200), 1.0f);
  EXPECT_FALSE(world.tool->isValidVertex(400, 400));
  EXPECT_EQ(world.tool->WaterBoundaryFill8(-1, 5, 0.0f, 3), 3) << "outside the grid";

  // Ground above the boundary stops the fill: a wall at x = 2 keeps x = 3 and beyond dry.
  std::vector<std::vector<float>> ground(5, std::vector<float>(6, -1));
  for (auto& row : ground) row[2] = D;
  WaterWorld walled(3, 2, 1.0f, Vector3(), ground);
  walled.tool->m_GridNumX = 6;
  walled.tool->m_GridNumZ = 4;
  walled.tool->m_VerticesFlag.assign(7 * 5, 0);
  walled.tool->m_VerticesAlpha.assign(7 * 5, 0.0f);
  walled.tool->WaterBoundaryFill8(1, 2, 0.0f, 0);
  EXPECT_TRUE(walled.tool->isValidVertex(0, 1));
  EXPECT_TRUE(walled.tool->isValidVertex(1, 0));
  EXPECT_FALSE(walled.tool->isValidVertex(0, 0));
  EXPECT_EQ(walled.tool->GetVertexAlpha(1, 1), 0.25f);
  EXPECT_FALSE(walled.tool->isValidVertex(2, 2));
  EXPECT_FALSE(walled.tool->isValidVertex(3, 2));
  EXPECT_TRUE(walled.tool->IsNearbyBoundary(1, 2, 0.0f));
  EXPECT_FALSE(walled.tool->IsNearbyBoundary(4, 2, 0.0f));
}

}  // namespace
