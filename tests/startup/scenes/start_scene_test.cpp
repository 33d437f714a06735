/*
 * Runs the start scene against different packaged and local files and checks what it logs, copies,
 * sets and waits for before it hands over to the update scene. A test first writes the files it
 * needs, then calls Run(), which loads the scene, steps frames and gathers log lines stamped with
 * scaled time. The lookups over those lines and the process-wide settings are read after that, so
 * files and device facts must be in place before Run().
 */
#include "startup/scenes/start_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/asset/background_loading.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/consoles.h"
#include "engine/platform/device.h"
#include "engine/scene/scenes.h"
#include "engine/tween/tween.h"
#include "fight/role_manager.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "network/account/center_server_manager.h"
#include "startup/game_manager.h"
#include "startup/scenes/scene_test_support.h"
#include "startup/scenes/start_up_scenes.h"
#include "view/screen/quality_manager.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using engine::Engine;
using engine::LogLevel;

// update_mode=1 agrees with the default, so tests that must tell a file's value from the default
// write update_mode=0 instead.
constexpr const char* kPackagedConfig =
    "[appsetting]\nlocalization=Default\nchannel=Tavrin\n[download]\nupdate_mode=1\n";

// One logged line and the scaled time at the end of the frame that logged it.
struct Logged {
  float time;
  LogLevel level;
  std::string message;
};

// `seen` and `logged` carry Run()'s progress through the captured log. gtest builds a new fixture
// object for each test, so both start empty, while the engine's own state has to be cleared by
// TearDown().
class StartSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr5::test::WriteStartUpResources(package);
    package.WriteResource("version.txt", "11");
    RegisterStartUpScenes();
    // The update scene itself is tested on its own; here it only marks the end of the start scene.
    engine::Scenes::Register("UpdateScene", [] { engine::SceneObject::Create("UpdateSceneMarker"); });
  }
  void TearDown() override { Engine::Reset(); }

  void Packaged(const std::string& file, const std::string& text) const {
    package.Folder().Write("package/assets/Android/" + file, text);
  }
  void Local(const std::string& file, const std::string& text) const {
    package.Folder().Write("persistent/zr5/" + file, text);
  }
  std::filesystem::path LocalPath(const std::string& file) const {
    return package.PersistentPath() / "zr5" / file;
  }
  // Binary mode keeps line ends as they are on disk, so the result can be compared byte for byte.
  // A file that cannot be opened gives "", the same as an empty one.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Loads the start scene and steps frames of 50 ms until the update scene is loaded.
  void Run() {
    engine::Scenes::Load("StartScene");
    // A failed ASSERT in a helper leaves just the helper: the calling test goes on, with loadedAt
    // still 0.
    ASSERT_TRUE(zr5::test::StepUntil(
        [&] {
          // The condition is evaluated between frames, and `seen` outlives each evaluation, so a
          // line is copied once and gets the time of the frame that logged it rather than the time
          // of the final frame.
          const auto& entries = capture.Entries();
          for (; seen < entries.size(); ++seen)
            logged.push_back({engine::Time::TimeSinceStart(), entries[seen].level, entries[seen].message});
          return engine::Scenes::ActiveName() == "UpdateScene";
        },
        0.05f));
    loadedAt = engine::Time::TimeSinceStart();
  }
  // The first logged line that contains `text`; fails the test when there is none.
  const Logged& Find(const std::string& text) const {
    for (const Logged& entry : logged)
      if (entry.message.find(text) != std::string::npos) return entry;
    ADD_FAILURE() << "not logged: " << text;
    // ADD_FAILURE does not stop the test, so callers still need an entry to read. It is static
    // because they receive a reference, and its time of -1 lies before any real frame.
    static const Logged none{-1, LogLevel::Log, ""};
    return none;
  }
  // The first line that contains `text` (that starts with it, for a text that begins with "^").
  std::size_t IndexOf(const std::string& text) const {
    // The prefix form is needed where one line's text ends in another's: "Resolution:" also occurs
    // inside "Default Resolution:", so a plain search could stop at the earlier line.
    const bool prefix = text.starts_with("^");
    const std::string wanted = prefix ? text.substr(1) : text;
    for (std::size_t i = 0; i < logged.size(); ++i)
      if (prefix ? logged[i].message.starts_with(wanted)
                 : logged[i].message.find(wanted) != std::string::npos)
        return i;
    // The returned index is one past the last line. In the order check it is not less than any
    // found index, so a missing step also fails against the step after it.
    ADD_FAILURE() << "not logged: " << text;
    return logged.size();
  }
  bool WasLogged(const std::string& text) const {
    for (const Logged& entry : logged)
      if (entry.message.find(text) != std::string::npos) return true;
    return false;
  }

  zr5::test::TempPackage package;
  engine::LogCapture capture;
  std::size_t seen = 0;
  std::vector<Logged> logged;
  float loadedAt = 0;
};

TEST_F(StartSceneTest, FirstRunInOrderWithItsWaits) {
  Packaged("config.txt", kPackagedConfig);
  Packaged("version.txt", "104\n");
  // Proves that this is a first run, so a data folder found later was made by the start scene.
  ASSERT_FALSE(std::filesystem::exists(package.PersistentPath() / "zr5"));
  // Switched on beforehand so that the check for a disabled console below shows a change made by
  // the scene.
  engine::LogConsole::SetEnabled(true);
  Run();

  // The steps, in order.
  const std::vector<std::size_t> order = {IndexOf("******"),
                                          IndexOf("config path: jar:file://"),
                                          IndexOf("Resources 包版本号: 11"),
                                          IndexOf("Default Resolution:"),
                                          IndexOf("^Resolution: 1920 x 1080"),
                                          IndexOf("assets/Android/version.txt"),
                                          IndexOf("package version: 104")};
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "step " << i;
  // The fixed waits: 0.5 s before the preload, 0.1 s after the resolution, 0.5 s before the update scene.
  EXPECT_GE(Find("config path:").time, 0.5f);
  // With frames of 0.05 s the 0.1 s wait spans two frames and the 0.5 s waits ten. The 1e-4 allows
  // for float error when two accumulated times are subtracted.
  EXPECT_GE(Find("package version:").time - Find("Set Screen:").time, 0.1f - 1e-4f);
  EXPECT_GE(loadedAt - Find("package version:").time, 0.5f - 1e-4f);
  EXPECT_FALSE(WasLogged("update_mode")) << "the configuration text is never logged";

  // The data folder was made and holds the packaged configuration.
  EXPECT_EQ(Read(LocalPath("config.txt")), kPackagedConfig);
  // With no local version file, the packaged "104\n" supplies both numbers; the trailing newline
  // is accepted. The 11 checked next comes from the built-in version.txt resource, a separate
  // source.
  EXPECT_EQ(GameManager::packVersion, 104);
  EXPECT_EQ(GameManager::localVersion, 104);
  EXPECT_EQ(CenterServerManager::Instance()->PackVersion, 11);
  EXPECT_TRUE(AppConst::UpdateMode);
  EXPECT_EQ(User_Config::quality, 2);
  EXPECT_EQ(User_Config::channel, "Tavrin");
  EXPECT_EQ(QualityManager::currentQuality(), 2);
  EXPECT_TRUE(RoleManager::GetInstance()->audioListener);
  EXPECT_NE(engine::SceneObject::Find("UpdateSceneMarker"), nullptr);
  EXPECT_EQ(engine::SceneObject::Find("StartScene"), nullptr) << "the start scene is replaced";
  ASSERT_NE(ScreenResolution::Instance(), nullptr);
  EXPECT_EQ(ScreenResolution::Instance()->scaleWidth, 1920) << "kept across the load";
  EXPECT_TRUE(zr5::test::Boxes().empty());
  // The other settings: the in-game log console off, linear tweens, background loads at high priority on
  // a device with 3D textures.
  EXPECT_FALSE(engine::LogConsole::Enabled());
  EXPECT_EQ(engine::Tweens::defaultEase, engine::Ease::Linear);
  EXPECT_EQ(engine::BackgroundLoading::Priority(), engine::ThreadPriority::High);
}

TEST_F(StartSceneTest, WithoutThreeDimensionalTexturesTheLoadingPriorityStays) {
  Packaged("config.txt", kPackagedConfig);
  // Changed before Run() because the scene chooses the loading priority while it runs. The
  // first-run test expects High; here it remains Normal.
  engine::Device::Facts().supports3DTextures = false;
  Run();
  EXPECT_EQ(engine::BackgroundLoading::Priority(), engine::ThreadPriority::Normal);
}

TEST_F(StartSceneTest, EmptyDataFolderConfigIsUsedAndThePackageIsNotRead) {
  // Existing but empty differs from missing: the empty file is kept. Had the packaged copy been
  // used, its update_mode=0 would have turned UpdateMode off.
  Local("config.txt", "");
  Packaged("config.txt", "[download]\nupdate_mode=0\n");
  Run();
  EXPECT_FALSE(WasLogged("config path:"));
  EXPECT_EQ(Read(LocalPath("config.txt")), "");
  EXPECT_TRUE(AppConst::UpdateMode) << "the default update switch";
  EXPECT_TRUE(zr5::test::Boxes().empty());
}

TEST_F(StartSceneTest, UnparseableDataFolderConfigGivesWayToThePackagedCopy) {
  // The repeated update_mode key is what makes this text unparseable. The packaged copy then
  // overwrites it, as the 0 read back from the data folder shows.
  Local("config.txt", "[download]\nupdate_mode=1\nupdate_mode=1\n");
  Packaged("config.txt", "[download]\nupdate_mode=0\n");
  Run();
  EXPECT_EQ(Find("cannot be read").level, LogLevel::Error);
  EXPECT_TRUE(WasLogged("config path:"));
  EXPECT_EQ(Read(LocalPath("config.txt")), "[download]\nupdate_mode=0\n");
  EXPECT_FALSE(AppConst::UpdateMode) << "update_mode 0 switches the update off";
  EXPECT_TRUE(zr5::test::Boxes().empty());
}

TEST_F(StartSceneTest, NoConfigurationShowsTheFixedBoxAndGoesOnWithDefaults) {
  Run();
  EXPECT_EQ(Find("config.txt").level, LogLevel::Error);
  // The box does not hold up the scene change, so it is still there to be inspected and pressed
  // after Run() has returned.
  auto boxes = zr5::test::Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message->text, StartScene::MissingConfigText);
  EXPECT_FALSE(std::filesystem::exists(LocalPath("config.txt"))) << "the next start tries the package again";
  EXPECT_TRUE(AppConst::UpdateMode);
  EXPECT_NE(engine::SceneObject::Find("UpdateSceneMarker"), nullptr) << "start-up goes on behind the box";
  EXPECT_FALSE(Engine::Get().QuitRequested());
  boxes[0]->RightButton->Press();
  EXPECT_TRUE(Engine::Get().QuitRequested());
}

TEST_F(StartSceneTest, UnparseablePackagedConfigCountsAsMissingAndIsNotCopied) {
  // "high" is not accepted as a quality, which spoils the whole file: the result is the same box
  // as for no file, and nothing is written to the data folder.
  Packaged("config.txt", "[gameSetting]\nquality=high\n");
  Run();
  ASSERT_EQ(zr5::test::Boxes().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(LocalPath("config.txt")));
}

TEST_F(StartSceneTest, LocalVersionWinsAndBadVersionTextsAreLoggedNotFatal) {
  Packaged("config.txt", kPackagedConfig);
  // Three sources, three outcomes: "one hundred" makes packVersion 0, " 120\n" is read as 120
  // despite its white space and becomes localVersion, and the built-in "v11" makes PackVersion 0.
  Packaged("version.txt", "one hundred");
  Local("version.txt", " 120\n");
  package.WriteResource("version.txt", "v11");
  Run();
  EXPECT_TRUE(WasLogged("The packaged version.txt is not a decimal integer"));
  EXPECT_TRUE(WasLogged("The built-in package version is not a decimal integer"));
  EXPECT_EQ(GameManager::packVersion, 0);
  EXPECT_EQ(GameManager::localVersion, 120);
  EXPECT_EQ(CenterServerManager::Instance()->PackVersion, 0);
}

TEST_F(StartSceneTest, MissingPackagedVersionCountsAsZero) {
  Packaged("config.txt", kPackagedConfig);
  Run();
  // A missing packaged version is an ordinary case, logged at Log level, whereas a missing
  // config.txt is logged as an Error.
  EXPECT_EQ(Find("version.txt").level, LogLevel::Log);
  EXPECT_TRUE(WasLogged("package version: 0"));
  EXPECT_EQ(GameManager::packVersion, 0);
  EXPECT_EQ(GameManager::localVersion, 0);
}

}  // namespace
}  // namespace Brimwick
