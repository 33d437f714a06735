/*
 * Checks how renderers tell a shared material from one of their own, and how mesh data feeds world
 * bounds. GetMaterial and GetMaterials copy a shared slot once and put the copy in its place, so
 * GetSharedMaterial gives that copy from then on. The setters decide which kind a slot holds:
 * SetSharedMaterial marks it for copying, SetMaterial does not. The remaining cases cover
 * instantiation, visibility, bounds and clearing a mesh.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  // Scene objects belong to the engine, not to the cases, so the reset drops them before the next
  // case creates its own.
  void TearDown() override { Engine::Reset(); }

  // Registering the same shader name on each call gives the same shader back, so the materials
  // differ only in name and identity. The name shows later whether a slot was copied, since a copy
  // gains " (Instance)".
  static std::shared_ptr<Material> Named(std::string name) {
    auto m = std::make_shared<Material>(Shader::Register("Test/Body"));
    m->SetName(std::move(name));
    return m;
  }
};

TEST_F(RendererTest, FirstMaterialAccessCopiesTheSharedMaterialForThisRendererOnly) {
  auto shared = Named("body");
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);

  std::shared_ptr<Material> own = ra->GetMaterial();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->Name(), "body (Instance)");
  EXPECT_EQ(ra->GetMaterial(), own) << "later accesses give the same copy";
  EXPECT_EQ(ra->GetSharedMaterial(), own) << "the copy takes the shared slot";
  EXPECT_EQ(rb->GetSharedMaterial(), shared) << "other renderers keep the shared one";

  own->SetColor("_MainColor", Color::Red);
  // The colour was written to the copy alone. The shared material never had one set, so it still
  // reads Color::Clear.
  EXPECT_EQ(shared->GetColor("_MainColor"), Color::Clear);

  // Assigning a shared material again makes the next access copy again.
  ra->SetSharedMaterial(shared);
  std::shared_ptr<Material> second = ra->GetMaterial();
  EXPECT_NE(second, shared);
  EXPECT_NE(second, own);
}

TEST_F(RendererTest, MaterialsListCopiesEverySharedSlotAndKeepsOwnOnes) {
  auto* r = SceneObject::Create("r")->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(r->GetMaterial(), nullptr) << "no material";
  EXPECT_TRUE(r->GetMaterials().empty());

  auto mine = Named("mine");
  auto body = Named("body");
  r->SetMaterial(mine);
  EXPECT_EQ(r->GetMaterial(), mine) << "an assigned own material is not copied";

  // The new list replaces the own material and marks its slots shared again. Body stands in two
  // slots to show that copies are made per slot, not per distinct material.
  r->SetSharedMaterials({body, nullptr, body});
  std::vector<std::shared_ptr<Material>> materials = r->GetMaterials();
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_EQ(materials[0]->Name(), "body (Instance)");
  EXPECT_EQ(materials[1], nullptr) << "an empty slot stays empty";
  EXPECT_EQ(materials[2]->Name(), "body (Instance)");
  EXPECT_NE(materials[0], materials[2]) << "one copy per slot";
  // The vectors compare by pointer, so equality means the very same copies came back and not
  // merely equal ones.
  EXPECT_EQ(r->GetMaterials(), materials) << "no second copy";
  EXPECT_EQ(r->GetSharedMaterials(), materials);
}

TEST_F(RendererTest, AListWrittenThroughTheDescribedFieldCountsAsShared) {
  auto* r = SceneObject::Create("r")->AddComponent<MeshRenderer>();
  auto body = Named("body");
  // Starts with an own material, so that the later copy can only come from the field write
  // changing the slot's state.
  r->SetMaterials({body});
  ASSERT_EQ(r->GetMaterial(), body);

  const FieldInfo* field = Renderer::StaticType().FindField("sharedMaterials");
  ASSERT_NE(field, nullptr);
  auto other = Named("other");
  // The list holds a handle built from the raw pointer; the local shared_ptr keeps the material
  // alive meanwhile.
  ASSERT_TRUE(field->set(*r, Value(Value::List{Value(Handle<Material>(other.get()))})));
  EXPECT_EQ(r->GetSharedMaterial(), other);
  EXPECT_EQ(r->GetMaterial()->Name(), "other (Instance)");
}

TEST_F(RendererTest, InstantiateSharesTheMaterialsAndCopiesTheSortingState) {
  SceneObject* original = SceneObject::Create("model");
  auto* r = original->AddComponent<SkinnedMeshRenderer>();
  auto body = Named("body");
  r->SetSharedMaterial(body);
  r->sortingOrder = 7;
  r->sortingLayerName = "Fight";

  // The shared slot has not been accessed through GetMaterial yet, so both renderers start out
  // pointing at body itself.
  SceneObject* copy = Instantiate(*original);
  auto* rc = copy->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->GetSharedMaterial(), body);
  EXPECT_EQ(rc->sortingOrder, 7);
  EXPECT_EQ(rc->sortingLayerName, "Fight");
  // The copy makes its own material separately from the original.
  std::shared_ptr<Material> copyOwn = rc->GetMaterial();
  EXPECT_NE(copyOwn, body);
  EXPECT_EQ(r->GetSharedMaterial(), body);
}

TEST_F(RendererTest, VisibleOnlyWhenSeenEnabledAndActive) {
  SceneObject* o = SceneObject::Create("o");
  auto* r = o->AddComponent<MeshRenderer>();
  EXPECT_FALSE(r->IsVisible()) << "starts unseen";
  r->SetVisible(true);
  EXPECT_TRUE(r->IsVisible());
  r->SetEnabled(false);
  EXPECT_FALSE(r->IsVisible());
  r->SetEnabled(true);
  o->SetActive(false);
  EXPECT_FALSE(r->IsVisible());
  o->SetActive(true);
  EXPECT_TRUE(r->IsVisible());
  // The described field must give the same answer as the method.
  EXPECT_EQ(Renderer::StaticType().FindField("isVisible")->get(*r).To<bool>(), true);
}

TEST_F(RendererTest, MeshRendererBoundsPlaceTheFiltersMeshBounds) {
  SceneObject* go = SceneObject::Create("box");
  go->GetTransform()->SetPosition(Vector3(0, 5, 0));
  go->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
  auto* renderer = go->AddComponent<MeshRenderer>();
  EXPECT_EQ(renderer->WorldBounds().center, Vector3(0, 5, 0));  // no filter: a zero box at the object
  EXPECT_EQ(renderer->WorldBounds().Size(), Vector3());
  auto mesh = std::make_shared<Mesh>();
  // The box spans (0,0,0) to (1,2,3). Scaled by 2 it reaches (2,4,6), and moved by (0,5,0) it
  // spans (0,5,0) to (2,9,6).
  mesh->vertices = {{0, 0, 0}, {1, 2, 3}};
  mesh->RecalculateBounds();
  // The filter comes after the renderer and after two bounds queries, so the renderer must not
  // hold on to its earlier empty result.
  go->AddComponent<MeshFilter>()->sharedMesh = mesh;
  EXPECT_EQ(renderer->WorldBounds().Min(), Vector3(0, 5, 0));
  EXPECT_EQ(renderer->WorldBounds().Max(), Vector3(2, 9, 6));
}

TEST(MeshDataTest, ClearDropsTheDataAndKeepsTheSubmeshes) {
  Mesh mesh(3);
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.uv[1] = {{0, 0}, {1, 0}, {0, 1}};
  // Uses the last of the three submeshes, so the case sees both that its triangles go and that the
  // submesh count stays 3.
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}, 2));
  mesh.RecalculateBounds();
  mesh.Clear();
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_TRUE(mesh.uv[1].empty());
  EXPECT_TRUE(mesh.GetTriangles(2).empty());
  EXPECT_EQ(mesh.SubMeshCount(), 3);
  EXPECT_EQ(mesh.bounds.Size(), Vector3());
}

}  // namespace
}  // namespace engine
