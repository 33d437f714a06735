#include "startup/scenes/pre_loading_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "foundation/config/user_config.h"
#include "network/network_manager.h"
#include "resources/asset_bundle_manager.h"
#include "startup/scenes/start_up_scenes.h"
#include "startup/stage_fixture.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/panels/panel_manager.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/ui/loading/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Path C of the stages through the application's transit scene, with the channel's loading bar and a
// panel manager whose topmost panel sits at 30.
class PreLoadingSceneTest : public zr5::test::StageFixture {
 protected:
  void SetUp() override {
    StageFixture::SetUp();
    Config::User_Config::channel = "Tavrin";
    package.WriteResource("Other/loading/Tavrin/ProgressBar.json", Fixture("ProgressBar.json"));
    package.WriteResource("Other/loading/Ui_loading.json", Fixture("Ui_loading.json"));
    bar = static_cast<Quillmore::ProgressBar*>(Quillmore::ProgressBar::CreateProgressObject());
    Quillmore::ProgressBarManager::AddProgressBar(bar);
    PanelManager* panels = PanelManager::Instance();
    panels->_curDepth = 2;
    hud->Name = "HudPanel";
    hud->activeSelf = true;
    panels->mainUiList.push_back(hud);
    RegisterStartUpScenes();
  }
  void TearDown() override {
    PreLoadingScene::inPreloading = false;
    PreLoadingScene::prealoadingTips.clear();
    Config::User_Config::show18Img = false;
    NetworkManager::isKickOut = false;
    StageFixture::TearDown();
  }

  Quillmore::ProgressBar* bar = nullptr;
  // A main UI panel, which the transit scene hides.
  std::shared_ptr<PanelData> hud = std::make_shared<PanelData>();
};

TEST_F(PreLoadingSceneTest, ThePreloadingPathRunsThroughTheTransitScene) {
  stages->LoadScene(Stage("A", "Town"));
  ASSERT_TRUE(StepUntilLogged("A:show"));
  Quillmore::AssetBundleManager::Instance()->delayClearTime = 5;
  NetworkManager::isKickOut = true;
  lua->DoString(R"(
    PreLoadingScene.inPreloading = true
    PreLoadingScene.prealoadingTips = "Loading the field"
    B = Stage("B", "Field", "PreLoadingScene")
    LuaHelper.GetSceneManager():LoadSceneViaPreloading(B)
  )");
  // The old stage is left before the old scene is.
  EXPECT_EQ(Log().substr(Log().rfind("A:exit")),
            "A:exit@" + std::to_string(engine::Time::FrameCount()) + ":Town");
  EXPECT_EQ(stages->NextSceneName(), "Field");
  ASSERT_NE(stages->stageLoader(), nullptr);

  Step();
  ASSERT_EQ(engine::Scenes::ActiveName(), "PreLoadingScene");
  engine::SceneObject* root = engine::SceneObject::Find("PreLoading");
  ASSERT_NE(root, nullptr);
  auto* scene = root->GetComponent<PreLoadingScene>();
  // Drawn 1000 above the topmost panel, the bar 100 above that; the main UI hidden; the 18+ logo hidden.
  EXPECT_EQ(scene->canvas->sortingOrder, 1030);
  ASSERT_NE(bar->progressGo(), nullptr);
  EXPECT_EQ(bar->progressGo()->GetComponent<engine::Canvas>()->sortingOrder, 1130);
  EXPECT_EQ(bar->message->text, "Loading the field");
  EXPECT_FALSE(hud->activeSelf);
  EXPECT_FALSE(scene->logo18Image->ActiveSelf());
  EXPECT_EQ(scene->canvas->GetTransform()->LocalScale(), engine::Vector3(1, 1, 1));
  EXPECT_EQ(scene->stagerLoader(), stages->stageLoader());

  // "onEnter" comes inside the transit scene with the transition and the loader; the bar follows the
  // smoothed progress; "onShow" comes once the target is active.
  std::vector<float> progress;
  for (int i = 0; i < 120 && Log().find("B:show") == std::string::npos; ++i) {
    Step();
    progress.push_back(bar->progress);
  }
  // The scene of a log line: what follows its second ":".
  auto sceneOf = [](const std::string& log, const std::string& line) {
    const std::size_t at = log.find(line);
    if (at == std::string::npos) return std::string("(none)");
    const std::size_t colon = log.find(':', at + line.size());
    return log.substr(colon + 1, log.find(' ', colon) - colon - 1);
  };
  const std::string log = Log();
  EXPECT_EQ(sceneOf(log, "B:enter"), "PreLoadingScene") << log;
  EXPECT_EQ(sceneOf(log, "B:show"), "Field") << log;
  EXPECT_EQ(Eval<PreLoadingScene*>(*lua, "B.a"), scene);
  EXPECT_TRUE(Eval<bool>(*lua, "B.b ~= nil"));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
  EXPECT_EQ(stages->stageLoader(), nullptr) << "completed";
  EXPECT_FALSE(NetworkManager::isKickOut);
  EXPECT_GT(Quillmore::AssetBundleManager::Instance()->delayClearTime, 590.0f)
      << "the bundle cache was cleared";

  // The transit object outlived the activation; the scripts remove it with what they handed over.
  ASSERT_EQ(engine::SceneObject::Find("PreLoading"), root);
  engine::Handle<engine::SceneObject> panel = engine::SceneObject::Create("LoadingPanel");
  PreLoadingScene::loadingPanel = panel;
  lua->DoString("PreLoadingScene.DestroySelf()");
  EXPECT_EQ(engine::SceneObject::Find("PreLoading"), nullptr);
  EXPECT_FALSE(panel);
  EXPECT_FALSE(PreLoadingScene::inPreloading);
  EXPECT_TRUE(PreLoadingScene::prealoadingTips.empty());
  EXPECT_EQ(bar->progressGo(), nullptr) << "the bar is hidden with the scene";
}

TEST_F(PreLoadingSceneTest, TheLogoFollowsTheConfiguration) {
  Config::User_Config::show18Img = true;
  engine::Scenes::Load(std::string(StartUpScenes::PreLoading));
  Step();
  auto* scene = engine::SceneObject::Find("PreLoading")->GetComponent<PreLoadingScene>();
  EXPECT_TRUE(scene->logo18Image->ActiveSelf());
  // Without a stage loader the loading ends logged, and the scripts may still set the callbacks.
  lua->DoString(R"(
    function take(s) s.processAction = function(v) taken = v end  s.ProcessAction = s.processAction end
  )");
  lua->GetFunction("take").Call(scene);
  scene->ProcessAction(0.25f);
  EXPECT_DOUBLE_EQ(Eval<double>(*lua, "taken"), 0.25);
  // The scene's fields and the statics as scripts see them.
  PreLoadingScene::loadingPanel = engine::SceneObject::Create("Panel");
  lua->DoString(R"(
    function fields(s)
      return s.loadingCanvas.name .. " " .. s.canvas.sortingOrder .. " " .. s.backImage.name .. " " ..
             s.logo18Image.name .. " " .. PreLoadingScene.loadingPanel.name .. " " ..
             tostring(PreLoadingScene.inPreloading)
    end
  )");
  EXPECT_EQ(lua->GetFunction("fields").Call<std::string>(scene),
            "LoadingCanvas 1030 BackImage Logo18 Panel false");
}

}  // namespace
}  // namespace Brimwick
