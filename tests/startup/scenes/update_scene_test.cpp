/*
 * Checks what the update and pre-login scenes build from a channel's canvas template and from the
 * pictures that the external texture reader loads. The reader is a shared instance: a test can let
 * it finish before the scene loads, so the picture is there at once, or leave the scene to wait
 * for a fetch. Loading another scene destroys the one before it together with its background
 * texture. A template without a logo, or no template at all, leaves the matching handles empty
 * while the scene goes on.
 */
#include "startup/scenes/update_scene.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/config/user_config.h"
#include "startup/scenes/external_texture_reader.h"
#include "startup/scenes/scene_test_support.h"
#include "startup/scenes/start_up_controller.h"
#include "startup/scenes/start_up_scenes.h"
#include "support/images.h"
#include "ui/dialogs/progress_bar.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using engine::Engine;
using engine::Scenes;
using zr5::test::AsText;
using zr5::test::MakePng;
using zr5::test::StepFrames;
using zr5::test::StepUntil;

class UpdateSceneTest : public ::testing::Test {
 protected:
  // The resources and the channel come before the registration, and a test may still change the
  // channel up to its Load call, because the canvas is looked up when the scene is built.
  void SetUp() override {
    zr5::test::WriteStartUpResources(package);
    User_Config::channel = "Tavrin";
    // An SDK build whose SDK never reports ready: the controller waits and the facade stays out.
    User_Config::internal_sdk = 1;
    RegisterStartUpScenes();
  }
  void TearDown() override {
    Engine::Reset();
    engine::AndroidDouble::Reset();
  }
  void Picture(const std::string& relative, int w, int h) const {
    package.Folder().Write(relative, AsText(MakePng(w, h)));
  }
  // Both steps have zero length, so the scene gets two frames to build itself without any game
  // time passing.
  void Load(std::string_view scene) {
    Scenes::Load(scene);
    Engine::Get().Step(0.0f);
    Engine::Get().Step(0.0f);
  }

  zr5::test::TempPackage package;
};

TEST_F(UpdateSceneTest, BuildsTheCanvasRegistersTheBarAndAddsTheController) {
  // The two pictures have different sizes, so the logo's 30 by 20 cannot be confused with the
  // background's 8 by 4.
  Picture("persistent/zr5/loading/bg.png", 8, 4);
  Picture("persistent/zr5/loading/logo.png", 30, 20);
  ExternalTextureReader* reader = ExternalTextureReader::GetInstance();
  ASSERT_TRUE(StepUntil([&] { return reader->logoSprite() != nullptr; }));
  // Clear leaves the loaded sprite and background readable, which the comparisons with the reader
  // further down rely on.
  reader->Clear();  // the polls' further fetches would replace the sprite

  Load("UpdateScene");
  UpdateScene* scene = UpdateScene::Instance();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->can);
  EXPECT_EQ(scene->can->Name(), "UpdateCanvas(Clone)");
  EXPECT_EQ(scene->can->GetComponent<engine::Canvas>()->worldCamera.Get(), scene->camera.Get());
  ASSERT_TRUE(scene->bgFarImg);
  EXPECT_EQ(scene->bgFarImg->texture.Get(), reader->bgTexture().get());
  // The template has no middle or near layer, so these handles stay empty and only the far image
  // is filled.
  EXPECT_FALSE(scene->bgMidImg);
  EXPECT_FALSE(scene->bgNearImg);
  ASSERT_TRUE(scene->logImg);
  EXPECT_EQ(scene->logImg->sprite.Get(), reader->logoSprite().get());
  EXPECT_TRUE(scene->logImg->GetSceneObject()->ActiveInHierarchy());
  auto* logoRect = dynamic_cast<engine::RectTransform*>(scene->logImg->GetTransform());
  // The logo's rectangle takes the size of the picture itself, here 30 by 20.
  EXPECT_EQ(logoRect->sizeDelta, engine::Vector2(30, 20));

  EXPECT_EQ(Quillmore::ProgressBarManager::Instance().curProgressBar(), Quillmore::ProgressBar::barScript());
  ASSERT_TRUE(scene->controller);
  EXPECT_EQ(StartUpController::Instance(), scene->controller.Get());
  EXPECT_TRUE(scene->controller->startUpEvent);
  EXPECT_NE(Quillmore::ProgressBar::barScript()->progressGo(), nullptr) << "the controller showed the bar";

  int taps = 0;
  scene->controller->clickEvent.Add([&] { ++taps; });
  scene->OnBackgroundClicked();
  scene->OnBackgroundClicked();
  // Two background clicks reach the listener once, so a repeated tap cannot trigger the waiting
  // step twice.
  EXPECT_EQ(taps, 1);
  scene->HideLogo();
  EXPECT_FALSE(scene->logImg->GetSceneObject()->ActiveSelf());
}

TEST_F(UpdateSceneTest, LeavingTheUpdateSceneDestroysTheBackgroundAndPreLoginWaitsForItAgain) {
  // Only the package has the background, so every load is an asynchronous fetch.
  Picture("package/assets/Android/loading/bg.png", 6, 6);
  ExternalTextureReader* reader = ExternalTextureReader::GetInstance();
  ASSERT_TRUE(StepUntil([&] { return reader->bgTexture() != nullptr; }));
  reader->Clear();
  // The shared pointer keeps the C++ object in memory after the engine destroys the texture, so
  // IsAlive can still be asked once the scene is gone.
  std::shared_ptr<engine::Texture2D> first = reader->bgTexture();

  Load("UpdateScene");
  engine::Handle<engine::RawImage> updateImage = UpdateScene::Instance()->bgFarImg;
  EXPECT_EQ(updateImage->texture.Get(), first.get());

  Load("PreLoginScene");
  EXPECT_EQ(UpdateScene::Instance(), nullptr) << "a destroyed update scene reads as none";
  EXPECT_FALSE(first->IsAlive());
  PreLoginScene* preLogin = PreLoginScene::Instance();
  ASSERT_NE(preLogin, nullptr);
  ASSERT_TRUE(preLogin->bgFarImg);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(preLogin->bgFarImg->texture); }));
  // Comparing addresses is sound here: the old object is still held by first, so a new texture
  // cannot be given the same address.
  EXPECT_NE(preLogin->bgFarImg->texture.Get(), first.get());
  EXPECT_EQ(preLogin->bgFarImg->texture->Width(), 6);
  EXPECT_NE(Quillmore::ProgressBar::barScript()->progressGo(), nullptr);

  // A handle, unlike the shared pointer above, does not keep its target; it turns false when the
  // texture is destroyed.
  engine::Handle<engine::Texture> shown = preLogin->bgFarImg->texture;
  // This scene builds nothing, so whatever disappears after loading it does so because the
  // pre-login scene was left.
  Scenes::Register("Elsewhere", [] {});
  Load("Elsewhere");
  EXPECT_EQ(PreLoginScene::Instance(), nullptr);
  EXPECT_FALSE(shown);
}

TEST_F(UpdateSceneTest, CanvasWithoutLogoShowsNone) {
  package.WriteResource("Other/loading/Plain/UpdateCanvas.json", R"({
    "components": [ { "type": "Engine.UI.Canvas" } ],
    "children": [ { "name": "RawImage", "components": [ { "type": "Engine.UI.RawImage" } ] } ]})");
  package.WriteResource("Other/loading/Plain/ProgressBar.json",
                        zr5::test::ReadTestData("ui/loading/ProgressBar.json"));
  // The channel names the folder under Other/loading, so this picks the template written above,
  // whose single RawImage becomes the far background.
  User_Config::channel = "Plain";
  Load("UpdateScene");
  UpdateScene* scene = UpdateScene::Instance();
  ASSERT_TRUE(scene->bgFarImg);
  EXPECT_FALSE(scene->logImg);
  scene->HideLogo();  // nothing to hide
}

TEST_F(UpdateSceneTest, MissingCanvasTemplateIsLoggedAndTheSceneStillRuns) {
  // No folder exists for this channel, so the lookup fails, the canvas handle stays empty and the
  // controller is added all the same.
  User_Config::channel = "Nowhere";
  engine::LogCapture log;
  Load("UpdateScene");
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "Cant find resource: Other/loading/Nowhere/UpdateCanvas"));
  ASSERT_NE(UpdateScene::Instance(), nullptr);
  EXPECT_FALSE(UpdateScene::Instance()->can);
  EXPECT_TRUE(UpdateScene::Instance()->controller);
}

// The components are run by hand on plain objects, without a scene load, and the host must still
// be alive after two frames.
TEST_F(UpdateSceneTest, AutoUpdateAndMainScenesDoNothingVisible) {
  engine::SceneObject* sr = engine::SceneObject::Create("Resolution");
  sr->AddComponent<ScreenResolution>();
  engine::SceneObject* host = engine::SceneObject::Create("Auto");
  host->AddComponent<AutoUpdateScene>()->AutoJump();
  host->AddComponent<MainScene>();
  StepFrames(2, 0.1f);
  EXPECT_TRUE(host->IsAlive());
}

}  // namespace
}  // namespace Brimwick
