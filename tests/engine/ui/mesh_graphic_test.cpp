/*
 * Checks when UI graphics rebuild their meshes and what the meshes contain. A graphic that changes
 * is marked dirty and queued, and the canvas update within the engine's step builds it, so the
 * cases make a change, step, and then look at a build counter or at the mesh. Marking is immediate
 * for setters, while plain field writes are looked at only after a step. The last case works on
 * the vertex helper directly, without an engine.
 */
#include "engine/ui/mesh_graphic.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vertex_helper.h"

namespace engine {
namespace {

// Counts its mesh builds and draws one quad per `quads`.
class CountingGraphic : public MeshGraphic {
  ZR5_TYPE(CountingGraphic, MeshGraphic, "Test.CountingGraphic")

 public:
  int builds = 0;
  // When set, this graphic is marked dirty at the end of the owner's build, while the update pass
  // is still running; null means no side effect.
  MeshGraphic* dirtiesOnBuild = nullptr;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override {
    ++builds;
    MeshGraphic::OnPopulateMesh(vh);
    if (dirtiesOnBuild) dirtiesOnBuild->SetVerticesDirty();
  }
};

class MeshGraphicTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // The graphic comes back marked but not yet built; its first mesh appears with the next step.
  static CountingGraphic* Make(const char* name) {
    SceneObject* o = SceneObject::Create(name);
    o->AddComponent<RectTransform>()->sizeDelta = Vector2(40, 20);
    return o->AddComponent<CountingGraphic>();
  }
  static void Step() { Engine::Get().Step(0.02f); }
};

TEST_F(MeshGraphicTest, AChangeRebuildsTheMeshOnceAtTheFramesCanvasUpdate) {
  CountingGraphic* g = Make("g");
  EXPECT_TRUE(g->IsVerticesDirty()) << "enabling marks it";
  EXPECT_EQ(g->builds, 0);
  Step();
  EXPECT_EQ(g->builds, 1);
  EXPECT_FALSE(g->IsVerticesDirty());
  // An assertion rather than an expectation, because the lines below index into the vertices. The
  // 40 by 20 rectangle is centred on its pivot, so its top left corner is (-20, 10), and the two
  // triangles share the diagonal from 0 to 2.
  ASSERT_EQ(g->GetMesh().VertexCount(), 4);
  EXPECT_EQ(g->GetMesh().vertices[0], Vector3(-20, 10, 0)) << "top left first";
  EXPECT_EQ(g->GetMesh().GetTriangles(0), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  Step();
  EXPECT_EQ(g->builds, 1) << "nothing changed";
  g->SetVerticesDirty();
  g->SetVerticesDirty();
  Step();
  EXPECT_EQ(g->builds, 2) << "marked twice, built once";
  // Plain writes of the rectangle's size and of the colour are noticed.
  g->rectTransform()->sizeDelta = Vector2(80, 20);
  Step();
  EXPECT_EQ(g->builds, 3);
  EXPECT_EQ(g->GetMesh().vertices[0], Vector3(-40, 10, 0));
  g->color = Color::Red;
  Step();
  EXPECT_EQ(g->builds, 4);
  EXPECT_EQ(g->GetMesh().colors[0], Color::Red);
}

TEST_F(MeshGraphicTest, InactiveAndDestroyedGraphicsAreNotBuiltAndReenablingMarksThemAgain) {
  CountingGraphic* g = Make("g");
  g->GetSceneObject()->SetActive(false);
  Step();
  // Enabling had queued the graphic, but being inactive at the update it is passed over.
  // Activating it marks it again, so it isn't lost.
  EXPECT_EQ(g->builds, 0);
  g->GetSceneObject()->SetActive(true);
  Step();
  EXPECT_EQ(g->builds, 1);
  CountingGraphic* gone = Make("gone");
  Destroy(gone->GetSceneObject());
  Step();  // no crash on the queued, destroyed graphic
  EXPECT_FALSE(CanvasUpdateRegistry::IsQueued(gone));
}

TEST_F(MeshGraphicTest, AGraphicDirtiedByAnothersRebuildIsBuiltInTheSamePassAndLoopsAreCut) {
  CountingGraphic* a = Make("a");
  CountingGraphic* b = Make("b");
  Step();
  a->dirtiesOnBuild = b;
  a->SetVerticesDirty();
  Step();
  EXPECT_EQ(a->builds, 2);
  EXPECT_EQ(b->builds, 2) << "rebuilt in the pass that dirtied it";
  // From here the two would go on marking each other without end, so the pass itself has to stop.
  b->dirtiesOnBuild = a;  // each dirties the other: the pass ends anyway
  a->SetVerticesDirty();
  // Runs a single pass directly, with no engine step around it. The graphic a enters with two
  // builds and may gain at most two more. Whichever one was marked when the pass stopped stays
  // queued, and the check leaves open which of them it is.
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_LE(a->builds, 4);
  EXPECT_TRUE(CanvasUpdateRegistry::IsQueued(a) || CanvasUpdateRegistry::IsQueued(b));
}

TEST_F(MeshGraphicTest, ATextsMeshFollowsItsTextAndTheDefaultTextureIsWhite) {
  SceneObject* o = SceneObject::Create("label");
  o->AddComponent<RectTransform>()->sizeDelta = Vector2(200, 30);
  auto* text = o->AddComponent<Text>();
  text->text = "ab";
  Step();
  // A character takes one quad of four vertices, so two, three and four characters give 8, 12 and
  // 16.
  EXPECT_EQ(text->GetMesh().VertexCount(), 8);
  text->text = "abc";  // a plain write
  Step();
  EXPECT_EQ(text->GetMesh().VertexCount(), 12);
  text->SetText("abcd");
  // The setter marks the mesh at once, whereas the plain write above is checked only after a step.
  EXPECT_TRUE(text->IsVerticesDirty());
  Step();
  EXPECT_EQ(text->GetMesh().VertexCount(), 16);

  Texture2D* white = MeshGraphic::WhiteTexture();
  EXPECT_EQ(text->mainTexture(), white);
  EXPECT_EQ(white, MeshGraphic::WhiteTexture()) << "one for the run";
  EXPECT_EQ(white->GetPixel32(3, 3), Color32(255, 255, 255, 255));
}

TEST(VertexHelperTest, QuadsTrianglesAndTheMeshTheyFill) {
  VertexHelper vh;
  vh.AddVert(Vector3(0, 0, 0), Color::White, Vector2(0, 0));
  vh.AddVert(Vector3(1, 0, 0), Color::White, Vector2(1, 0));
  vh.AddVert(Vector3(0, 1, 0), Color::Red, Vector2(0, 1));
  vh.AddTriangle(0, 1, 2);
  // With three vertices the highest valid index is 2. The rejected triangle adds nothing, as the
  // index count below shows.
  EXPECT_THROW(vh.AddTriangle(0, 1, 3), ArgumentError);
  std::array<UIVertex, 4> quad{};
  for (int i = 0; i < 4; ++i) quad[static_cast<std::size_t>(i)].position = Vector3(10.0f + i, 0, 0);
  vh.AddUIVertexQuad(quad);
  EXPECT_EQ(vh.currentVertCount(), 7);
  // One triangle and one quad make 3 + 4 = 7 vertices and 3 + 6 = 9 indices.
  EXPECT_EQ(vh.currentIndexCount(), 9);
  UIVertex v = vh.PopulateUIVertex(2);
  EXPECT_EQ(v.color, Color::Red);
  // This alters a copy only; SetUIVertex has to write it back before the helper sees it.
  v.uv0 = Vector2(5, 5);
  vh.SetUIVertex(v, 2);
  EXPECT_EQ(vh.PopulateUIVertex(2).uv0, Vector2(5, 5));
  EXPECT_THROW(vh.PopulateUIVertex(7), ArgumentError);

  Mesh mesh;
  vh.FillMesh(mesh);
  EXPECT_EQ(mesh.VertexCount(), 7);
  // The quad's indices are shifted by the three vertices before it: 0, 1, 2, 2, 3, 0 becomes 3, 4,
  // 5, 5, 6, 3.
  EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 6, 3}));
  EXPECT_EQ(mesh.uv[0][2], Vector2(5, 5));
  EXPECT_EQ(mesh.bounds.Max().x, 13.0f);
  // Filling replaces what the mesh held, so a cleared helper empties it.
  vh.Clear();
  vh.FillMesh(mesh);
  EXPECT_EQ(mesh.VertexCount(), 0);
}

}  // namespace
}  // namespace engine
