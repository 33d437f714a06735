#include "baking/mesh/multi_mesh_combiner.h"

#include <gtest/gtest.h>

#include <vector>

#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector3;
using Quillmore::Vorn::Core::KXValidationLevel;
using Quillmore::Vorn::Core::MultiMeshCombiner;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// A mesh of `n` vertices and one triangle, with every channel a combine reads.
std::shared_ptr<engine::Mesh> Points(int n) {
  auto mesh = std::make_shared<engine::Mesh>();
  for (int i = 0; i < n; ++i) {
    mesh->vertices.push_back(Vector3(static_cast<float>(i % 256), static_cast<float>(i / 256), 0));
    mesh->normals.push_back(Vector3(0, 0, 1));
    mesh->tangents.push_back(engine::Vector4(1, 0, 0, 1));
    mesh->uv[0].push_back(engine::Vector2(0.5f, 0.5f));
  }
  mesh->SetTriangles({0, 1, 2}, 0);
  return mesh;
}

class MultiMeshCombinerTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Material> m = NamedMaterial("m");
  MultiMeshCombiner combiner;

  void SetUp() override { combiner.textureBakeResults(BakeResult({{m, Rect(0, 0, 1, 1)}})); }
  engine::SceneObject* Object(int vertices) {
    return MeshObject("o" + std::to_string(vertices), Points(vertices), {m});
  }
  bool Add(const SceneObjectList& gos, const SceneObjectList* del = nullptr) {
    return combiner.AddDeleteSceneObjects(&gos, del, false);
  }
  // The vertex counts of each part's objects.
  std::vector<std::vector<int>> Parts() {
    std::vector<std::vector<int>> parts;
    for (const auto& part : combiner.meshCombiners) {
      parts.emplace_back();
      for (const auto& go : part->combinedMesh->GetObjectsInCombined())
        parts.back().push_back(part->combinedMesh->GetNumVerticesFor(go.Get()));
    }
    return parts;
  }
};

TEST_F(MultiMeshCombinerTest, ObjectsGoToTheFirstPartWithRoom) {
  ASSERT_TRUE(Add(Objects({Object(40000), Object(40000), Object(40000)})));
  EXPECT_EQ(Parts(), (std::vector<std::vector<int>>{{40000}, {40000}, {40000}}));
  EXPECT_EQ(combiner.GetNumObjectsInCombined(), 3);
  EXPECT_EQ(combiner.resultSceneObject()->GetTransform()->ChildCount(), 3);
  for (const auto& part : combiner.meshCombiners) {
    EXPECT_TRUE(part->isDirty);
    EXPECT_EQ(part->combinedMesh->targetRenderer()->GetTransform()->Parent(),
              combiner.resultSceneObject()->GetTransform());
  }
  combiner.Apply();
  for (const auto& part : combiner.meshCombiners) {
    EXPECT_FALSE(part->isDirty);
    EXPECT_EQ(part->combinedMesh->GetMesh()->VertexCount(), 40000);
  }

  MultiMeshCombiner small;
  small.textureBakeResults(combiner.textureBakeResults());
  small.maxVertsInMesh(100);
  const SceneObjectList list = Objects({Object(60), Object(40), Object(39)});
  ASSERT_TRUE(small.AddDeleteSceneObjects(&list, nullptr, false));
  ASSERT_EQ(small.meshCombiners.size(), 2u);
  EXPECT_EQ(small.meshCombiners[0]->combinedMesh->GetNumObjectsInCombined(), 2) << "60 and 39";
  EXPECT_EQ(small.GetNumVerticesFor(list[2].Get()), 39);
  EXPECT_EQ(small.meshCombiners[1]->combinedMesh->GetNumVerticesFor(list[1].Get()), 40);
  // An object larger than the budget still gets a part of its own, which no later object joins: the 3 goes
  // to the part of the 40 (the parts' free space is measured from their written meshes).
  small.Apply();
  const SceneObjectList large = Objects({Object(150), Object(3)});
  ASSERT_TRUE(small.AddDeleteSceneObjects(&large, nullptr, false));
  ASSERT_EQ(small.meshCombiners.size(), 3u);
  EXPECT_EQ(small.meshCombiners[2]->combinedMesh->GetNumObjectsInCombined(), 1);
  EXPECT_EQ(small.meshCombiners[1]->combinedMesh->GetNumObjectsInCombined(), 2);
}

TEST_F(MultiMeshCombinerTest, ADeletionInTheSameCallMakesRoomInItsPart) {
  combiner.maxVertsInMesh(100);
  engine::SceneObject* fifty = Object(50);
  ASSERT_TRUE(Add(Objects({fifty, Object(45)})));
  combiner.Apply();  // the free space is measured from the part's mesh
  ASSERT_EQ(combiner.meshCombiners.size(), 1u);
  const SceneObjectList del = Objects({fifty});
  ASSERT_TRUE(Add(Objects({Object(54)}), &del));
  EXPECT_EQ(combiner.meshCombiners.size(), 1u) << "5 free + 50 deleted leaves room for 54";
  EXPECT_FALSE(combiner.CombinedMeshContains(fifty));
  EXPECT_EQ(combiner.GetNumObjectsInCombined(), 2);
}

TEST_F(MultiMeshCombinerTest, APartThatRefusesKeepsItsObjectsOutOfTheRegistry) {
  // The second object's mesh is broken: its part refuses, the first part's object is combined.
  auto broken = Points(10);
  broken->normals.pop_back();
  engine::SceneObject* good = Object(10);
  engine::SceneObject* bad = MeshObject("bad", broken, {m});
  combiner.maxVertsInMesh(12);
  LogCapture log;
  EXPECT_FALSE(Add(Objects({good, bad})));
  EXPECT_TRUE(combiner.CombinedMeshContains(good));
  EXPECT_FALSE(combiner.CombinedMeshContains(bad));
  EXPECT_EQ(combiner.GetNumObjectsInCombined(), 1);
  ASSERT_EQ(combiner.meshCombiners.size(), 2u);
  EXPECT_FALSE(combiner.meshCombiners[1]->isDirty);
  EXPECT_TRUE(combiner.meshCombiners[1]->gosToAdd.empty());
  // Fixed, the object can be added again: its key enters the registry once.
  broken->normals.push_back(Vector3(0, 0, 1));
  EXPECT_TRUE(Add(Objects({bad})));
  EXPECT_EQ(combiner.GetNumObjectsInCombined(), 2);
}

TEST_F(MultiMeshCombinerTest, ValidationAndTheBudget) {
  engine::SceneObject* a = Object(10);
  ASSERT_TRUE(Add(Objects({a})));
  {
    // Robust: an object already combined is refused before anything changes; quick lets a repeat through to
    // the parts, and an already combined object is skipped with a warning rather than combined twice.
    LogCapture log;
    EXPECT_FALSE(Add(Objects({a})));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is already in the combined mesh"));
    combiner.validationLevel(KXValidationLevel::quick);
    EXPECT_TRUE(Add(Objects({a})));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has already been added"));
    EXPECT_EQ(combiner.GetNumObjectsInCombined(), 1);
    EXPECT_EQ(combiner.meshCombiners.size(), 1u);
  }
  {
    // The budget cannot change under combined objects, and must stay within 3..65535.
    LogCapture log;
    combiner.maxVertsInMesh(500);
    EXPECT_EQ(combiner.maxVertsInMesh(), 65535);
    EXPECT_TRUE(log.Entries().empty());
    MultiMeshCombiner empty;
    empty.maxVertsInMesh(2);
    empty.maxVertsInMesh(70000);
    EXPECT_EQ(empty.maxVertsInMesh(), 65535);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Max verts in mesh must be greater than three."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Meshes cannot have more than 65535 vertices."));
  }
  {
    // An object without a mesh is refused before the distribution, at every level.
    MultiMeshCombiner c;
    c.textureBakeResults(combiner.textureBakeResults());
    c.validationLevel(KXValidationLevel::none);
    engine::SceneObject* meshless = engine::SceneObject::Create("meshless");
    meshless->AddComponent<engine::MeshFilter>();
    meshless->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({m});
    const SceneObjectList list = Objects({meshless});
    LogCapture log;
    EXPECT_FALSE(c.AddDeleteSceneObjects(&list, nullptr, false));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "does not have a mesh"));
    EXPECT_TRUE(c.meshCombiners.empty());
  }
  {
    // A bake result without lines: refused without a part; at level none the add goes ahead to the parts.
    auto empty = BakeResult({});
    MultiMeshCombiner c;
    c.textureBakeResults(empty);
    const SceneObjectList list = Objects({Object(5)});
    LogCapture log;
    EXPECT_FALSE(c.AddDeleteSceneObjects(&list, nullptr, false));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "Material Bake Results has no materials in material to sourceUVRect map. Try baking "
                     "materials. Can't combine meshes."));
    EXPECT_TRUE(c.meshCombiners.empty());
    c.validationLevel(KXValidationLevel::none);
    c.AddDeleteSceneObjects(&list, nullptr, false);
    EXPECT_EQ(c.meshCombiners.size(), 1u);
  }
}

TEST_F(MultiMeshCombinerTest, UpdatesReachOnlyThePartsOfTheNamedObjects) {
  combiner.maxVertsInMesh(20);
  engine::SceneObject* a = Object(15);
  engine::SceneObject* b = Object(15);
  ASSERT_TRUE(Add(Objects({a, b})));
  combiner.Apply();
  a->GetTransform()->SetPosition(Vector3(0, 9, 0));
  const SceneObjectList update = Objects({a, Object(4)});
  LogCapture log;
  combiner.UpdateSceneObjects(&update, true, true, false, false, false, false, false, false, false, false);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not in the combined mesh."));
  EXPECT_TRUE(combiner.meshCombiners[0]->isDirty);
  EXPECT_FALSE(combiner.meshCombiners[1]->isDirty);
  EXPECT_EQ(combiner.meshCombiners[0]->combinedMesh->verts[0], Vector3(0, 9, 0));

  combiner.DestroyMesh();
  EXPECT_TRUE(combiner.meshCombiners.empty());
  EXPECT_EQ(combiner.GetNumObjectsInCombined(), 0);
  EXPECT_EQ(combiner.GetLightmapIndex(), -1);
}

}  // namespace
