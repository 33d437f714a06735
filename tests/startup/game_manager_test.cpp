// GCC 12 warns of std::regex's own state (std::function) as maybe uninitialised once the code is
// instrumented for the sanitizers at -O1 (a false positive inside libstdc++); it must be off before the
// first standard header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "startup/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "network/network_manager.h"
#include "network/platform/sdk_interface.h"
#include "resources/update/custom_prefs.h"
#include "resources/update/update_assets_online_ctrl.h"
#include "resources/update/update_test_support.h"
#include "resources/update/zstd_test_support.h"
#include "startup/scenes/start_up_controller.h"
#include "startup/startup_package.h"
#include "support/lua_eval.h"
#include "tools/pack/pack.h"
#include "ui/text/localization_manager.h"

namespace Brimwick {
namespace {

namespace fs = std::filesystem;
using zr5::test::BoxTexts;
using zr5::test::Md5;
using zr5::test::StepUntil;

const char* const kSequence = "Main Logic/Network Common/define Logic/Game Network.Start Game.OnInitOK";

// The whole start-up from the update scene's controller on: a content server that also serves the server
// list, a package with the scripts in a first-run archive, and the data folder as a test leaves it.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConst::LuaBundleMode = true;
    AppConst::AssetBundleMode = true;
    AppConst::UpdateMode = false;
    package.WriteResource("crypto.txt", "test-key-material|0123456789abcdef");
    Config::User_Config::channel = "Tavrin";
    content.Put("/serverlist.json", R"({"update_url": ")" + content.Server().Url("/content") +
                                        R"(", "recommend_no": 1, "serverlist": []})");
    Config::User_Config::server_url = content.Server().Url("/serverlist.json");
    Script("Main.lua", "order = {} function Main() table.insert(order, 'Main') end");
    Script("Logic/Network.lua",
           "table.insert(order, 'Logic/Network') Network = {}"
           " function Network.Start() table.insert(order, 'Network.Start') end"
           " function Network.Unload() Util.Log('Network.Unload') end");
    Script("Common/define.lua", "table.insert(order, 'Common/define')");
    Script("Logic/Game.lua",
           "table.insert(order, 'Logic/Game') Game = {}"
           " function Game.OnInitOK() table.insert(order, 'Game.OnInitOK') end");
    Script("protocol/handler/a.lua", "table.insert(order, 'a')");
    Script("protocol/handler/b.lua", "table.insert(order, 'b')");
    Script("protocol/handlers.txt", "a;b");
    GameManager::packVersion = 100;
    GameManager::localVersion = 100;
  }
  void TearDown() override { engine::Engine::Reset(); }

  void Script(const std::string& relative, const std::string& code) {
    package.Folder().Write("scripts/" + relative, code);
  }
  // The packaged content: configuration, version, bundle map and manifest, the scripts in "lua.bin", and
  // the lists of them.
  void Package() {
    package.Put("config.txt", "[download]\nupdate_mode=" + std::string(AppConst::UpdateMode ? "1" : "0") +
                                  "\nserver_link=" + Config::User_Config::server_url + "\n");
    package.Put("version.txt", "100");
    package.Put("bundlemap.txt", bundleMap);
    const fs::path description = package.Folder().Write("manifest.txt", "ui/none.ab\n" + extraBundles);
    zr5::pack::WriteFile(package.Platform() / "android.ab", zr5::pack::PackManifest(description, {}));
    const fs::path stage = package.Folder().Path() / "stage";
    zr5::pack::PackScripts(package.Folder().Path() / "scripts", stage / "lua");
    zr5::pack::WriteFile(package.Platform() / "lua.bin", zr5::pack::PackArchive(stage));
    const zr5::pack::PackageLists lists = zr5::pack::MakePackageLists(package.Platform());
    package.Put("packlist.txt", lists.packlist);
    package.Put("files.txt", lists.files);
  }
  // The data folder as an earlier extraction left it.
  void Extracted(const std::string& version) {
    zr5::pack::PackScripts(package.Folder().Path() / "scripts", package.Data() / "lua");
    package.PutData("bundlemap.txt", "");
    fs::copy_file(package.Platform() / "android.ab", package.Data() / "android.ab");
    package.PutData("extract.txt", version);
    package.PutData("local.txt", "kept by the data folder");
  }
  // The update scene's controller, which starts the facade and so the whole start-up.
  void Boot() { engine::SceneObject::Create("UpdateScene")->AddComponent<StartUpController>(); }
  std::string Order() {
    auto* lua = AppFacade::Instance().GetManager<LuaManager>();
    if (!lua || !lua->mainLua()) return "";
    return zr5::test::Eval<std::string>(*lua->mainLua(), "table.concat(order or {}, ' ')");
  }
  bool Ran(const std::string& expected) {
    return StepUntil([&] { return Order() == expected; }, 0.01f);
  }
  GameManager* Game() { return AppFacade::Instance().GetManager<GameManager>(); }
  std::vector<std::string> Targets() {
    std::vector<std::string> targets;
    for (const auto& r : content.Server().Requests()) targets.push_back(r.method + " " + r.target);
    return targets;
  }
  bool Requested(const std::string& path) {
    for (const auto& r : content.Server().Requests())
      if (r.target.starts_with(path)) return true;
    return false;
  }

  // The packaged bundle "language.ab" holding the localization sheet with these rows (id, text).
  void PackagedSheet(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string cells;
    for (const auto& [id, text] : rows)
      cells += (cells.empty() ? "" : ",") + ("[\"" + id + "\",\"" + text + "\"]");
    const fs::path folder = package.Folder().Path() / "language";
    package.Folder().Write("language/assets/res/Language/MultiLanguage.asset",
                           R"({"type": "MultiLanguage", "fields": {"dataArray": [)" + cells + "]}}");
    zr5::pack::FolderOptions options;
    options.bundleName = "language.ab";
    zr5::pack::WriteFile(package.Platform() / "language.ab", zr5::pack::PackFolder(folder, options));
    bundleMap = "language/multilanguage|language.ab|0\n";
    extraBundles = "language.ab\n";
  }

  zr5::test::StartUpPackage package;
  zr5::test::ContentServer content;
  std::string bundleMap;     // the packaged bundle map
  std::string extraBundles;  // manifest lines beside "ui/none.ab"
};

TEST_F(GameManagerTest, AFirstStartExtractsAndRunsTheEntrySequenceWithTheHandlers) {
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  EXPECT_EQ(package.DataText("version.txt"), "100");
  // A 64-bit device runs without the JIT compiler.
  auto* lua = AppFacade::Instance().GetManager<LuaManager>();
  EXPECT_EQ(zr5::test::Eval<bool>(*lua->mainLua(), "jit.status()"), false);
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::kNeverSleep);
}

// The Back key leaves through the SDK only in SDK builds on Android.
TEST_F(GameManagerTest, TheBackKeyOfAnSdkBuildOnAndroidCallsTheSdksExit) {
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  // The activity the SDK's exit calls.
  engine::AndroidDouble& android = engine::AndroidDouble::Get();
  android.DefineClass(SDKInterfaceAndroid::activityClass);
  android.DefineStaticObject(SDKInterfaceAndroid::activityClass, "currentActivity", "activity");
  SDKInterface::ResetInstance();
  const int sdk = Config::User_Config::internal_sdk;
  struct Case {
    int internalSdk;
    engine::RuntimePlatform platform;
    bool exits;
  } cases[] = {
      {1, engine::RuntimePlatform::Android, true},
      {0, engine::RuntimePlatform::Android, false},
      {1, engine::RuntimePlatform::IPhonePlayer, false},
  };
  for (const Case& c : cases) {
    Config::User_Config::internal_sdk = c.internalSdk;
    engine::Device::Facts().platform = c.platform;
    SDKInterface::status = 0;
    engine::Engine::Get().Step(1.0f / 30);
    EXPECT_EQ(SDKInterface::status, 0) << "no key, no exit";
    engine::Input::PressKey(engine::KeyCode::Escape);
    engine::Engine::Get().Step(1.0f / 30);
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    EXPECT_EQ(SDKInterface::status, c.exits ? static_cast<int>(SDKStatus::Exit) : 0) << c.internalSdk;
  }
  EXPECT_EQ(android.CallsTo("exit").size(), 1u);
  Config::User_Config::internal_sdk = sdk;
  engine::Device::Facts().platform = engine::RuntimePlatform::Android;
  SDKInterface::ResetInstance();
  SDKInterface::status = 0;
  engine::AndroidDouble::Reset();
}

TEST_F(GameManagerTest, EmptyHandlerPiecesRunNothing) {
  Script("protocol/handlers.txt", "a;;b;");
  Package();
  Boot();
  EXPECT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
}

TEST_F(GameManagerTest, HandlerNamesAreTrimmed) {
  // Line breaks after the last ";", between pieces and around names are not part of a name.
  Script("protocol/handlers.txt", "a;\r\n b ;\n;  \n");
  Package();
  Boot();
  EXPECT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
}

TEST_F(GameManagerTest, AnEmptyHandlerListRunsNoHandler) {
  Script("protocol/handlers.txt", "");
  Package();
  Boot();
  EXPECT_TRUE(Ran(kSequence)) << Order();
}

TEST_F(GameManagerTest, AFailingHandlerStopsTheLaterOnes) {
  Script("protocol/handler/bad.lua", "error('handler broke')");
  Script("protocol/handlers.txt", "a;bad;b");
  Package();
  engine::LogCapture log;
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a"));
  for (int i = 0; i < 10; ++i) engine::Engine::Get().Step(1.0f / 30);
  EXPECT_EQ(Order(), std::string(kSequence) + " a");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "handler broke"));
}

TEST_F(GameManagerTest, AThirtyTwoBitDeviceKeepsTheJit) {
  engine::Device::Facts().pointerSize = 4;
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>();
  EXPECT_EQ(zr5::test::Eval<bool>(*lua->mainLua(), "jit.status()"), true);
}

TEST_F(GameManagerTest, ANewerDataFolderIsNotExtractedAndIsUpdated) {
  AppConst::UpdateMode = true;
  Package();
  Extracted("100");
  GameManager::localVersion = 120;
  // One line that is never downloaded: nothing to fetch.
  content.Put("/content/Android/files.txt", "never.txt|" + std::string(32, 'a') + "|1|AssetType:3\n");
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("local.txt"), "kept by the data folder");
  EXPECT_TRUE(Requested("/content/Android/files.txt?v="));
  // An update that finds everything current writes the list it fetched.
  EXPECT_TRUE(package.HasData("files.txt"));
}

TEST_F(GameManagerTest, AnOlderDataFolderIsExtractedEvenWithItsMarker) {
  Package();
  Extracted("90");
  GameManager::localVersion = 90;
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_FALSE(package.HasData("local.txt"));
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  EXPECT_EQ(GameManager::localVersion, 100);
}

TEST_F(GameManagerTest, WithTheUpdateSwitchOffNoFileListIsRequested) {
  Package();
  Extracted("100");
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(Targets().size(), 1u);
  EXPECT_TRUE(Requested("/serverlist.json"));
  EXPECT_FALSE(Requested("/content/"));
}

// The script start leaves its progress report with the Lua manager, which outlives the game manager: a
// later start of the Lua manager reports to nobody once the game manager is gone, and runs its scripts.
TEST_F(GameManagerTest, TheLuaManagerStartsAgainAfterTheGameManagerThatStartedItIsGone) {
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>();
  ASSERT_TRUE(lua->bundleProgress);
  engine::Destroy(Game());
  engine::Engine::Get().Step(0.0f);
  ASSERT_EQ(Game(), nullptr);
  ASSERT_EQ(lua->mainLua(), nullptr) << "the game manager's end closes the scripts";

  bool started = false;
  lua->InitStart([&] { started = true; });
  ASSERT_TRUE(StepUntil([&] { return started; }, 0.01f));
  EXPECT_EQ(Order(), "Main");
}

TEST_F(GameManagerTest, ASecondRestartDuringTheFirstsWaitsStartsOver) {
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>();
  lua->mainLua()->DoString("before_restart = true", "=test");
  engine::Handle<NetworkManager> oldNet = AppFacade::Instance().GetManager<NetworkManager>();
  NetworkManager::inGame = true;

  engine::LogCapture log;
  Game()->Restart();
  EXPECT_FALSE(NetworkManager::inGame);
  engine::Engine::Get().Step(0.1f);
  Game()->Restart();
  ASSERT_TRUE(StepUntil([&] { return !oldNet; }, 0.1f));
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
  EXPECT_EQ(zr5::test::Eval<bool>(*lua->mainLua(), "before_restart == nil"), true);
  EXPECT_NE(AppFacade::Instance().GetManager<NetworkManager>(), nullptr);
  auto count = [&](const std::string& text) {
    return std::count_if(log.Entries().begin(), log.Entries().end(), [&](const engine::LogEntry& e) {
      return e.message.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(count("LUA RESTART"), 2);
  // Only the second restart reached the unload.
  EXPECT_EQ(count("Network.Unload"), 1);
}

TEST_F(GameManagerTest, StartUpEndsWithTheConfiguredLanguageAppliedToTheSheetInTheBundles) {
  Config::User_Config::localization = "Default";
  PackagedSheet({{"TITLE", "title"}, {"HINT", "one\\\\ntwo"}});
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "Default");
  EXPECT_EQ(LocalizationManager::GetLocalText("TITLE"), "title");
  EXPECT_EQ(LocalizationManager::GetLocalText("HINT"), "one\ntwo");

  // The restart applies the configuration's language again, after its fresh script start.
  Config::User_Config::localization = "EN";
  Game()->Restart();
  ASSERT_TRUE(StepUntil(
      [&] { return LocalizationManager::curLanguage == LocalizationManager::LanguageType::EN; }, 0.01f));
  EXPECT_FALSE(LocalizationManager::IsAvalibleLanguage());
  EXPECT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
}

TEST_F(GameManagerTest, ALocalizationThatIsNoLanguageIsLoggedAndStartUpGoesOnInTheCurrentOne) {
  Config::User_Config::localization = "Klingon";
  PackagedSheet({{"TITLE", "title"}});
  Package();
  engine::LogCapture log;
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Klingon\" is not a language"));
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "ZH_CN");
  EXPECT_EQ(LocalizationManager::GetLocalText("TITLE"), "title")
      << "the table is built for the kept language";
}

TEST_F(GameManagerTest, ScriptsCanRunTheLanguageStepAgain) {
  Config::User_Config::localization = "ZH_CN";
  PackagedSheet({{"TITLE", "title"}});
  Package();
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  ASSERT_TRUE(LocalizationManager::IsAvalibleLanguage());
  Config::User_Config::localization = "TC";
  engine::LuaState& lua = *AppFacade::Instance().GetManager<LuaManager>()->mainLua();
  lua.DoString("function switch(game) game:InitMultiLanguage() end", "=test");
  lua.GetFunction("switch").Call(Game());
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "TC");
  EXPECT_FALSE(LocalizationManager::IsAvalibleLanguage());
}

// ---- The update, driven by the game manager ----

class UpdateTest : public GameManagerTest {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    AppConst::UpdateMode = true;
    Package();
    Extracted("100");
  }
  // A file the server serves and the list names.
  std::string Serve(const std::string& name, const std::string& bytes, const std::string& type = "") {
    content.Put("/content/Android/" + name, bytes);
    served["/content/Android/" + name] = bytes;
    return name + "|" + Md5(bytes) + "|" + std::to_string(bytes.size()) + type;
  }
  void List(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    content.Put("/content/Android/files.txt", text);
  }
  // Files the server serves, for scripts that answer themselves.
  std::map<std::string, std::string> served;
};

TEST_F(UpdateTest, ChangedFilesAreFetchedOneAtATimeAndAFailingOneIsBoxedWhileTheRunGoesOn) {
  package.PutData("same.txt", "same");
  CustomPrefs::Init();
  CustomPrefs::SetString("same.txt_md5", Md5("same"));
  CustomPrefs::Save();
  package.PutData("norecord.txt", "norecord");
  package.PutData("changed.txt", "old");
  const std::string sameLine = "same.txt|" + Md5("same") + "|4";
  const std::string norecordLine = "norecord.txt|" + Md5("norecord") + "|8";
  const std::string changed = Serve("changed.txt", "new content");
  const std::string fresh = Serve("sub/fresh.txt", "fresh");
  const std::string never = Serve("never.txt", "never", "|AssetType:3");
  const std::string pack = Serve("pack.txt", "pack", "|AssetType:1|order:2");
  // The server's bytes do not match the listed digest.
  content.Put("/content/Android/bad.txt", "tampered");
  served["/content/Android/bad.txt"] = "tampered";
  const std::string bad = "bad.txt|" + Md5("expected") + "|8";
  const std::string escaping = "../../escape.txt|" + Md5("x") + "|1";
  List({sameLine, norecordLine, changed, bad, escaping, fresh, never, pack});
  // Downloads never overlap (the next file's length query may run beside one).
  std::atomic<int> active{0}, most{0};
  content.SetScript([&](zr5::test::HttpExchange& x, const std::string& path) {
    auto file = served.find(path);
    if (file == served.end()) return false;
    const bool download = x.Request().method == "GET";
    if (download) most = std::max(most.load(), ++active);
    zr5::test::ServeContent(x, file->second);
    if (download) --active;
    return true;
  });
  Quillmore::ProgressBar* bar = zr5::test::StartUpPackage::MakeBar();
  Boot();

  ASSERT_TRUE(StepUntil([] { return BoxTexts().size() >= 3; }, 0.05f))
      << ::testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"tip: failed bad.txt", "tip: failed ../../escape.txt",
                                                  "tip: md5 error"}));
  EXPECT_EQ(package.DataText("changed.txt"), "new content");
  EXPECT_EQ(package.DataText("sub/fresh.txt"), "fresh");
  EXPECT_FALSE(package.HasData("bad.txt"));
  EXPECT_FALSE(package.HasData("never.txt"));
  EXPECT_FALSE(package.HasData("pack.txt"));
  EXPECT_FALSE(zr5::test::Exists(package.PersistentPath() / "escape.txt"));
  // A failed run keeps the list it fetched out of the data folder; the verified records are saved.
  EXPECT_FALSE(package.HasData("files.txt"));
  CustomPrefs::Unload();
  CustomPrefs::Init();
  EXPECT_EQ(CustomPrefs::GetString("changed.txt_md5"), Md5("new content"));
  EXPECT_EQ(CustomPrefs::GetString("norecord.txt_md5"), Md5("norecord"));
  EXPECT_EQ(CustomPrefs::GetString("bad.txt_md5"), "");
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  EXPECT_EQ(ctrl.downloadErrorFiles, (std::vector<std::string>{"bad.txt", "../../escape.txt"}));
  // Progress: everything counted done, the bar at the end of the download message.
  EXPECT_EQ(ctrl.downloadedSize, ctrl.totalSize);
  EXPECT_EQ(ctrl.totalSize, 11 + 8 + 1 + 5);
  EXPECT_FLOAT_EQ(bar->progress, 1.0f);
  EXPECT_EQ(bar->message->text, "tip: downloading（25.00B/25.00B）");
  EXPECT_EQ(most.load(), 1);
  // The type-1 file waits for the background, listed in the pack list.
  EXPECT_TRUE(Game()->PackDownload().needDownloadPackFiles.Contains("pack.txt"));

  // Every request carries the stamp; only what differs was fetched.
  const std::regex stamped(R"(.*\?v=\d{14}$)");
  for (const std::string& target : Targets()) {
    if (target.find("/content/") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(target, stamped)) << target;
    }
  }
  EXPECT_FALSE(Requested("/content/Android/same.txt"));
  EXPECT_FALSE(Requested("/content/Android/norecord.txt"));
  EXPECT_FALSE(Requested("/content/Android/never.txt"));

  // The final box's OK starts the game with the local files.
  EXPECT_EQ(Order(), "");
  zr5::test::Boxes().back()->Close();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
}

TEST_F(UpdateTest, TheBarCountsTheBytesOfTheRunningDownload) {
  const std::string bytes = zr5::test::Noise(4096, 7);
  List({Serve("big.bin", bytes)});
  zr5::test::Gate half;
  content.SetScript([&](zr5::test::HttpExchange& x, const std::string& path) {
    if (path != "/content/Android/big.bin" || x.Request().method != "GET" || x.Request().Range())
      return false;
    x.SendHead(200, {{"Content-Length", "4096"}, {"Accept-Ranges", "bytes"}});
    x.SendBody(std::string_view(bytes).substr(0, 2048));
    half.Wait();
    x.SendBody(std::string_view(bytes).substr(2048));
    return true;
  });
  Quillmore::ProgressBar* bar = zr5::test::StartUpPackage::MakeBar();
  Boot();
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  ASSERT_TRUE(StepUntil(
      [&] {
        return !ctrl.resumingUpdates.empty() &&
               ctrl.resumingUpdates.front()->GetCurrentDownloadSize() >= 2048;
      },
      0.01f));
  engine::Engine::Get().Step(1.0f / 30);
  EXPECT_EQ(bar->message->text, "tip: downloading（2.00KB/4.00KB）");
  EXPECT_FLOAT_EQ(bar->progress, 0.5f);
  half.Open();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("big.bin"), bytes);
}

TEST_F(UpdateTest, WithoutNetworkATapRetriesTheUpdate) {
  List({Serve("fresh.txt", "fresh")});
  engine::Device::Facts().networkReachability = engine::Reachability::None;
  zr5::test::StartUpPackage::MakeBar();
  Boot();
  ASSERT_TRUE(StepUntil([] { return !BoxTexts().empty(); }, 0.01f));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"tip: no network"});
  zr5::test::Boxes().front()->Close();
  for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(1.0f / 30);
  EXPECT_FALSE(package.HasData("fresh.txt"));

  engine::Device::Facts().networkReachability = engine::Reachability::LocalAreaNetwork;
  StartUpController::Instance()->OnBackgroundClicked();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("fresh.txt"), "fresh");
  EXPECT_TRUE(package.HasData("files.txt"));
}

TEST_F(UpdateTest, AFileListThatDoesNotComeStartsTheGameWithTheLocalFiles) {
  content.SetScript([](zr5::test::HttpExchange& x, const std::string& path) {
    if (path.find("files.txt") == std::string::npos) return false;
    x.Respond(500);
    return true;
  });
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_FALSE(package.HasData("files.txt"));
  EXPECT_TRUE(BoxTexts().empty());
}

std::atomic<int> storesMade{0};

void CountStores(const char* step) {
  if (std::string_view(step) == "durable") ++storesMade;
}

// A start that finds nothing new (the list the last update stored, every listed file recorded with its
// digest) writes nothing at all: no list, no records, no flush for the main thread to wait on. A start
// with a new list stores it.
TEST_F(UpdateTest, AStartWithNothingNewWritesNothing) {
  const std::string line = Serve("kept.txt", "kept");
  List({line});
  package.PutData("kept.txt", "kept");
  package.PutData("files.txt", line + "\n");
  CustomPrefs::Init();
  CustomPrefs::SetString("kept.txt_md5", Md5("kept"));
  CustomPrefs::Save();
  CustomPrefs::Unload();
  storesMade = 0;
  engine::SetCommitStepHook(CountStores);
  Boot();
  const bool ran = Ran(std::string(kSequence) + " a b");
  engine::SetCommitStepHook(nullptr);
  ASSERT_TRUE(ran) << Order();
  EXPECT_TRUE(Requested("/content/Android/files.txt"));
  EXPECT_FALSE(Requested("/content/Android/kept.txt"));
  EXPECT_EQ(storesMade.load(), 0);
  EXPECT_EQ(package.DataText("files.txt"), line + "\n");
}

TEST_F(UpdateTest, ANewListIsStored) {
  const std::string line = Serve("kept.txt", "kept");
  List({line, Serve("fresh.txt", "fresh")});
  package.PutData("kept.txt", "kept");
  package.PutData("files.txt", line + "\n");
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("files.txt"), line + "\n" + Serve("fresh.txt", "fresh") + "\n");
}

// Sizes from the server are refused when negative or above the bound: such a line is a failed file, never
// a negative or wrapped total on the bar, and the rest of the list is fetched.
TEST_F(UpdateTest, ListedSizesThatAreNegativeOrHugeFailTheirLinesAndTheTotalStaysTrue) {
  const std::string ok = Serve("ok.txt", "fine");
  content.Put("/content/Android/neg.txt", "neg");
  content.Put("/content/Android/huge.txt", "huge");
  List({"neg.txt|" + Md5("neg") + "|-5", ok, "huge.txt|" + Md5("huge") + "|9223372036854775807"});
  Boot();
  // The run ends with the box of a failed update.
  ASSERT_TRUE(StepUntil([] { return BoxTexts().size() >= 3; }, 0.05f))
      << ::testing::PrintToString(BoxTexts());
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  EXPECT_EQ(package.DataText("ok.txt"), "fine");
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"tip: failed neg.txt", "tip: failed huge.txt", "tip: md5 error"}));
  EXPECT_EQ(ctrl.downloadErrorFiles, (std::vector<std::string>{"neg.txt", "huge.txt"}));
  EXPECT_EQ(ctrl.totalSize, 4);
  EXPECT_GE(ctrl.downloadedSize, 0);
  EXPECT_LE(ctrl.downloadedSize, ctrl.totalSize);
  EXPECT_FALSE(Requested("/content/Android/neg.txt"));
  EXPECT_FALSE(Requested("/content/Android/huge.txt"));
  EXPECT_FALSE(package.HasData("neg.txt"));
}

// A listed file that cannot be stored (a folder holds its place in the data folder) is a failed file: its
// box, the final box of a failed update, and no record claiming it verified, so the next start tries again.
TEST_F(UpdateTest, AFileThatCannotBeStoredFailsTheUpdate) {
  package.PutData("blocked.txt/inside.txt", "a folder where the file goes");
  List({Serve("blocked.txt", "listed content"), Serve("fine.txt", "fine")});
  engine::LogCapture log;
  Boot();
  ASSERT_TRUE(StepUntil([] { return BoxTexts().size() >= 2; }, 0.05f))
      << ::testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"tip: failed blocked.txt", "tip: md5 error"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "1 files failed to update"));
  EXPECT_EQ(UpdateAssetsOnlineCtrl::Instance().downloadErrorFiles, std::vector<std::string>{"blocked.txt"});
  EXPECT_EQ(package.DataText("fine.txt"), "fine");
  EXPECT_EQ(CustomPrefs::GetString("blocked.txt_md5"), "");
  EXPECT_EQ(CustomPrefs::GetString("fine.txt_md5"), Md5("fine"));
  EXPECT_FALSE(package.HasData("files.txt"));
  EXPECT_FALSE(package.HasData("blocked.txt.tmp"));
  zr5::test::Boxes().back()->Close();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b"));
}

// The file list's 15 s are real seconds, however fast the frames are stepped (a headless run steps them
// as fast as it can): a server that answers after a second is waited for, and the update goes on.
TEST_F(UpdateTest, ALateFileListIsWaitedForInRealTimeUnderFastStepping) {
  const std::string list = Serve("fresh.txt", "fresh") + "\n";
  content.SetScript([&](zr5::test::HttpExchange& x, const std::string& path) {
    if (path != "/content/Android/files.txt") return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    zr5::test::ServeContent(x, list);
    return true;
  });
  Boot();
  // As fast as the loop goes: the frames add up to far more than 15 s of game time before the reply.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Order() != std::string(kSequence) + " a b" && std::chrono::steady_clock::now() < deadline)
    engine::Engine::Get().Step(1.0f / 30);
  EXPECT_EQ(Order(), std::string(kSequence) + " a b");
  EXPECT_GT(engine::Time::UnscaledTimeSinceStart(), 15.0f)
      << "the frames were not stepped fast enough to tell";
  ASSERT_TRUE(package.HasData("fresh.txt")) << "the update was given up";
  EXPECT_EQ(package.DataText("fresh.txt"), "fresh");
  EXPECT_TRUE(package.HasData("files.txt"));
}

// An empty list (a server that answered with no body, or only blank lines) is a list that did not come:
// the game starts with the local files and the stored list stays as it was.
TEST_F(UpdateTest, AnEmptyFileListIsAFailedFetchAndKeepsTheStoredList) {
  package.PutData("files.txt", "kept.txt|" + Md5("kept") + "|4\n");
  content.Put("/content/Android/files.txt", "\n \r\n\n");
  engine::LogCapture log;
  Boot();
  ASSERT_TRUE(Ran(std::string(kSequence) + " a b")) << Order();
  EXPECT_EQ(package.DataText("files.txt"), "kept.txt|" + Md5("kept") + "|4\n");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is empty"));
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace Brimwick
