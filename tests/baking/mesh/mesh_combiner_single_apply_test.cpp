// Applying, showing and hiding, updating and the result object of the single combiner.

#include <gtest/gtest.h>

#include <vector>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using Quillmore::Vorn::Core::KX2_LightmapOptions;
using Quillmore::Vorn::Core::KX_RenderType;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// Gives every test a fresh combiner whose bake result already places two materials. The tests
// follow its two-step use: adding, updating or hiding changes the combiner's own buffers and
// flags, and the apply call then writes them to the mesh.
class MeshCombinerSingleApplyTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Material> a = NamedMaterial("a");
  std::shared_ptr<engine::Material> b = NamedMaterial("b");
  MeshCombinerSingle combiner;

  void SetUp() override {
    // Material a takes the left half of the atlas and b the right; each rect is x, y, width,
    // height.
    combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 0.5f, 1)}, {b, Rect(0.5f, 0, 0.5f, 1)}}));
  }
  // Adds only; the null second list means that nothing is removed.
  bool Add(const SceneObjectList& gos) { return combiner.AddDeleteSceneObjects(&gos, nullptr, false); }
  engine::Mesh& Mesh() { return *combiner.GetMesh(); }
};

TEST_F(MeshCombinerSingleApplyTest, NothingShowsUntilApplyWhichWritesEveryGatheredChannel) {
  // Options that choose channels are set before the add, because that is when the source data is
  // gathered.
  combiner.doCol(true);
  engine::SceneObject* go = MeshObject("go", Grid(2, 1), {a}, Vector3(2, 0, 0));
  ASSERT_TRUE(Add(Objects({go})));
  EXPECT_EQ(Mesh().VertexCount(), 0);
  auto* filter = combiner.targetRenderer()->GetSceneObject()->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  // The renderer's object already refers to the combined mesh before the first apply, so later
  // calls fill that mesh in place.
  EXPECT_EQ(filter->sharedMesh, combiner.GetMesh());
  combiner.Apply();
  EXPECT_EQ(Mesh().vertices, combiner.verts);
  EXPECT_EQ(Mesh().normals, combiner.normals);
  EXPECT_EQ(Mesh().tangents, combiner.tangents);
  EXPECT_EQ(Mesh().uv[0], combiner.uvs);
  EXPECT_EQ(Mesh().colors, combiner.colors);
  EXPECT_TRUE(Mesh().uv[1].empty()) << "lightmap UVs are ignored by default";
  EXPECT_EQ(Mesh().GetTriangles(0), combiner.submeshTris[0]);
  // Grid(2, 1) lies in the xz plane, 2 wide and 1 deep. Moved by x = 2 it spans 2 to 4 in x and 0
  // to 1 in z, which also shows that the buffers hold positions with the object's transform
  // applied.
  EXPECT_EQ(Mesh().bounds.Min(), Vector3(2, 0, 0));
  EXPECT_EQ(Mesh().bounds.Max(), Vector3(4, 0, 1));
  EXPECT_EQ(Mesh().Fault(), "");
}

TEST_F(MeshCombinerSingleApplyTest, RecentringMovesTheRendererAndKeepsTheBuffers) {
  combiner.recenterVertsToBoundsCenter(true);
  ASSERT_TRUE(Add(Objects({MeshObject("go", Grid(2, 1), {a}, Vector3(2, 0, 0))})));
  combiner.Apply();
  // The bounds run from (2, 0, 0) to (4, 0, 1), so their centre is (3, 0, 0.5). The renderer moves
  // there and each mesh vertex loses that amount: the first goes from x = 2 to -1, and nothing
  // shifts in the world.
  EXPECT_EQ(combiner.targetRenderer()->GetTransform()->Position(), Vector3(3, 0, 0.5f));
  EXPECT_EQ(Mesh().vertices.front(), Vector3(-1, 0, -0.5f));
  EXPECT_EQ(Mesh().vertices.back(), Vector3(1, 0, 0.5f));
  // Only the mesh is shifted; the combiner's buffer keeps the unshifted positions.
  EXPECT_EQ(combiner.verts.front(), Vector3(2, 0, 0));
}

TEST_F(MeshCombinerSingleApplyTest, AChannelTheCombinerDidNotGatherIsAnErrorAndTheRestIsWritten) {
  // Must come before the add, so that the buffers hold no normals when Apply is asked to write
  // them.
  combiner.doNorm(false);
  ASSERT_TRUE(Add(Objects({MeshObject("go", Grid(1, 1), {a})})));
  LogCapture log;
  combiner.Apply(true, true, true, true, true, true, false, false, false, false, false, {});
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "normal flag was set in Apply but Kexforge didn't generate normals"));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "uv2 flag was set in Apply but lightmapping option was set to ignore_UV2"));
  EXPECT_TRUE(Mesh().normals.empty());
  EXPECT_EQ(Mesh().tangents.size(), 4u);
  EXPECT_EQ(Mesh().uv[0].size(), 4u);

  // A new UV2 layout comes from the caller's callback, with the unwrapping settings.
  combiner.lightmapOption(KX2_LightmapOptions::generate_new_UV2_layout);
  float angle = 0;
  // Called during Apply with the combined mesh already filled, so the vertex count can size the
  // new channel. The local angle is captured by reference to show which setting was passed.
  combiner.Apply([&](engine::Mesh& m, float hardAngle, float) {
    angle = hardAngle;
    m.uv[1].assign(static_cast<std::size_t>(m.VertexCount()), Vector2(0.5f, 0.5f));
  });
  EXPECT_EQ(angle, 60.0f);
  EXPECT_EQ(Mesh().uv[1].size(), 4u);
  log.Clear();
  // The option still asks for a new layout, so an apply without a callback has to report an error.
  combiner.Apply();
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "No GenerateUV2Delegate method was supplied. UV2 cannot be generated."));
}

TEST_F(MeshCombinerSingleApplyTest, HiddenObjectsLoseTheirTrianglesInEverySubmeshUntilShownAgain) {
  auto tbr = combiner.textureBakeResults();
  // The bake result is shared with the combiner through a pointer, so these changes reach it
  // without being set again. They come before the add, where the objects' triangles are sorted
  // into submeshes by result material: a goes to 0 and b to 1.
  tbr->doMultiMaterial = true;
  tbr->resultMaterials = {{NamedMaterial("ra"), {a}}, {NamedMaterial("rb"), {b}}};
  engine::SceneObject* x = MeshObject("x", Grid(1, 2, 2), {a, b});
  engine::SceneObject* y = MeshObject("y", Grid(1, 2, 2), {a, b}, Vector3(5, 0, 0));
  ASSERT_TRUE(Add(Objects({x, y})));
  combiner.Apply();
  // Copies, not references: the mesh's lists are rewritten by the calls below and compared with
  // this state.
  const std::vector<int> all0 = Mesh().GetTriangles(0), all1 = Mesh().GetTriangles(1);
  const SceneObjectList hide = Objects({x});
  // The first list names objects to show, the second objects to hide. The call only changes flags;
  // the mesh keeps its triangles until ApplyShowHide.
  ASSERT_TRUE(combiner.ShowHideSceneObjects(nullptr, &hide));
  combiner.ApplyShowHide();
  // x was added first and has one quad, 6 indices, in each submesh. Hiding it must drop exactly
  // those and leave y's indices as they were, since no vertices are removed.
  EXPECT_EQ(Mesh().GetTriangles(0), std::vector<int>(all0.begin() + 6, all0.end()));
  EXPECT_EQ(Mesh().GetTriangles(1), std::vector<int>(all1.begin() + 6, all1.end()));
  ASSERT_TRUE(combiner.ShowHideSceneObjects(&hide, nullptr));
  combiner.ApplyShowHide();
  EXPECT_EQ(Mesh().GetTriangles(0), all0);
  EXPECT_EQ(Mesh().GetTriangles(1), all1);

  // A list naming an object that is not combined changes no flag, not even the known objects'.
  SceneObjectList mixed = Objects({y, MeshObject("stranger", Grid(1, 1), {a})});
  LogCapture log;
  EXPECT_FALSE(combiner.ShowHideSceneObjects(nullptr, &mixed));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Trying to hide an object"));
  // Index 1 is y, the second object added. It comes before the stranger in the list, so its flag
  // stays on only if the whole list is checked before any flag is changed.
  EXPECT_TRUE(combiner.mbDynamicObjectsInCombinedMesh[1]->show);

  // Without bake results there is nothing to tell the submeshes by: an error, not a crash.
  combiner.textureBakeResults(nullptr);
  log.Clear();
  combiner.ApplyShowHide();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Material Bake Result was not set."));
}

TEST_F(MeshCombinerSingleApplyTest, UpdatesReReadTheListedObjectsAndRefuseChangedOrGoneSources) {
  auto moving = Grid(1, 1);
  engine::SceneObject* x = MeshObject("x", moving, {a});
  auto shrinking = Grid(1, 1);
  engine::SceneObject* y = MeshObject("y", shrinking, {a}, Vector3(5, 0, 0));
  engine::SceneObject* z = MeshObject("z", Grid(1, 1), {a}, Vector3(9, 0, 0));
  ASSERT_TRUE(Add(Objects({x, y, z})));
  x->GetTransform()->SetPosition(Vector3(0, 1, 0));
  // Changes the source after it was added: y now has 3 vertices, while the combined buffers
  // reserve 4 for it.
  shrinking->vertices.pop_back();
  engine::DestroyImmediate(z);
  const SceneObjectList update = Objects({x, y});
  SceneObjectList withGone = update;
  // Taken from the combiner's own list, because the plain pointer z must not be used after the
  // immediate destruction.
  withGone.push_back(combiner.objectsInCombinedMesh[2]);  // reads none now
  const std::vector<Vector3> before = combiner.verts;
  LogCapture log;
  combiner.UpdateSceneObjects(&withGone, true, true, true, true, true, false, false, false, false, false);
  // x is updated although the other two entries are refused: one bad entry does not stop the rest
  // of the list.
  EXPECT_EQ(combiner.verts[0], Vector3(0, 1, 0));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "source mesh has been modified since being added"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "destroyed since it was added"));
  // x owns vertices 0 to 3, so everything from index 4 on belongs to y and z and must be
  // unchanged.
  EXPECT_EQ(std::vector<Vector3>(combiner.verts.begin() + 4, combiner.verts.end()),
            std::vector<Vector3>(before.begin() + 4, before.end()));
  log.Clear();
  combiner.UpdateSceneObjects(nullptr, true, true, true, true, true, false, false, false, false, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "list of game objects cannot be null"));
}

TEST_F(MeshCombinerSingleApplyTest, SkinnedResultsAreDisabledWhenEmptyAndTheirBoundsFitTheObjects) {
  // Chosen before the add, which creates the target renderer of this kind and gathers bones and
  // weights.
  combiner.renderType(KX_RenderType::skinnedMeshRenderer);
  zr5::test::Skeleton skeleton(3);
  // The four vertices go to bones 0, 1, 2 and 0, so all three bones are used and three bind poses
  // are expected below.
  engine::SceneObject* s = zr5::test::SkinnedObject("s", Grid(1, 1), skeleton, {a},
                                                    [](int v) { return zr5::test::OnBone(v % 3); });
  s->GetComponent<engine::SkinnedMeshRenderer>()->localBounds =
      engine::Bounds::FromCenterSize(Vector3(), Vector3(2, 2, 2));
  ASSERT_TRUE(Add(Objects({s})));
  // A pointer cast, so a renderer of another kind gives null and fails the assertion instead of
  // throwing.
  auto* target = dynamic_cast<engine::SkinnedMeshRenderer*>(combiner.targetRenderer());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->localBounds.Size(), Vector3(2, 2, 2))
      << "refitted from the objects' bounds after the add";
  combiner.Apply();
  EXPECT_TRUE(target->IsEnabled());
  EXPECT_EQ(Mesh().bindposes.size(), 3u);
  EXPECT_EQ(Mesh().boneWeights.size(), 4u);
  const SceneObjectList gone = Objects({s});
  ASSERT_TRUE(combiner.AddDeleteSceneObjects(nullptr, &gone, false));
  combiner.Apply();
  // After the last object is removed there is no vertex and no bone left, and applying in that
  // state switches the renderer off.
  EXPECT_FALSE(target->IsEnabled());
}

TEST_F(MeshCombinerSingleApplyTest, TheResultObjectReusesItsOneRendererChildAndRefusesTwo) {
  engine::SceneObject* root = engine::SceneObject::Create("root");
  engine::SceneObject* child = engine::SceneObject::Create("child", root->GetTransform());
  child->AddComponent<engine::MeshFilter>();
  child->AddComponent<engine::MeshRenderer>();
  // Without this the combiner would make its own result object; given a root with exactly one
  // renderer below it, it takes that child over and assigns the baked material.
  combiner.resultSceneObject(root);
  combiner.BuildSceneMeshObject(nullptr, false);
  EXPECT_EQ(combiner.targetRenderer(), child->GetComponent<engine::MeshRenderer>());
  EXPECT_EQ(child->GetComponent<engine::MeshRenderer>()->GetSharedMaterials(),
            std::vector<std::shared_ptr<engine::Material>>{combiner.textureBakeResults()->resultMaterial});

  MeshCombinerSingle second;
  second.textureBakeResults(combiner.textureBakeResults());
  engine::SceneObject* crowded = engine::SceneObject::Create("crowded");
  for (const char* name : {"one", "two"})
    engine::SceneObject::Create(name, crowded->GetTransform())->AddComponent<engine::MeshRenderer>();
  second.resultSceneObject(crowded);
  LogCapture log;
  second.BuildSceneMeshObject(nullptr, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Result Scene Object had multiple child objects with renderers attached."));
  // With two candidates the choice would be arbitrary, so none is taken and the target stays
  // unset.
  EXPECT_EQ(second.targetRenderer(), nullptr);

  // Lightmapping options that keep a lightmap mark the child static; objects of one tag and layer pass both
  // on.
  MeshCombinerSingle lit;
  lit.textureBakeResults(combiner.textureBakeResults());
  lit.lightmapOption(KX2_LightmapOptions::preserve_current_lightmapping);
  engine::SceneObject* p = MeshObject("p", Grid(1, 1), {a});
  p->SetTag("Ground");
  p->SetLayer(9);
  const SceneObjectList list = Objects({p});
  // No result object was given to this combiner, so the add creates the root and its child and
  // passes on the tag and layer.
  ASSERT_TRUE(lit.AddDeleteSceneObjects(&list, nullptr, false));
  engine::SceneObject* litChild = lit.targetRenderer()->GetSceneObject();
  EXPECT_TRUE(litChild->IsStatic());
  EXPECT_EQ(litChild->Tag(), "Ground");
  EXPECT_EQ(lit.resultSceneObject()->Layer(), 9);
  EXPECT_EQ(lit.resultSceneObject()->Name(), "CombinedMesh-");
}

TEST_F(MeshCombinerSingleApplyTest, BlendShapesReachTheMeshAtTheirObjectsVertices) {
  combiner.renderType(KX_RenderType::skinnedMeshRenderer);
  combiner.doBlendShapes(true);
  zr5::test::Skeleton skeleton(1);
  auto face = Grid(1, 1);
  face->AddBlendShapeFrame("smile", 100, std::vector<Vector3>(4, Vector3(0, 1, 0)), {}, {});
  engine::SceneObject* plain =
      zr5::test::SkinnedObject("plain", Grid(1, 1), skeleton, {a}, [](int) { return zr5::test::OnBone(0); });
  // Added second, so its vertices are 4 to 7 in the combined mesh. The source frame has only 4
  // deltas, which must be moved on by that offset and padded with zeros for the plain object.
  engine::SceneObject* smiling =
      zr5::test::SkinnedObject("smiling", face, skeleton, {a}, [](int) { return zr5::test::OnBone(0); });
  ASSERT_TRUE(Add(Objects({plain, smiling})));
  combiner.Apply();
  ASSERT_EQ(Mesh().BlendShapeCount(), 1);
  std::vector<Vector3> dv, dn, dt;
  ASSERT_TRUE(Mesh().GetBlendShapeFrameVertices(0, 0, dv, dn, dt));
  // Eight entries, one for each combined vertex: four zeros for the plain object, then the four
  // deltas of the smiling one.
  EXPECT_EQ(dv, (std::vector<Vector3>{{}, {}, {}, {}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(Mesh().GetBlendShapeFrameWeight(0, 0), 100.0f);
}

}  // namespace
