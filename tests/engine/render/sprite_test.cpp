/*
 * Checks sprite sheets: JSON entries in a bundle that cut named rectangles out of a texture in the
 * same bundle. Loading a sheet resolves its texture and builds sprites that share it, and
 * AllSprites walks the sheets in order. A malformed sheet loads as null and logs an error naming
 * the entry. Unloading with assets destroys the sprites even while someone still holds one.
 */
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/render_types.h"
#include "support/images.h"

namespace engine {
namespace {

using zr5::test::AsText;
using zr5::test::MakePng;

class SpriteSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRenderTypes(); }
  // Loaded bundles are global as well, so they go first, together with their assets, and the
  // engine is reset after them.
  void TearDown() override {
    Bundle::UnloadAll(true);
    Engine::Reset();
  }
  // Packs a 64 by 32 texture with one sheet, or two if the second text is not empty. The texture
  // size is the limit that the sheets' rectangles are checked against.
  static Handle<Bundle> Load(const std::string& sheet, const std::string& second = "") {
    BundleWriter w("atlas/common.ab");
    w.Add("assets/res/atlas/common.png", AssetType::Texture, MakePng(64, 32, 4));
    w.Add("assets/res/atlas/common.sprites", AssetType::Sprite, std::string_view(sheet));
    if (!second.empty()) w.Add("assets/res/atlas/more.sprites", AssetType::Sprite, std::string_view(second));
    return Bundle::LoadFromMemory(w.Finish());
  }
};

TEST_F(SpriteSheetTest, SpritesShareTheSheetsTextureWithTheirRectanglesPivotsAndBorders) {
  // The name "btn_ok" occurs twice. Both sprites stay in the list, giving 3, but Find returns the
  // first: its width is 32, not 8.
  Handle<Bundle> b = Load(R"({"texture": "assets/res/atlas/common.png", "sprites": [
      {"name": "btn_ok", "rect": [0, 0, 32, 16]},
      {"name": "frame", "rect": [32, 0, 32, 32], "pivot": [0, 1], "border": [4, 4, 4, 4]},
      {"name": "btn_ok", "rect": [0, 16, 8, 8]}]})");
  ASSERT_TRUE(b);
  // The texture and the sheet share the short name "common"; the requested type decides which one
  // is meant.
  auto sheet = b->LoadAsset<SpriteSheet>("common");
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->Sprites().size(), 3u);
  auto ok = sheet->Find("btn_ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->GetRect().width, 32);
  // Without a pivot in the sheet the sprite's centre is used.
  EXPECT_EQ(ok->Pivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(ok->GetTexture(), sheet->GetTexture());
  EXPECT_EQ(sheet->GetTexture(), b->LoadAsset<Texture2D>("assets/res/atlas/common.png"));
  auto frame = sheet->Find("frame");
  EXPECT_EQ(frame->Pivot(), Vector2(0, 1));
  EXPECT_EQ(frame->Border(), Vector4(4, 4, 4, 4));
  EXPECT_EQ(sheet->Find("absent"), nullptr);
}

TEST_F(SpriteSheetTest, AllSpritesOfABundleComeSheetBySheet) {
  // A sheet may name its texture by full path, by file name or by file name without extension;
  // this case uses the last two.
  Handle<Bundle> b = Load(R"({"texture": "common.png", "sprites": [{"name": "a", "rect": [0, 0, 1, 1]}]})",
                          R"({"texture": "common", "sprites": [{"name": "b", "rect": [1, 1, 2, 2]},
                                                               {"name": "c", "rect": [3, 3, 1, 1]}]})");
  std::vector<std::string> names;
  for (const auto& s : SpriteSheet::AllSprites(*b)) names.push_back(s->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SpriteSheetTest, MalformedSheetsAreRefusedWithTheEntryNamed) {
  struct Case {
    std::string sheet;
    std::string error;
  };
  // Each sheet breaks one rule. In the first rectangle case x 60 plus width 8 gives 68, past the
  // texture's 64; the next has a width of zero.
  const std::vector<Case> cases = {
      {"not json", "is not JSON"},
      {R"({"sprites": []})", "needs \"texture\""},
      {R"({"texture": "missing.png", "sprites": []})", "no texture \"missing.png\""},
      {R"({"texture": "common.png", "sprites": [{"name": "x", "rect": [60, 0, 8, 8]}]})", "not inside"},
      {R"({"texture": "common.png", "sprites": [{"name": "x", "rect": [0, 0, 0, 8]}]})", "not inside"},
      {R"({"texture": "common.png", "sprites": [{"name": "x", "rect": [0, 0, 8]}]})", "4 numbers"},
      {R"({"texture": "common.png", "sprites": [{"name": "x", "rect": [0, 0, 8, 8], "size": 1}]})",
       "unknown key \"size\""},
  };
  for (const Case& c : cases) {
    Handle<Bundle> b = Load(c.sheet);
    // Must exist before LoadAsset, because the sheet is only read, and its error logged, at that
    // point.
    LogCapture log;
    EXPECT_EQ(b->LoadAsset<SpriteSheet>("common"), nullptr) << c.sheet;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite \"assets/res/atlas/common.sprites\"")) << c.sheet;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.sheet;
    // Each round packs a bundle of the same name, so this one goes before the next is loaded.
    b->Unload(true);
  }
}

TEST_F(SpriteSheetTest, UnloadingWithAssetsDestroysTheSprites) {
  Handle<Bundle> b = Load(R"({"texture": "common.png", "sprites": [{"name": "a", "rect": [0, 0, 4, 4]}]})");
  // The shared_ptr keeps the memory, so the handle turns false because the sprite was destroyed,
  // not because it was freed.
  std::shared_ptr<Sprite> held = b->LoadAsset<SpriteSheet>("common")->Find("a");
  Handle<Sprite> shown(held.get());
  b->Unload(true);
  EXPECT_FALSE(shown) << "images read none once the sheet is gone";
  EXPECT_EQ(held->GetTexture(), nullptr);
}

}  // namespace
}  // namespace engine
