/*
 * Checks which place the start-up background, logo and loading pictures are read from, and what
 * happens when one is absent, undecodable or destroyed. Background files in the data folder load
 * within the call, while packaged pictures need a fetch, so their first request gives null and the
 * tests step frames until a later one succeeds. Pictures get different sizes, so a width tells
 * which file was used.
 */
#include "startup/scenes/external_texture_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "startup/scenes/scene_test_support.h"
#include "support/images.h"

namespace Brimwick {
namespace {

using engine::Engine;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::AsText;
using zr5::test::MakePng;
using zr5::test::StepUntil;

class ExternalTextureReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Config::User_Config::channel = "Tavrin"; }
  // Runs even when an ASSERT ends a test early, so the bundle mode that one test switches off
  // cannot leak into the next.
  void TearDown() override {
    AppConst::AssetBundleMode = true;
    Engine::Reset();
  }
  // A picture of that size in the data folder ("data/...") or the package ("package/...").
  void Picture(const std::string& where, int w, int h) const {
    // Only the text after the first slash is kept: "data/loading/bg.png" is written to
    // "persistent/zr5/loading/bg.png". A prefix other than "data/" ends up in the package folder.
    const std::string prefix = where.starts_with("data/") ? "persistent/zr5/" : "package/assets/Android/";
    package.Folder().Write(prefix + where.substr(where.find('/') + 1), AsText(MakePng(w, h)));
  }

  // Declared before `reader`, since members are initialised in this order and the package must be
  // set up before the reader is obtained.
  zr5::test::TempPackage package;
  ExternalTextureReader& reader = *ExternalTextureReader::GetInstance();
};

TEST_F(ExternalTextureReaderTest, DataFolderBackgroundLoadsAtOnceAndIsKept) {
  Picture("data/loading/bg.png", 8, 4);
  std::shared_ptr<engine::Texture2D> bg = reader.bgTexture();
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Width(), 8);
  EXPECT_EQ(bg->Height(), 4);
  EXPECT_FALSE(bg->IsReadable());
  // The same pointer again means the picture was kept, not decoded a second time.
  EXPECT_EQ(reader.bgTexture(), bg);
}

TEST_F(ExternalTextureReaderTest, PackagedBackgroundIsFetchedAndReloadedOnceDestroyed) {
  Picture("package/loading/bg.png", 6, 6);
  EXPECT_EQ(reader.bgTexture(), nullptr) << "the first request starts the fetch";
  // Every request that finds no picture starts another fetch; the first that ends fills it.
  ASSERT_TRUE(StepUntil([&] { return reader.bgTexture() != nullptr; }));
  // Holding this pointer keeps the C++ object around after its destruction in the engine. IsAlive
  // can then still be asked, and the reloaded texture cannot reuse the address, which makes the
  // final comparison meaningful.
  std::shared_ptr<engine::Texture2D> first = reader.bgTexture();
  EXPECT_EQ(first->Width(), 6);

  // A screen destroys the picture it showed: handles read as none and the next request loads it again.
  engine::Handle<engine::Texture> shown(first.get());
  ExternalTextureReader::DestroyPicture(shown);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(first->IsAlive());
  EXPECT_EQ(reader.bgTexture(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return reader.bgTexture() != nullptr; }));
  EXPECT_NE(reader.bgTexture(), first);
}

TEST_F(ExternalTextureReaderTest, MissingPackagedBackgroundIsLoggedAndStaysNone) {
  LogCapture log;
  EXPECT_EQ(reader.bgTexture(), nullptr);
  zr5::test::StepFrames(20, 0.0f);
  // The fetch ends at no fixed frame, so the test waits for the error itself instead of relying on
  // the twenty frames above.
  ASSERT_TRUE(StepUntil([&] { return log.Count(LogLevel::Error) > 0; }));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bg.png"));
}

TEST_F(ExternalTextureReaderTest, OutsideBundleModeTheChannelFolderIsRead) {
  AppConst::AssetBundleMode = false;
  package.Folder().Write("package/Res/ChannelConfig/loading/Tavrin/bg.png", AsText(MakePng(3, 2)));
  Picture("data/loading/bg.png", 8, 4);  // not looked at
  // No frame is stepped before this, so the channel folder is read within the call, as the data
  // folder is.
  ASSERT_TRUE(reader.bgTexture());
  EXPECT_EQ(reader.bgTexture()->Width(), 3);
}

TEST_F(ExternalTextureReaderTest, LogoComesFromTheDataFolderElseThePackage) {
  Picture("package/loading/logo.png", 10, 5);
  EXPECT_EQ(reader.logoSprite(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return reader.logoSprite() != nullptr; }));
  std::shared_ptr<engine::Sprite> sprite = reader.logoSprite();
  EXPECT_EQ(sprite->GetRect().width, 10);
  EXPECT_EQ(sprite->GetRect().height, 5);
  EXPECT_EQ(sprite->Pivot(), engine::Vector2(0.5f, 0.5f));

  // Polling started one fetch per frame; Clear stops those still running.
  reader.Clear();
  // The packaged logo, 10 wide, is still there, so the width of 4 at the end shows that the data
  // folder goes first.
  Picture("data/loading/logo.png", 4, 4);
  reader.LoadLogoImage();
  EXPECT_EQ(reader.logoSprite(), nullptr) << "the old sprite goes first";
  ASSERT_TRUE(StepUntil([&] { return reader.logoSprite() != nullptr; }));
  EXPECT_EQ(reader.logoSprite()->GetRect().width, 4);
}

TEST_F(ExternalTextureReaderTest, LoadingPicturesPickOnlyBetweenTheLoadingFiles) {
  // "loading" may stand anywhere in the file name, as these two show. bg.png lies in the same
  // folder but lacks it in its name, and the text file has it but is no picture.
  Picture("data/loading/loading_1.png", 2, 2);
  Picture("data/loading/my_loading.png", 3, 3);
  Picture("data/loading/bg.png", 5, 5);
  package.Folder().Write("persistent/zr5/loading/loading_notes.txt", "not a picture");
  engine::SceneObject* host = engine::SceneObject::Create("Back");
  auto* image = host->AddComponent<engine::RawImage>();
  std::set<int> widths;
  // With even picks between two files, 40 rounds miss one of them about once in 550 billion runs,
  // so both widths can be expected. A 5 in the set would mean that bg.png was picked.
  for (int i = 0; i < 40; ++i) {
    reader.LoadLoadingTexture(image);
    ASSERT_TRUE(image->texture);
    widths.insert(image->texture->Width());
  }
  EXPECT_EQ(widths, (std::set<int>{2, 3}));
  EXPECT_EQ(reader.LoadingTextures().size(), 2u);
  // The list is built once: a picture added later is not among them.
  Picture("data/loading/loading_new.png", 7, 7);
  for (int i = 0; i < 20; ++i) reader.LoadLoadingTexture(image);
  EXPECT_EQ(reader.LoadingTextures().size(), 2u);
}

TEST_F(ExternalTextureReaderTest, NoLoadingPictureLeavesTheImageUnchanged) {
  engine::SceneObject* host = engine::SceneObject::Create("Back");
  auto* image = host->AddComponent<engine::RawImage>();
  // The local pointer owns the texture; the image is given only a raw pointer to it.
  auto before = std::make_shared<engine::Texture2D>(2, 2);
  image->texture = before.get();
  LogCapture log;
  reader.LoadLoadingTexture(image);  // no loading folder at all
  Picture("data/loading/bg.png", 5, 5);
  reader.LoadLoadingTexture(image);  // a folder without loading pictures
  // One exception is logged for each of the two calls, and neither reaches the caller. The count
  // is taken before the null image is passed, which is logged as an error instead.
  EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
  EXPECT_EQ(image->texture.Get(), before.get());
  reader.LoadLoadingTexture(nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "image is null!"));
}

TEST_F(ExternalTextureReaderTest, UnreadablePictureFileGivesNone) {
  package.Folder().Write("persistent/zr5/loading/bg.png", "not a png");
  LogCapture log;
  // Called with a full path, so neither the folder choice nor a kept picture plays a part.
  // Undecodable content and an absent file both give null.
  EXPECT_EQ(ExternalTextureReader::LoadBackgroundTexture(
                (package.PersistentPath() / "zr5/loading/bg.png").string()),
            nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a picture"));
  EXPECT_EQ(ExternalTextureReader::LoadBackgroundTexture("/no/such/file.png"), nullptr);
}

}  // namespace
}  // namespace Brimwick
