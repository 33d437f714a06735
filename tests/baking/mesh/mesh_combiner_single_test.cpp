/*
 * Runs whole add, delete and clear calls on a combiner and checks its public buffers and records
 * against the sources, a freshly built combiner or an earlier snapshot. The fixture supplies two
 * materials with known atlas rectangles; tests that need another setup build a combiner of their
 * own. Refusals are judged in two ways: the log must hold the expected error, and the snapshot
 * taken before the call must still equal the state after it. Render type, channels and bake result
 * are set before objects are added, because the combiner ties its contents to them.
 */
#include "baking/mesh/mesh_combiner_single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "baking/texture_bake_results.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "baking/mesh/mesh_fixture.h"
#include "support/vector_expect.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using Quillmore::Vorn::Core::KX_RenderType;
using Quillmore::Vorn::Core::KXValidationLevel;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// A mesh of `n` vertices in a row and one triangle.
std::shared_ptr<engine::Mesh> Points(int n) {
  auto mesh = std::make_shared<engine::Mesh>();
  // Rows wrap at 256 vertices: vertex 255 lies at (255, 0) and vertex 256 at (0, 1).
  for (int i = 0; i < n; ++i) mesh->vertices.push_back(Vector3(static_cast<float>(i % 256), static_cast<float>(i / 256), 0));
  // The triangle needs n to be at least 3. No normals or UVs are filled in, which the combiner
  // accepts: an absent channel is fine, one of the wrong length is not.
  mesh->SetTriangles({0, 1, 2}, 0);
  return mesh;
}

// What a refused call must leave as it was.
struct State {
  // The buffers are copied by value, so the snapshot stays put while the combiner goes on
  // changing.
  std::vector<Vector3> verts;
  std::vector<Vector2> uvs;
  std::vector<std::vector<int>> submeshTris;
  // Of the bookkeeping just the sizes are kept; the buffers above are compared element by element.
  std::size_t records, objects, map;

  explicit State(const MeshCombinerSingle& c)
      : verts(c.verts),
        uvs(c.uvs),
        submeshTris(c.submeshTris),
        records(c.mbDynamicObjectsInCombinedMesh.size()),
        objects(c.objectsInCombinedMesh.size()),
        map(static_cast<std::size_t>(c.instance2Combined_MapCount())) {}
  // Floats are compared exactly here, which suits a state that must not have been touched at all.
  friend bool operator==(const State&, const State&) = default;
};

class MeshCombinerSingleTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Material> wood = NamedMaterial("wood");
  std::shared_ptr<engine::Material> stone = NamedMaterial("stone");
  MeshCombinerSingle combiner;

  // The materials split the atlas into halves: wood takes u from 0 to 0.5 and stone from 0.5 to 1.
  void SetUp() override { combiner.textureBakeResults(BakeResult({{wood, Rect(0, 0, 0.5f, 1)}, {stone, Rect(0.5f, 0, 0.5f, 1)}})); }

  // Passing true for disable turns off the renderers of the sources that were added.
  bool Add(const SceneObjectList& gos, bool disable = false) { return combiner.AddDeleteSceneObjects(&gos, nullptr, disable); }
};

TEST_F(MeshCombinerSingleTest, ANewCombinerIsEmptyAndKeepsOneMesh) {
  MeshCombinerSingle fresh;
  // An empty combiner answers 0 for a count but -1 for a lightmap index or an object it does not
  // know, so -1 must not be read as a size.
  EXPECT_EQ(fresh.GetNumObjectsInCombined(), 0);
  EXPECT_EQ(fresh.GetLightmapIndex(), -1);
  const auto mesh = fresh.GetMesh();
  // Asking again must return the same mesh, so holders of the first pointer keep seeing the
  // combiner's output.
  EXPECT_EQ(fresh.GetMesh(), mesh);
  engine::SceneObject* go = MeshObject("a", Grid(1, 1), {wood});
  EXPECT_EQ(fresh.GetNumVerticesFor(go), -1);
  LogCapture log;
  fresh.renderType(KX_RenderType::skinnedMeshRenderer);
  EXPECT_TRUE(log.Entries().empty()) << "an empty combiner changes its render type silently";
}

TEST_F(MeshCombinerSingleTest, PositionsNormalsAndTrianglesOfPlacedSourcesAreTransformed) {
  engine::SceneObject* a = MeshObject("a", Grid(2, 2), {wood}, Vector3(10, 0, 0));
  // Rotation and uneven scale together make b sensitive to the order in which the transform is
  // applied.
  engine::SceneObject* b = MeshObject("b", Grid(1, 1), {stone}, Vector3(0, 5, 0), Vector3(0, 0, 90), Vector3(2, 1, 1));
  // One negative scale axis turns the triangles inside out, the case in which the winding has to
  // be swapped.
  engine::SceneObject* mirrored = MeshObject("m", Grid(1, 1), {wood}, Vector3(), Vector3(), Vector3(-1, 1, 1));
  ASSERT_TRUE(Add(Objects({a, b, mirrored})));
  ASSERT_EQ(combiner.GetNumObjectsInCombined(), 3);
  EXPECT_EQ(combiner.verts.size(), 9u + 4u + 4u);
  EXPECT_EQ(combiner.GetNumVerticesFor(b), 4);
  for (std::size_t i = 0; i < 3; ++i) {
    engine::SceneObject* go = combiner.objectsInCombinedMesh[i].Get();
    const auto& source = *go->GetComponent<engine::MeshFilter>()->sharedMesh;
    const engine::Matrix4x4 m = go->GetTransform()->LocalToWorldMatrix();
    // vertIdx is where a source's block starts in the shared arrays: 0, 9 and 13 for these three.
    const auto at = static_cast<std::size_t>(combiner.mbDynamicObjectsInCombinedMesh[i]->vertIdx);
    for (std::size_t v = 0; v < source.vertices.size(); ++v) {
      zr5::test::ExpectVectorNear(combiner.verts[at + v], m.MultiplyPoint3x4(source.vertices[v]), 1e-5f);
      // The expected normal goes through the matrix itself, not its inverse transpose, and is then
      // brought back to unit length because scale changes it.
      zr5::test::ExpectVectorNear(combiner.normals[at + v], m.MultiplyVector(source.normals[v]).Normalized(), 1e-5f);
    }
  }
  // One result submesh: the triangles of every source in record order; the mirrored one's winding swapped.
  const std::vector<int>& tris = combiner.submeshTris[0];
  // The sizes count indices, not triangles: a 2 by 2 grid has 4 cells of two triangles, so 4 * 6 =
  // 24.
  ASSERT_EQ(tris.size(), 24u + 6u + 6u);
  // Indices 0 to 29 belong to a and b. The rest is offset by the 9 + 4 = 13 vertices before it, so
  // 15, 13, 16 are the source's own corners 2, 0 and 3.
  EXPECT_EQ(std::vector<int>(tris.begin() + 30, tris.end()), (std::vector<int>{15, 13, 16, 14, 16, 13}));
  EXPECT_FALSE(MeshCombinerSingle::IsMirrored(engine::Matrix4x4::Identity));
  // A single flipped axis makes the matrix mirrored, whichever axis it is.
  EXPECT_TRUE(MeshCombinerSingle::IsMirrored(engine::Matrix4x4::Scale(Vector3(1, -1, 1))));
}

TEST_F(MeshCombinerSingleTest, TheVertexLimitIs65534AndARefusedAddChangesNothing) {
  {
    // 65000 + 534 = 65534 fills the mesh to the last permitted vertex, proving that the limit
    // itself is allowed.
    engine::SceneObject* big = MeshObject("big", Points(65000), {wood});
    engine::SceneObject* rest = MeshObject("rest", Points(534), {wood});
    EXPECT_TRUE(Add(Objects({big, rest}))) << "exactly 65534";
  }
  // A second combiner is needed because the first is now full.
  MeshCombinerSingle other;
  other.textureBakeResults(combiner.textureBakeResults());
  engine::SceneObject* big = MeshObject("big", Points(65000), {wood});
  const SceneObjectList first = Objects({big});
  ASSERT_TRUE(other.AddDeleteSceneObjects(&first, nullptr, true));
  const State before(other);
  // One object of 535 vertices would bring the total to 65535, one past the limit.
  engine::SceneObject* one = MeshObject("one", Points(535), {wood});
  LogCapture log;
  const SceneObjectList more = Objects({one});
  // Disabling is requested here too, so this shows that source renderers are switched off only
  // once an add has been accepted.
  EXPECT_FALSE(other.AddDeleteSceneObjects(&more, nullptr, true));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot add objects. Resulting mesh will have more than 64k vertices."));
  EXPECT_TRUE(State(other) == before);
  EXPECT_TRUE(one->GetComponent<engine::MeshRenderer>()->IsEnabled()) << "a refused add leaves the source drawn";
  // This one was disabled by the earlier add that succeeded, and the refusal does not turn it back
  // on.
  EXPECT_FALSE(big->GetComponent<engine::MeshRenderer>()->IsEnabled());
  EXPECT_FALSE(other.CombinedMeshContains(one));
}

TEST_F(MeshCombinerSingleTest, DeletingTheMiddleObjectEqualsAFreshCombineOfTheOthers) {
  engine::SceneObject* a = MeshObject("a", Grid(2, 1), {wood}, Vector3(1, 0, 0));
  // Two materials and 16 vertices in the middle make the deletion shift both vertex offsets and
  // triangle positions of what follows.
  engine::SceneObject* b = MeshObject("b", Grid(3, 3, 2), {wood, stone}, Vector3(0, 2, 0));
  engine::SceneObject* c = MeshObject("c", Grid(1, 2), {stone}, Vector3(0, 0, 4), Vector3(0, 45, 0));
  ASSERT_TRUE(Add(Objects({a, b, c})));
  const SceneObjectList gone = Objects({b});
  // The block of b must be closed up: c starts at vertex 6 + 16 = 22 before and at 6 afterwards,
  // and each index in its triangles falls by 16.
  ASSERT_TRUE(combiner.AddDeleteSceneObjects(nullptr, &gone, false));

  MeshCombinerSingle fresh;
  fresh.textureBakeResults(combiner.textureBakeResults());
  const SceneObjectList remaining = Objects({a, c});
  ASSERT_TRUE(fresh.AddDeleteSceneObjects(&remaining, nullptr, false));
  // Exact equality is intended: deleting should leave the same numbers as never having added b,
  // with no drift from moving the data.
  EXPECT_EQ(combiner.verts, fresh.verts);
  EXPECT_EQ(combiner.uvs, fresh.uvs);
  EXPECT_EQ(combiner.normals, fresh.normals);
  EXPECT_EQ(combiner.submeshTris, fresh.submeshTris);
  ASSERT_EQ(combiner.mbDynamicObjectsInCombinedMesh.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The records must move along with the buffers, since a later delete would cut out the wrong
    // range from stale offsets.
    EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[i]->vertIdx, fresh.mbDynamicObjectsInCombinedMesh[i]->vertIdx);
    EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[i]->submeshTriIdxs, fresh.mbDynamicObjectsInCombinedMesh[i]->submeshTriIdxs);
    EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[i]->submeshNumTris, fresh.mbDynamicObjectsInCombinedMesh[i]->submeshNumTris);
  }
  EXPECT_EQ(combiner.GetNumVerticesFor(b), -1);
  LogCapture log;
  combiner.CheckIntegrity();
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MeshCombinerSingleTest, AddsThatSkipReplaceOrDeleteNothing) {
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {wood});
  engine::SceneObject* b = MeshObject("b", Grid(2, 1), {stone}, Vector3(5, 0, 0));
  ASSERT_TRUE(Add(Objects({a})));
  {
    // Already combined and not deleted: warned, skipped, the other object still added.
    LogCapture log;
    // A repeat of an object from an earlier call is tolerated, whereas a repeat within one list is
    // refused.
    EXPECT_TRUE(Add(Objects({a, b})));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has already been added"));
    EXPECT_EQ(combiner.GetNumObjectsInCombined(), 2);
    EXPECT_EQ(combiner.verts.size(), 4u + 6u);
  }
  {
    // In both lists: replaced, its new record at the end, its data read again.
    a->GetTransform()->SetPosition(Vector3(0, 3, 0));
    const SceneObjectList both = Objects({a});
    // The delete takes effect before the add, otherwise a would be skipped as already combined.
    // The 6 vertices of b close up to the front and a is appended at 6.
    EXPECT_TRUE(combiner.AddDeleteSceneObjects(&both, &both, false));
    EXPECT_EQ(combiner.objectsInCombinedMesh.back(), a);
    EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh.back()->vertIdx, 6);
    EXPECT_EQ(combiner.verts[6], Vector3(0, 3, 0));
  }
  {
    // An unknown id: warned, the call succeeds.
    LogCapture log;
    const std::vector<int> unknown{-12345};
    // An id that is not in the combine costs a warning but does not fail the call, so callers may
    // delete without checking first.
    EXPECT_TRUE(combiner.AddDeleteSceneObjectsByID(nullptr, &unknown, false));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Trying to delete an object that is not in combined mesh"));
  }
  {
    // Both lists empty: the buffers are rebuilt as equal copies.
    const State before(combiner);
    // Empty lists are passed here, not null pointers, so the call still goes through with nothing
    // to do.
    const SceneObjectList none;
    EXPECT_TRUE(combiner.AddDeleteSceneObjects(&none, &none, false));
    EXPECT_TRUE(State(combiner) == before);
  }
}

TEST_F(MeshCombinerSingleTest, SubmeshesBeyondTheMaterialsGiveVerticesButNoTriangles) {
  // Three submeshes, two materials: all 16 vertices, the triangles of the first two submeshes only.
  engine::SceneObject* go = MeshObject("three", Grid(3, 3, 3), {wood, stone});
  LogCapture log;
  ASSERT_TRUE(Add(Objects({go})));
  EXPECT_EQ(combiner.verts.size(), 16u);
  // Nine cells in three submeshes make 3 cells each; two submeshes of 3 cells with 6 indices give
  // 36. The vertices are copied whole because submeshes share them.
  EXPECT_EQ(combiner.submeshTris[0].size(), 2u * 3 * 6);
}

TEST_F(MeshCombinerSingleTest, MultiMaterialResultsTakeEachSourceMaterialToItsFirstResult) {
  auto tbr = BakeResult({{wood, Rect(0, 0, 1, 1)}, {stone, Rect(0, 0, 1, 1)}});
  tbr->doMultiMaterial = true;
  // stone is listed under both results, so the order of this list decides where its triangles go.
  tbr->resultMaterials = {{NamedMaterial("r0"), {stone}}, {NamedMaterial("r1"), {wood, stone}}};
  combiner.textureBakeResults(tbr);
  engine::SceneObject* go = MeshObject("two", Grid(2, 2, 2), {wood, stone});
  ASSERT_TRUE(Add(Objects({go})));
  ASSERT_EQ(combiner.submeshTris.size(), 2u);
  const auto& source = *go->GetComponent<engine::MeshFilter>()->sharedMesh;
  // The lone source begins at vertex 0 and is not mirrored, so its index lists can be compared
  // without an offset. Submesh 1 holds stone and submesh 0 wood.
  EXPECT_EQ(combiner.submeshTris[0], source.GetTriangles(1)) << "stone goes to r0, the first that lists it";
  EXPECT_EQ(combiner.submeshTris[1], source.GetTriangles(0));

  // The number of result materials cannot change under combined objects.
  tbr->resultMaterials.pop_back();
  // The combiner shares this bake result, so editing it here changes what the next add sees: one
  // result material, against two submesh lists already built.
  tbr->doMultiMaterial = false;
  tbr->resultMaterial = NamedMaterial("single");
  const State before(combiner);
  LogCapture log;
  EXPECT_FALSE(Add(Objects({MeshObject("late", Grid(1, 1), {wood})})));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "result materials"));
  EXPECT_TRUE(State(combiner) == before);
}

TEST_F(MeshCombinerSingleTest, NoneEntriesAndRepeatsAreRefusedAtEveryValidationLevel) {
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {wood});
  for (KXValidationLevel level : {KXValidationLevel::none, KXValidationLevel::quick, KXValidationLevel::robust}) {
    combiner.validationLevel(level);
    LogCapture log;
    SceneObjectList withNone = Objects({a});
    // The null entry comes after a valid object, so the whole list is turned down even though a
    // alone could have been added.
    withNone.push_back(nullptr);
    EXPECT_FALSE(Add(withNone));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "th object on the list of objects to combine is 'None'"));
    EXPECT_FALSE(Add(Objects({a, a})));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "appears twice in list of game objects to add"));
    // The object is not in the combine at all, yet the repeated id is an error and not just the
    // warning for unknown ids: the list itself is malformed.
    const std::vector<int> twice{a->GetInstanceID(), a->GetInstanceID()};
    EXPECT_FALSE(combiner.AddDeleteSceneObjectsByID(nullptr, &twice, false));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "appears twice in list of game objects to delete"));
    EXPECT_EQ(combiner.GetNumObjectsInCombined(), 0);
  }
}

TEST_F(MeshCombinerSingleTest, HostileSourcesAreRefusedBeforeAnyBufferChanges) {
  // With something already combined, a buffer that was wrongly cleared or extended would show up
  // in the snapshot.
  ASSERT_TRUE(Add(Objects({MeshObject("kept", Grid(1, 1), {wood})})));
  // Each spoiler breaks one thing and keeps the rest consistent, so the intended check is the one
  // that answers. For the triangle case, the channels of the four-vertex grid all shrink to 3
  // together, leaving an index of 3 that points past the end.
  struct Case {
    const char* why;
    void (*spoil)(engine::Mesh&);
  } cases[] = {
      {"normals for", [](engine::Mesh& m) { m.normals.pop_back(); }},
      {"first UVs for", [](engine::Mesh& m) { m.uv[0].push_back(Vector2()); }},
      {"colours for", [](engine::Mesh& m) { m.colors.resize(1); }},
      {"names vertex", [](engine::Mesh& m) { m.vertices.resize(3), m.normals.resize(3), m.tangents.resize(3),
                                               m.colors.resize(3), m.uv[0].resize(3), m.uv[1].resize(3); }},
      {"blend shape", [](engine::Mesh& m) {
         // The frame is made for 4 vertices and then a fifth is added to the mesh and its
         // channels, so the frame's length is the sole mismatch.
         m.AddBlendShapeFrame("s", 1, std::vector<Vector3>(m.vertices.size()), {}, {});
         m.vertices.push_back(Vector3()), m.normals.push_back(Vector3()), m.tangents.push_back({}),
             m.colors.push_back({}), m.uv[0].push_back({}), m.uv[1].push_back({});
       }},
  };
  for (const Case& c : cases) {
    // Each case gets a new grid, since spoiling alters the mesh in place.
    auto mesh = Grid(1, 1);
    c.spoil(*mesh);
    engine::SceneObject* bad = MeshObject("bad", mesh, {wood});
    const State before(combiner);
    LogCapture log;
    EXPECT_FALSE(Add(Objects({bad}), true)) << c.why;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << c.why;
    EXPECT_TRUE(State(combiner) == before) << c.why;
    EXPECT_TRUE(bad->GetComponent<engine::MeshRenderer>()->IsEnabled()) << c.why;
  }
  // A mesh renderer without its filter, an object without renderer, a destroyed mesh, an unreadable mesh.
  engine::SceneObject* noFilter = engine::SceneObject::Create("no filter");
  noFilter->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({wood});
  engine::SceneObject* bare = engine::SceneObject::Create("bare");
  auto destroyed = Grid(1, 1);
  engine::SceneObject* dead = MeshObject("dead", destroyed, {wood});
  // The shared pointers still hold the object, so the source's mesh pointer is not null; the
  // combiner has to recognise a destroyed mesh, not merely a missing one.
  engine::DestroyImmediate(destroyed.get());
  auto locked = Grid(1, 1);
  locked->isReadable = false;
  engine::SceneObject* unreadable = MeshObject("locked", locked, {wood});
  for (engine::SceneObject* go : {noFilter, bare, dead, unreadable}) {
    const State before(combiner);
    LogCapture log;
    EXPECT_FALSE(Add(Objects({go}))) << go->Name();
    // Four different causes end in the same general error, so callers can rely on it whatever went
    // wrong.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to add/delete objects to combined mesh")) << go->Name();
    EXPECT_TRUE(State(combiner) == before) << go->Name();
  }
}

TEST_F(MeshCombinerSingleTest, AChannelSwitchedUnderCombinedObjectsIsRefused) {
  ASSERT_TRUE(Add(Objects({MeshObject("a", Grid(1, 1), {wood})})));
  // The object already combined has no colours in the buffers, so adding a coloured one would
  // leave the colour array shorter than the vertices.
  combiner.doCol(true);
  LogCapture log;
  EXPECT_FALSE(Add(Objects({MeshObject("b", Grid(1, 1), {wood})})));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "The channels have changed. There are already objects in the combined mesh that were added "
                           "with a different set of channels."));
  // Clearing removes the objects that were bound to the old channel set, which lets the new set
  // take effect.
  combiner.ClearBuffers();
  EXPECT_TRUE(Add(Objects({MeshObject("c", Grid(1, 1), {wood})}))) << "an empty combiner takes any channels";
  EXPECT_EQ(combiner.colors.size(), 4u);
}

TEST_F(MeshCombinerSingleTest, ATemporaryBakeResultComesFromTheObjectsAndGoesWithTheBuffers) {
  MeshCombinerSingle bare;
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {wood});
  const SceneObjectList list = Objects({a});
  ASSERT_TRUE(bare.AddDeleteSceneObjects(&list, nullptr, false));
  EXPECT_TRUE(bare.usingTemporaryTextureBakeResult);
  ASSERT_NE(bare.textureBakeResults(), nullptr);
  EXPECT_EQ(bare.textureBakeResults()->resultMaterial, wood);
  // A rectangle covering the whole texture maps each UV to itself, so the output equals the source
  // channel.
  EXPECT_EQ(bare.uvs, a->GetComponent<engine::MeshFilter>()->sharedMesh->uv[0]) << "whole-texture rectangles";
  bare.ClearBuffers();
  EXPECT_EQ(bare.textureBakeResults(), nullptr);
  EXPECT_FALSE(bare.usingTemporaryTextureBakeResult);
}

TEST_F(MeshCombinerSingleTest, ClearingDropsBlendShapesAndTheIntegrityCheckNamesSkinnedRecordsWithoutBones) {
  MeshCombinerSingle skinned;
  skinned.textureBakeResults(combiner.textureBakeResults());
  skinned.renderType(KX_RenderType::skinnedMeshRenderer);
  // Blend shapes have to be switched on before the add, because they are channels gathered along
  // with the objects.
  skinned.doBlendShapes(true);
  zr5::test::Skeleton skeleton(2);
  auto mesh = Grid(1, 1);
  // A frame needs one delta per vertex, here 4 for a grid of one cell.
  mesh->AddBlendShapeFrame("smile", 100, std::vector<Vector3>(4, Vector3(0, 1, 0)), {}, {});
  engine::SceneObject* face = zr5::test::SkinnedObject("face", mesh, skeleton, {wood},
                                                        [](int v) { return zr5::test::OnBone(v % 2); });
  const SceneObjectList list = Objects({face});
  ASSERT_TRUE(skinned.AddDeleteSceneObjects(&list, nullptr, false));
  ASSERT_EQ(skinned.blendShapes.size(), 1u);
  // The shape carries its owner's instance id, which ties a combined shape back to the source it
  // came from.
  EXPECT_EQ(skinned.blendShapes[0].sceneObjectID, face->GetInstanceID());
  const auto map = skinned.BuildSourceBlendShapeToCombinedIndexMap();
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->second.blendShapeIndex, 0);
  {
    LogCapture log;
    skinned.CheckIntegrity();
    EXPECT_TRUE(log.Entries().empty());
    // Emptying the record's list by hand makes the inconsistency that the second check must
    // report; the first check proves that the combine itself was sound.
    skinned.mbDynamicObjectsInCombinedMesh[0]->indexesOfBonesUsed.clear();
    skinned.CheckIntegrity();
    // Exactly one entry also shows that the check reports the record once and adds no follow-on
    // errors.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "DGO had no bones");
  }
  skinned.ClearBuffers();
  EXPECT_TRUE(skinned.blendShapes.empty());
  // This mesh has no shapes, so anything found in the list after the next add would be left over
  // from face.
  engine::SceneObject* other = zr5::test::SkinnedObject("other", Grid(1, 1), skeleton, {wood},
                                                         [](int) { return zr5::test::OnBone(0); });
  const SceneObjectList next = Objects({other});
  ASSERT_TRUE(skinned.AddDeleteSceneObjects(&next, nullptr, false));
  EXPECT_TRUE(skinned.blendShapes.empty()) << "only the shapes of the objects it adds";
}

}  // namespace
