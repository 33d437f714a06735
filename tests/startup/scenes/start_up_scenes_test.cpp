/*
 * Walks start-up from the start scene to the update scene and on to the pre-login scene, stepping
 * the engine by hand over a temporary package. The package files are written before the start
 * scene loads, because that scene reads them, and the scenes are registered before they are loaded
 * by name. By the time the update scene is active the controller exists and the progress bar is
 * shown; loading the pre-login scene ends the controller.
 */
#include "startup/scenes/start_up_scenes.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/android_double.h"
#include "engine/render/camera.h"
#include "engine/scene/scenes.h"
#include "startup/scenes/scene_test_support.h"
#include "startup/scenes/start_up_controller.h"
#include "startup/scenes/update_scene.h"
#include "support/images.h"
#include "ui/dialogs/progress_bar.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {
namespace {

using engine::Engine;

class StartUpScenesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Engine::Reset();
    engine::AndroidDouble::Reset();
  }
  zr5::test::TempPackage package;
};

TEST_F(StartUpScenesTest, StartSceneLeadsToTheUpdateSceneAndItsController) {
  zr5::test::WriteStartUpResources(package);
  package.WriteResource("version.txt", "11");
  // An SDK build whose SDK is not ready yet: start-up stops at the controller's wait.
  package.Folder().Write("package/assets/Android/config.txt",
                         "[appsetting]\ninternal_sdk=1\nlocalization=Default\nchannel=Tavrin\n");
  package.Folder().Write("package/assets/Android/version.txt", "104");
  package.Folder().Write("package/assets/Android/loading/bg.png",
                         zr5::test::AsText(zr5::test::MakePng(4, 4)));
  RegisterStartUpScenes();
  ASSERT_TRUE(engine::Scenes::Load(StartUpScenes::Start));
  // One step of zero length is enough for the start scene to set up its camera and resolution
  // object.
  Engine::Get().Step(0.0f);
  ASSERT_NE(engine::Camera::Main(), nullptr);
  ASSERT_NE(ScreenResolution::Instance(), nullptr);

  // The start scene reads the packaged files on the HTTP thread while its waits take scaled time.
  ASSERT_TRUE(zr5::test::StepSettledUntil([] { return StartUpController::Instance() != nullptr; }, 0.05f));
  EXPECT_EQ(engine::Scenes::ActiveName(), "UpdateScene");
  UpdateScene* scene = UpdateScene::Instance();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->camera);
  EXPECT_TRUE(scene->can);
  // The background comes from a fetch rather than from elapsed time, so steps of 0.0f are enough
  // to see it arrive.
  ASSERT_TRUE(zr5::test::StepSettledUntil([&] { return static_cast<bool>(scene->bgFarImg->texture); }, 0.0f));
  EXPECT_NE(Quillmore::ProgressBar::barScript()->progressGo(), nullptr);
  EXPECT_NE(engine::SceneObject::Find("(sdk_callback)"), nullptr);

  ASSERT_TRUE(engine::Scenes::Load(StartUpScenes::PreLogin));
  Engine::Get().Step(0.0f);
  EXPECT_NE(PreLoginScene::Instance(), nullptr);
  EXPECT_EQ(StartUpController::Instance(), nullptr) << "the controller ends with the update scene";
}

}  // namespace
}  // namespace Brimwick
