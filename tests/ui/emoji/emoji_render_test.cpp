/*
 * Checks how the tags of inline texts become sprite meshes, under a renderer that gives each text
 * its own graphics and under one that shares graphics across a canvas. The fixture puts texts
 * under a single manager, runs two steps so that tags are parsed and sprites drawn, and reads the
 * meshes back from the manager's renderer. That read is a downcast, valid only while the manager
 * uses the matching render type. The mesh data classes are also tested alone, without a scene.
 */
#include "ui/emoji/emoji_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"
#include "ui/inline_fixture.h"

namespace Glimmet {
namespace {

using engine::Vector2;
using engine::Vector3;

class EmojiRenderTest : public zr5::test::InlineFixture {
 protected:
  // The manager is made by the first call only, so the type given there holds for the whole test
  // and later calls cannot change it.
  InlineText* Show(const std::string& source, EmojiRenderType type = EmojiRenderType::RenderUnit) {
    if (!manager) manager = AddManager({"emoji", "zero"}, type);
    InlineText* text = AddText("t" + std::to_string(++made), Vector2(400, 40), 14, manager->GetTransform());
    text->text = source;
    Steps(2);
    return text;
  }
  std::vector<SpriteGraphic*> Graphics(const InlineText* text) const {
    // An unchecked cast: call this only while the render type is RenderUnit.
    return static_cast<UnitRender*>(manager->Render())->GraphicsOf(text);
  }
  // The first texture coordinate of each quad of the graphic's mesh.
  static std::vector<Vector2> QuadUVs(const SpriteGraphic* g) {
    std::vector<Vector2> uvs;
    const engine::Mesh& m = g->GetMesh();
    // Each quad has four vertices, so every fourth coordinate is a quad's first corner, enough to
    // tell which sprite frame it shows.
    for (std::size_t i = 0; i < m.uv[0].size(); i += 4) uvs.push_back(m.uv[0][i]);
    return uvs;
  }

  InlineManager* manager = nullptr;
  int made = 0;
};

// Top-left corners in the emoji atlas. The two smile frames start at u 0 and 0.25 and the heart at
// 0.5, so each value names one frame.
const Vector2 kSmile0(0, 1), kSmile1(0.25f, 1), kHeart(0.5f, 1);

TEST_F(EmojiRenderTest, OneGraphicPerAtlasOfATextWithOneQuadPerTag) {
  InlineText* one = Show("a[1#smile]a[1#heart]");
  std::vector<SpriteGraphic*> graphics = Graphics(one);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_EQ(graphics[0]->GetMesh().VertexCount(), 8);
  EXPECT_EQ(QuadUVs(graphics[0]), (std::vector<Vector2>{kSmile0, kHeart}));

  // An empty id means atlas 0, so this text draws from two atlases and needs two graphics, each
  // with its own texture.
  InlineText* two = Show("a[1#heart][#star]");
  graphics = Graphics(two);
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_NE(graphics[0]->mainTexture(), graphics[1]->mainTexture());
  // The sum is compared because the test does not rely on which graphic comes first.
  EXPECT_EQ(graphics[0]->GetMesh().VertexCount() + graphics[1]->GetMesh().VertexCount(), 8);
  for (SpriteGraphic* g : graphics) EXPECT_EQ(g->GetTransform()->Parent(), two->GetTransform());
}

TEST_F(EmojiRenderTest, RemovingEveryTagEmptiesTheGraphicsWhichStayAndAreUsedAgain) {
  InlineText* text = Show("a[1#heart]");
  ASSERT_EQ(Graphics(text).size(), 1u);
  // The pointer is kept across both edits, so the last check proves that this very graphic was
  // filled again.
  SpriteGraphic* graphic = Graphics(text)[0];
  text->text = "plain";
  Steps(2);
  ASSERT_EQ(Graphics(text).size(), 1u) << "the graphic stays a child";
  EXPECT_EQ(graphic->GetMesh().VertexCount(), 0);
  EXPECT_EQ(graphic->mainTexture(), engine::MeshGraphic::WhiteTexture());
  text->text = "a[1#heart] again";
  Steps(2);
  ASSERT_EQ(Graphics(text).size(), 1u) << "the emptied graphic is used again, not a new one";
  EXPECT_EQ(graphic->GetMesh().VertexCount(), 4);
}

TEST_F(EmojiRenderTest, AnimatedSpritesStepTheirFramesAtTheirSpeedAndStillOnesStay) {
  InlineText* text = Show("a[1#smile][1#heart]");
  SpriteGraphic* g = Graphics(text).at(0);
  EXPECT_EQ(QuadUVs(g), (std::vector<Vector2>{kSmile0, kHeart}));
  // Speed 5: f = elapsed x 5 rounded; the animation clock started at the previous late step.
  struct Sample {
    float after;
    Vector2 smile;
  };
  // The rounded f wraps over the two smile frames: 0.16 s gives 0.8, so frame 1; 0.36 s gives 1.8,
  // rounded to 2 and back to frame 0; 0.56 s gives 2.8, so 3 and frame 1. The samples stay clear
  // of the halves, so one step more or less on the clock changes no result.
  const Sample samples[] = {{0.06f, kSmile0}, {0.16f, kSmile1}, {0.24f, kSmile1}, {0.36f, kSmile0},
                            {0.44f, kSmile0}, {0.56f, kSmile1}, {0.76f, kSmile0}};
  float elapsed = 0;
  for (const Sample& s : samples) {
    // Turns the gap into steps of 0.02 s. The added 0.5 rounds, since the float quotient for 0.06
    // to 0.16 may fall just under 5 and the cast would cut it to 4.
    Steps(static_cast<int>((s.after - elapsed) / 0.02f + 0.5f));
    elapsed = s.after;
    EXPECT_EQ(QuadUVs(g), (std::vector<Vector2>{s.smile, kHeart})) << "after " << s.after << " s";
  }
  manager->SetAnimationSpeed(0);
  const auto before = QuadUVs(g);
  Steps(20);
  EXPECT_EQ(QuadUVs(g), before) << "speed 0 holds the frame";
}

TEST_F(EmojiRenderTest, TheFirstGraphicComesFromAFreshHolderOfTen) {
  // The holder is static and may survive from an earlier test with another number of children;
  // clearing it forces a new one.
  UnitRender::PoolObj = nullptr;
  InlineText* text = Show("a[1#heart]");
  ASSERT_TRUE(UnitRender::PoolObj);
  EXPECT_EQ(UnitRender::PoolObj->Name(), "UnitRenderPool");
  EXPECT_EQ(UnitRender::PoolObj->GetTransform()->ChildCount(), 9) << "the last of ten was taken";
  Show("a[1#heart]");
  EXPECT_EQ(UnitRender::PoolObj->GetTransform()->ChildCount(), 8) << "then the first child";
  (void)text;
}

TEST_F(EmojiRenderTest, AMissingAtlasIsLoggedAndMismatchedCountsDrawNothing) {
  InlineText* text = Show("a[1#heart]");
  manager->Render()->Clear();  // the renderer forgets its atlases; the text keeps its record
  // Only atlas 0 is given back, so the heart's atlas 1 is the one reported missing. The typed zero
  // makes clear that the id is meant, as a bare 0 is also a null pointer constant.
  manager->Render()->PrepareAtlas(manager->FindAtlas(std::int32_t{0}));
  // Clear dropped the text as well, so without this the renderer would have nothing to draw and
  // nothing to log.
  manager->Register(text);
  engine::LogCapture log;
  Steps(2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing 1 atlas"));

  // Four vertices against three texture coordinates cannot be paired, and the mesh is refused
  // whole: not even the first three vertices are added.
  UnitMeshInfo bad;
  bad.SetAtlas(manager->FindAtlas(1));
  bad.SetVertLen(4);
  bad.SetUVLen(3);
  engine::VertexHelper vh;
  EmojiRenderRect::FillMesh(*Graphics(text).at(0), vh, &bad);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "data error"));
  EXPECT_EQ(vh.currentVertCount(), 0);
}

TEST(UnitMeshInfoTest, CopyAppendAndCompare) {
  auto a1 = std::make_shared<SpriteAsset>();
  auto a2 = std::make_shared<SpriteAsset>();
  UnitMeshInfo m;
  m.SetVertLen(4);
  m.SetUVLen(4);
  m.SetVert(1, Vector3(1, 2, 0));
  m.SetAtlas(a1);
  UnitMeshInfo copy;
  copy.Copy(m);
  EXPECT_TRUE(copy.Equals(m));
  copy.AddCopy(m);
  EXPECT_EQ(copy.VertCnt(), 8);
  EXPECT_FALSE(copy.Equals(m));
  UnitMeshInfo other;
  other.SetAtlas(a2);
  // A mesh is drawn with one texture, so quads from a second atlas cannot be appended to it.
  EXPECT_THROW(copy.AddCopy(other), engine::ArgumentError) << "another atlas's quads";
  m.SetUVLen(2);
  EXPECT_FALSE(copy.Equals(m));
  m.Clear();
  // Neither count can be negative, so a zero sum means both are zero.
  EXPECT_EQ(m.VertCnt() + m.UVCnt(), 0);
  EXPECT_EQ(m.GetAtlas(), nullptr);

  MeshInfo x, y;
  x._Tag = {"a"};
  x._Vertices = {Vector3(1, 1, 1)};
  x._UV = {Vector2(1, 1)};
  y.Copy(x);
  y._UV = {Vector2(0, 0)};
  EXPECT_TRUE(x.Equals(y)) << "texture coordinates are not compared";
  y._Tag = {"b"};
  EXPECT_FALSE(x.Equals(y));
}

// Adds nothing to the fixture; it only gives the shared-graphic tests a suite name of their own.
class EmojiGroupRenderTest : public EmojiRenderTest {};

TEST_F(EmojiGroupRenderTest, TextsOfACanvasShareOneGraphicPerAtlasAndAMoveRewritesIt) {
  InlineText* a = Show("a[1#heart]", EmojiRenderType::RenderGroup);
  InlineText* b = Show("x[1#smile][#star]", EmojiRenderType::RenderGroup);
  auto* group = static_cast<EmojiRenderGroup*>(manager->Render());
  // Groups are keyed by canvas and atlas: the heart and the smile fall into one, the star into the
  // other.
  ASSERT_EQ(group->Groups().size(), 2u) << "atlas 1 and atlas 0 of the one canvas";
  const EmojiRenderGroup::CanvasGraphicGroup* atlas1 = nullptr;
  for (const auto& g : group->Groups())
    if (g.AtlasID == 1) atlas1 = &g;
  ASSERT_NE(atlas1, nullptr);
  SpriteGraphic* shared = atlas1->graphic.Get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetTransform()->Parent(), manager->GetTransform());
  EXPECT_EQ(shared->GetMesh().VertexCount(), 8) << "a's heart and b's smile";

  const Vector3 before = shared->GetMesh().vertices[0];
  // The shared graphic hangs under the manager, not under the text, so moving a text does not
  // carry its quads along. The vertices must be written again, here shifted by 50.
  a->GetTransform()->SetLocalPosition(a->GetTransform()->LocalPosition() + Vector3(50, 0, 0));
  Steps(2);
  EXPECT_EQ(shared->GetMesh().vertices[0], before + Vector3(50, 0, 0)) << "a moved; its quad follows";
  (void)b;
}

TEST_F(EmojiGroupRenderTest, ChangingTheRenderTypeHandsTextsAndAtlasesOverAndBothIsRefused) {
  InlineText* text = Show("a[1#heart]");
  manager->SetRenderType(EmojiRenderType::RenderGroup);
  ASSERT_EQ(manager->Render()->renderType(), EmojiRenderType::RenderGroup);
  // The new renderer takes over the one text and both loaded atlases, although the text uses only
  // atlas 1. After two steps it therefore holds a single group.
  EXPECT_EQ(manager->Render()->GetAllRenders(), std::vector<InlineText*>{text});
  EXPECT_EQ(manager->Render()->GetAllRenderAtlas().size(), 2u);
  Steps(2);
  auto* group = static_cast<EmojiRenderGroup*>(manager->Render());
  ASSERT_EQ(group->Groups().size(), 1u);
  EXPECT_EQ(group->Groups()[0].graphic->GetMesh().VertexCount(), 4);

  engine::LogCapture log;
  // The refusal is not only logged: the manager also disables itself.
  manager->SetRenderType(EmojiRenderType::RenderBoth);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not support yet"));
  EXPECT_FALSE(manager->IsEnabled());
}

}  // namespace
}  // namespace Glimmet
