// GCC 12 warns of std::regex's own state (std::function) as maybe uninitialised once the code is
// instrumented for the sanitizers at -O1 (a false positive inside libstdc++); it must be off before the
// first standard header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "startup/boot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "foundation/services/slot.h"
#include "support/http_test_server.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace Brimwick {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The staged sample package, booted as the executable boots it: its configuration's server list and
// account API are a server of the test instead of the one `make run` starts.
TEST(BootTest, TheSamplePackageBootsThroughTheScenesToTheScripts) {
  zr5::test::TempPackage package;
  fs::copy(ZR5_SAMPLE_PACKAGE_DIR, package.PackagePath(), fs::copy_options::recursive);
  std::string serverList;
  zr5::test::HttpTestServer server([&](zr5::test::HttpExchange& x) {
    if (x.Request().target == "/serverlist.json") return x.Respond(200, serverList);
    if (x.Request().target.starts_with("/api.php?") &&
        x.Request().target.find("&method=login&") != std::string::npos)
      return x.Respond(200, R"({"errorCode": 0, "data": {"accountName": "sample_guest", "serverList": [
          {"sid": 1, "name": "Sample", "addr": "127.0.0.1", "port": "18531"}]}})");
    x.Respond(404);
  });
  serverList = R"({"update_url": ")" + server.Url("/content") + R"(", "recommend_no": 1, "serverlist": []})";
  const fs::path config = package.PackagePath() / "assets/Android/config.txt";
  std::string text = std::regex_replace(Read(config), std::regex("\nserver_link=.*"),
                                        "\nserver_link=" + server.Url("/serverlist.json"));
  Write(config, std::regex_replace(text, std::regex("sdk_server_link=.*"),
                                   "sdk_server_link=" + server.Url("/api.php")));

  engine::LogCapture log;
  ASSERT_TRUE(BootApplication());
  // Every service a library takes from above is installed: the lower libraries reach nothing by default.
  ASSERT_FALSE(foundation::SlotBase::All().empty());
  for (const foundation::SlotBase* slot : foundation::SlotBase::All())
    EXPECT_TRUE(slot->Installed()) << slot->Name() << " is not installed at boot";
  // Scene data can name the screen effects.
  EXPECT_TRUE(engine::TypeRegistry::Find("GuassBlurEffect"));
  const auto running = [&] {
    return log.Contains(engine::LogLevel::Log, "zr5 sample: zr5 sample is running");
  };
  int frames = 0;
  for (; frames < 600 && !running(); ++frames) {
    engine::Engine::Get().Step(1.0f / 30);
    // Start-up's file and network work runs beside the frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(running()) << "after " << frames << " frames";

  // The first run extracted the packaged content, scripts included, into the data folder.
  const fs::path data = package.PersistentPath() / "zr5";
  EXPECT_EQ(Read(data / "extract.txt"), "100");
  EXPECT_EQ(Read(data / "version.txt"), "100");
  EXPECT_TRUE(fs::exists(data / "lua/md5.txt"));
  EXPECT_TRUE(fs::exists(data / "custom_prefs.json"));
  // Main and the entry sequence ran in order, the protocol handler last.
  std::vector<std::string> sequence;
  for (const engine::LogEntry& e : log.Entries())
    if (e.message.starts_with("zr5 sample: ")) sequence.push_back(e.message);
  EXPECT_EQ(sequence, (std::vector<std::string>{"zr5 sample: Main", "zr5 sample: Network.Start",
                                                "zr5 sample: zr5 sample is running"}));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>();
  ASSERT_NE(lua, nullptr);
  EXPECT_EQ(zr5::test::Eval<std::string>(*lua->mainLua(), "Game.handlers[1]"), "login");
  EXPECT_EQ(server.Requests().at(0).target, "/serverlist.json");
  // Then the scripts log in and take the server list's first server.
  const auto loggedIn = [&] {
    return log.Contains(engine::LogLevel::Log,
                        "zr5 sample: logged in as sample_guest, 1 server(s); connecting to Sample");
  };
  for (frames = 0; frames < 600 && !loggedIn(); ++frames) {
    engine::Engine::Get().Step(1.0f / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(loggedIn()) << "after " << frames << " frames";
  // The language step followed the scripts: the sample's sheet came out of its bundle in the data folder.
  EXPECT_EQ(zr5::test::Eval<std::string>(*lua->mainLua(), "LocalizationManager.GetLocalText('GAME_TITLE')"),
            "zr5 样例");
  // After Main the scripts played a sound from the sample's sound bundle and started a one-second timer.
  const auto timerFired = [&] { return log.Contains(engine::LogLevel::Log, "zr5 sample: a second later"); };
  bool played = false;
  for (int i = 0; i < 60 && !timerFired(); ++i) {
    engine::Engine::Get().Step(1.0f / 30);
    AudioDataPtr click;
    if (auto* sound = AppFacade::Instance().GetManager<SoundManager>())
      played =
          played || (sound->Sounds().TryGetValue("Sound/ui/button-down.ogg", click) && click->IsPlaying());
  }
  EXPECT_TRUE(played);
  EXPECT_TRUE(timerFired());
  // And fighter 101 attacked 201 once with skill 1 from the fight bundle: three damage points.
  const auto damageDone = [&] { return log.Contains(engine::LogLevel::Log, "zr5 sample: damage 3/3"); };
  for (int i = 0; i < 90 && !damageDone(); ++i) engine::Engine::Get().Step(1.0f / 30);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "zr5 sample: damage 1/3"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "zr5 sample: damage 2/3"));
  EXPECT_TRUE(damageDone());
  // After the attack 101 casts the template skill "bolt" at 201: its bolt and chain link are drawn, and the
  // skill object goes once the bolt's half second is over.
  const auto boltOver = [&] {
    return log.Contains(engine::LogLevel::Log, "zr5 sample: the lightning skill is over");
  };
  for (int i = 0; i < 90 && !boltOver(); ++i) engine::Engine::Get().Step(1.0f / 30);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Log,
                   "zr5 sample: lightning from 101 to 201: a bolt of 10 points and 2 on the chain link"));
  EXPECT_TRUE(boltOver());
  // On the way the chat panel showed its line with a name link and an emoji, and the word filter, its
  // lists read from the package, filtered a word.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Log,
                           "zr5 sample: chat line shown with 2 inline objects (a link and an emoji)"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Log, R"(zr5 sample: filtered "what a badword" to "what a ***")"));
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Brimwick
