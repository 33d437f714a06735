#include "foundation/config/user_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/secret_store.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "foundation/services/recording_notices.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace Config {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

using zr5::test::ReadFile;

std::string Fixture(std::string_view name) {
  return ReadFile(fs::path(ZR5_TEST_DATA_DIR) / "config" / name);
}

std::string Without(std::string text, std::string_view line) {
  const std::size_t at = text.find(line);
  if (at != std::string::npos) text.erase(at, line.size());
  return text;
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

constexpr std::string_view kLegacyLine = "user_password=czNjcmV0IQ==\n";
constexpr std::string_view kAccount =
    "Ng\xE1\xBB\x8D"
    "c_1";

// A package and data folder the device facts point at, and an in-memory secret store unless a test wants
// the files.
class UserConfigTest : public ::testing::Test {
 protected:
  UserConfigTest() {
    fs::create_directories(DataFolder());
    auto store = std::make_unique<engine::MemorySecretStore>();
    secrets = store.get();
    engine::SecretStore::SetCurrent(std::move(store));
  }
  ~UserConfigTest() override {
    engine::SecretStore::Reset();
    Brimwick::AppConst::DebugMode = false;
    engine::Engine::Reset();
  }

  static fs::path DataFolder() { return Brimwick::Util::DataPath(); }
  static fs::path ConfigPath() { return DataFolder() / "config.txt"; }
  // The start scene's order: the file's text goes into the data folder, then the load.
  static void StartWith(const std::string& text) {
    std::ofstream(ConfigPath(), std::ios::binary) << text;
    User_Config::LoadConfig(text);
  }

  zr5::test::TempPackage package;
  engine::MemorySecretStore* secrets = nullptr;
};

TEST_F(UserConfigTest, AFullFileFillsEveryFieldAndSavesBackByteExactWithoutThePassword) {
  const std::string full = Fixture("full_config.txt");
  StartWith(full);

  EXPECT_EQ(User_Config::internal_sdk, 0);
  EXPECT_EQ(User_Config::logoName, "logo_tavrin");
  EXPECT_EQ(User_Config::use_dadian, 0);
  EXPECT_EQ(User_Config::localization, "Vietnamese");
  EXPECT_EQ(User_Config::channel, "Morvelle");
  EXPECT_EQ(User_Config::ios_root, 1);
  EXPECT_EQ(User_Config::appId, 1001);
  EXPECT_EQ(User_Config::pId, 7);
  EXPECT_EQ(User_Config::sdkType, 3);
  EXPECT_EQ(User_Config::apk_info, "apk-1.2.3");
  EXPECT_EQ(User_Config::sdk_server_url, "https://sdk.example.com/api");
  EXPECT_EQ(User_Config::cdn_server_url, "https://cdn.example.com/");
  EXPECT_EQ(User_Config::resource_server, "https://res.example.com/res");
  EXPECT_EQ(User_Config::apk_server, "https://apk.example.com/");
  EXPECT_EQ(User_Config::payUrl, "https://pay.example.com/");
  EXPECT_EQ(User_Config::update, 1);
  EXPECT_EQ(User_Config::server_url, "http://list.example.com/servers");
  EXPECT_EQ(User_Config::web_url, "");  // web_server is written, never read
  EXPECT_EQ(User_Config::fpsInterval, 12);
  EXPECT_EQ(User_Config::fpsLow, 18);
  EXPECT_EQ(User_Config::fpsHigh, 25);
  EXPECT_EQ(User_Config::user_account, kAccount);
  EXPECT_EQ(User_Config::user_password, "s3cret!");
  EXPECT_EQ(User_Config::ip, "10.0.0.5:8801");
  EXPECT_EQ(User_Config::default_server, 12);
  EXPECT_EQ(User_Config::gm_url, "https://gm.example.com/");

  // [gameSetting] is read by its own call, after the start scene forced quality 2.
  EXPECT_EQ(User_Config::quality, 1);
  EXPECT_EQ(User_Config::noticesTime, std::nullopt);
  User_Config::quality = 2;
  User_Config::LoadGlobalSystemSetting();
  EXPECT_EQ(User_Config::powSaving, 1);
  EXPECT_EQ(User_Config::quality, 3);
  EXPECT_EQ(User_Config::isMusic, 0);
  EXPECT_EQ(User_Config::isSound, 0);
  EXPECT_FLOAT_EQ(User_Config::MusicVolumn, 0.25f);
  EXPECT_FLOAT_EQ(User_Config::SoundVolumn, 0.5f);
  EXPECT_EQ(User_Config::noticesTime, "2024-05-01 08:00");

  User_Config::curUid = "u1001";
  EXPECT_TRUE(User_Config::GetBoolean("flag"));
  EXPECT_EQ(User_Config::GetInt("count"), 42);
  EXPECT_FLOAT_EQ(User_Config::GetFloat("ratio"), 0.125f);
  EXPECT_EQ(User_Config::GetString("name"), "Ana Lee");

  // The load already wrote the file without the password; writing the settings back changes no byte.
  const std::string expected = Without(full, kLegacyLine);
  ASSERT_NE(expected, full);
  EXPECT_EQ(ReadFile(ConfigPath()), expected);
  User_Config::SetGlobalSystemSetting();
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), expected);
}

TEST_F(UserConfigTest, TheLegacyPasswordMovesToOwnerOnlyFilesOutsideTheDataFolderAndIsNeverLogged) {
  engine::SecretStore::Reset();  // the device's own store this time
  const std::string full = Fixture("full_config.txt");
  LogCapture log;
  StartWith(full);

  const fs::path secure = package.PersistentPath() / "secure";
  const fs::path secretFile = secure / engine::FileSecretStore::FileNameFor(kAccount);
  EXPECT_EQ(ReadFile(secretFile), "s3cret!");
  EXPECT_EQ(ModeOf(secure), 0700u);
  EXPECT_EQ(ModeOf(secretFile), 0600u);
  EXPECT_EQ(fs::relative(secretFile, DataFolder()).string().rfind("..", 0), 0u) << "inside the data folder";

  const std::string saved = ReadFile(ConfigPath());
  EXPECT_EQ(saved.find("user_password"), std::string::npos);
  EXPECT_EQ(saved.find("czNjcmV0IQ=="), std::string::npos);
  EXPECT_FALSE(fs::exists(ConfigPath().string() + ".new"));
  for (const engine::LogEntry& entry : log.Entries()) {
    EXPECT_EQ(entry.message.find("s3cret!"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("czNjcmV0IQ=="), std::string::npos) << entry.message;
  }

  // The first-run extraction empties the data folder and reloads the packaged text: the password stays.
  fs::remove_all(DataFolder());
  User_Config::user_password.clear();
  User_Config::ResetConfig(saved);
  EXPECT_EQ(User_Config::user_password, "s3cret!");
}

TEST_F(UserConfigTest, SavedAccountsKeepThePasswordInTheStoreOnly) {
  StartWith("[appsetting]\ninternal_sdk=0\n[net]\ngm_url=\n");
  User_Config::SetUserInfo("bob", "pw-2");
  EXPECT_EQ(User_Config::user_account, "bob");
  EXPECT_EQ(User_Config::user_password, "pw-2");
  EXPECT_EQ(secrets->Get("bob"), "pw-2");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[appsetting]\ninternal_sdk=0\n[net]\ngm_url=\n[user]\nuser_account=Ym9i\n");

  User_Config::user_account.clear();
  User_Config::user_password.clear();
  User_Config::ResetConfig(ReadFile(ConfigPath()));
  EXPECT_EQ(User_Config::user_account, "bob");
  EXPECT_EQ(User_Config::user_password, "pw-2");

  // An account without a stored password reads as the empty text.
  User_Config::ResetConfig("[user]\nuser_account=YWxpY2U=\n");
  EXPECT_EQ(User_Config::user_account, "alice");
  EXPECT_EQ(User_Config::user_password, "");
}

TEST_F(UserConfigTest, UndecodableUserValuesAreLoggedByMessageAndKept) {
  const std::string text = "[user]\nuser_account=not*base64\nuser_password=%%secret%%\n";
  User_Config::user_account = "earlier";
  LogCapture log;
  StartWith(text);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "get user account error: "));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "get user password error: "));
  for (const engine::LogEntry& entry : log.Entries()) {
    EXPECT_EQ(entry.message.find("secret"), std::string::npos) << entry.message;
  }
  EXPECT_EQ(User_Config::user_account, "earlier");
  EXPECT_EQ(User_Config::user_password, "");
  EXPECT_EQ(secrets->Count(), 0u);
  // Nothing was moved, so nothing was saved, and the entry is not thrown away.
  EXPECT_EQ(ReadFile(ConfigPath()), text);
  User_Config::Save();
  EXPECT_NE(ReadFile(ConfigPath()).find("user_password=%%secret%%"), std::string::npos);
}

TEST_F(UserConfigTest, APasswordTheStoreRefusesStaysInTheFileUntilAStoreTakesIt) {
  engine::SecretStore::SetCurrent(
      std::make_unique<engine::FileSecretStore>(package.PersistentPath() / "secure"));
  const std::string text = "[user]\nuser_account=Ym9i\nuser_password=czNjcmV0IQ==\n";
  LogCapture log;
  engine::InjectWriteFailure(ENOSPC);
  StartWith(text);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "get user password error: Disk full"));
  EXPECT_EQ(User_Config::user_password, "s3cret!");  // still usable for this run
  EXPECT_EQ(ReadFile(ConfigPath()), text);

  // A new password stored later replaces the stale entry, which must not come back at the next load.
  User_Config::SetUserInfo("bob", "newer");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[user]\nuser_account=Ym9i\n");
  User_Config::ResetConfig(ReadFile(ConfigPath()));
  EXPECT_EQ(User_Config::user_password, "newer");
}

TEST_F(UserConfigTest, TheConfigurationModelNeverLogsItsText) {
  LogCapture log;
  User_Config::LoadConfig(Fixture("full_config.txt"));
  User_Config::ResetConfig(Fixture("full_config.txt"));
  EXPECT_FALSE(log.Contains("IniFile Read"));
}

TEST_F(UserConfigTest, DefaultsApplyToMissingKeysOfPresentSectionsOnly) {
  // No [appsetting] at all: its fields keep their values.
  User_Config::LoadConfig("[download]\n[othersettings]\nfpsInterval=0\nfpsLow=0\n[net]\n");
  EXPECT_EQ(User_Config::localization, "");
  EXPECT_EQ(User_Config::channel, "");
  EXPECT_EQ(User_Config::use_dadian, 1);
  EXPECT_EQ(User_Config::update, 0);  // [download] present, update_mode missing
  EXPECT_EQ(User_Config::server_url, "http://");
  EXPECT_EQ(User_Config::fpsInterval, 10);  // a stored 0 and a missing key alike
  EXPECT_EQ(User_Config::fpsLow, 15);
  EXPECT_EQ(User_Config::fpsHigh, 20);
  EXPECT_EQ(User_Config::ip, ":");

  User_Config::use_dadian = 5;
  User_Config::ResetConfig("[appsetting]\n");
  EXPECT_EQ(User_Config::localization, "Default");
  EXPECT_EQ(User_Config::channel, "Tavrin");
  EXPECT_EQ(User_Config::use_dadian, 1);
  EXPECT_EQ(User_Config::ip, ":");  // no [net] now: kept from before
}

TEST_F(UserConfigTest, TheServerListAddressGetsASchemeUnlessItNamesOneAnywhere) {
  struct Case {
    const char* link;
    const char* url;
  };
  const Case cases[] = {
      {"list.example.com/servers", "http://list.example.com/servers"},
      {"http://list.example.com", "http://list.example.com"},
      {"https://list.example.com", "https://list.example.com"},
      {"list.example.com/?back=https://x", "list.example.com/?back=https://x"},
      {"HTTPS://list.example.com", "http://HTTPS://list.example.com"},
      {"", "http://"},
  };
  User_Config::LoadConfig("[download]\n");
  for (const Case& c : cases) {
    User_Config::ResetConfig(std::string("[download]\nserver_link=") + c.link + "\n");
    EXPECT_EQ(User_Config::server_url, c.url) << c.link;
  }
}

TEST_F(UserConfigTest, WithTheSdkOwningLoginUserAndNetAreLeftAlone) {
  User_Config::user_account = "earlier";
  User_Config::ip = "1.1.1.1:1";
  User_Config::server_url = "http://earlier";
  User_Config::default_server = 4;
  const std::string text =
      "[appsetting]\ninternal_sdk=1\n[download]\nserver_link=list\n[user]\nuser_account=Ym9i\n"
      "user_password=czNjcmV0IQ==\n[net]\nserver_ip=10.0.0.5\nserver_port=1\ndefault_serverno=9\n";
  StartWith(text);
  EXPECT_EQ(User_Config::internal_sdk, 1);
  EXPECT_EQ(User_Config::user_account, "earlier");
  EXPECT_EQ(User_Config::user_password, "");
  EXPECT_EQ(User_Config::ip, "1.1.1.1:1");
  EXPECT_EQ(User_Config::server_url, "http://earlier");
  EXPECT_EQ(User_Config::default_server, 4);
  EXPECT_EQ(secrets->Count(), 0u);
  EXPECT_EQ(ReadFile(ConfigPath()), text);  // [user] is neither read nor written in these builds

  User_Config::SetUserInfo("carol", "pw");
  EXPECT_EQ(User_Config::user_account, "carol");
  EXPECT_EQ(secrets->Count(), 0u);
  ServerInfo server;
  server.serverNo = 21;
  server.serverIp = "10.9.9.9";
  server.serverPort = "7000";
  User_Config::SetLoginServerInfo(server);
  EXPECT_EQ(User_Config::ip, "1.1.1.1:1");
  EXPECT_EQ(User_Config::default_server, 21);
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[appsetting]\ninternal_sdk=1\n[download]\nserver_link=list\n[user]\nuser_account=Ym9i\n"
            "user_password=czNjcmV0IQ==\n[net]\nserver_ip=10.0.0.5\nserver_port=1\ndefault_serverno=21\n");
}

TEST_F(UserConfigTest, InSdkBuildsSetUserInfoLeavesAnEmptyUserSection) {
  User_Config::LoadConfig("[appsetting]\ninternal_sdk=1\n");
  User_Config::internal_sdk = 1;
  User_Config::SetUserInfo("carol", "pw");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[appsetting]\ninternal_sdk=1\n[user]\n");

  // The current value is recorded, whatever the file said.
  User_Config::internal_sdk = 0;
  User_Config::SetUserInfo("carol", "pw");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[appsetting]\ninternal_sdk=0\n[user]\nuser_account=Y2Fyb2w=\n");
  EXPECT_EQ(secrets->Get("carol"), "pw");
}

TEST_F(UserConfigTest, TheLoginServerGoesIntoNetOnlyWhenThereIsOne) {
  ServerInfo server;
  server.serverNo = 21;
  server.serverIp = "10.9.9.9";
  server.serverPort = "7000";

  User_Config::SetLoginServerInfo(server);  // no model yet
  EXPECT_EQ(User_Config::default_server, 0);

  User_Config::LoadConfig("[appsetting]\n");
  User_Config::SetLoginServerInfo(server);
  EXPECT_EQ(User_Config::default_server, 0);
  EXPECT_EQ(User_Config::ip, std::nullopt);

  User_Config::ResetConfig("[net]\ngm_url=g\n");
  User_Config::SetLoginServerInfo(server);
  EXPECT_EQ(User_Config::default_server, 21);
  EXPECT_EQ(User_Config::ip, "10.9.9.9:7000");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[net]\ngm_url=g\nserver_ip=10.9.9.9\nserver_port=7000\ndefault_serverno=21\n");
}

TEST_F(UserConfigTest, TheDefaultServerIsSetOnlyWhileNoneIsChosen) {
  struct Case {
    std::int32_t before;
    std::int32_t after;
  };
  for (const Case& c : {Case{0, 7}, Case{-1, 7}, Case{3, 3}}) {
    User_Config::default_server = c.before;
    User_Config::SetDefaultServer(7);
    EXPECT_EQ(User_Config::default_server, c.after) << c.before;
  }
}

TEST_F(UserConfigTest, TheWebAddressNamesThePlatformFolder) {
  struct Case {
    const char* url;
    const char* web;
  };
  const Case cases[] = {
      {"https://res.example.com/res/100", "https://res.example.com/res/100/Android"},
      {"https://res.example.com/res/100/", "https://res.example.com/res/100/Android"},
      {"res\\100", "res/100/Android"},
      {"", "Android"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    User_Config::SetWebServerUrl(c.url);
    EXPECT_EQ(User_Config::web_url, c.web) << c.url;
    EXPECT_TRUE(log.Contains(LogLevel::Log, std::string("set web url: ") + c.web)) << c.url;
  }

  StartWith("[download]\nweb_server=old\n[net]\ndefault_serverno=12\n");
  User_Config::default_server = 30;
  User_Config::SetWebServerUrl("https://res.example.com/res/101");
  EXPECT_EQ(User_Config::default_server, 12);
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[download]\nweb_server=https://res.example.com/res/101\n[net]\ndefault_serverno=12\n");

  User_Config::ResetConfig("[net]\n");
  User_Config::default_server = 30;
  User_Config::SetWebServerUrl("https://res.example.com/res/102");
  EXPECT_EQ(User_Config::default_server, 0);
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[net]\n");  // no [download]: web_server is not added
}

TEST_F(UserConfigTest, PerUserValuesReadAndWriteTheirOwnSection) {
  User_Config::LoadConfig("[u1]\nflag=1\ntwo=2\nratio=0.5\nname=Ana\n[other]\nflag=1\n");
  User_Config::curUid = "u1";
  EXPECT_TRUE(User_Config::GetBoolean("flag"));
  EXPECT_FALSE(User_Config::GetBoolean("two"));  // only 1 is true
  EXPECT_FALSE(User_Config::GetBoolean("missing"));
  EXPECT_EQ(User_Config::GetInt("two"), 2);
  EXPECT_FLOAT_EQ(User_Config::GetFloat("ratio"), 0.5f);
  EXPECT_EQ(User_Config::GetString("name"), "Ana");
  EXPECT_THROW(User_Config::GetInt("name"), engine::FormatError);

  // A missing section answers the defaults, not the section read last.
  EXPECT_TRUE(User_Config::GetBoolean("other", "flag"));
  EXPECT_FALSE(User_Config::GetBoolean("nobody", "flag"));
  EXPECT_EQ(User_Config::GetInt("nobody", "flag"), 0);
  EXPECT_EQ(User_Config::GetFloat("nobody", "flag"), 0.0f);
  EXPECT_EQ(User_Config::GetString("nobody", "flag"), "");

  User_Config::SetBoolean("flag", false);
  User_Config::SetInt("count", -3);
  User_Config::SetFloat("volume", 0.7f);
  User_Config::SetString("name", "Bo");
  User_Config::SetBoolean("u2", "seen", true);
  User_Config::curUid = "";
  User_Config::SetInt("n", 1);  // an empty uid names the section ""
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[u1]\nflag=0\ntwo=2\nratio=0.5\nname=Bo\ncount=-3\nvolume=0.7\n[other]\nflag=1\n"
            "[u2]\nseen=1\n[]\nn=1\n");
  EXPECT_EQ(User_Config::GetInt("n"), 1);
  EXPECT_TRUE(User_Config::GetBoolean("u2", "seen"));
}

TEST_F(UserConfigTest, PerUserWritesBeforeAnyLoadAreDroppedWithAWarning) {
  LogCapture log;
  User_Config::SetInt("u1", "n", 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"n\" is not stored"));
  EXPECT_EQ(User_Config::GetInt("u1", "n"), 0);
  // The first load still takes its text.
  User_Config::LoadConfig("[appsetting]\nlocalization=X\n");
  EXPECT_EQ(User_Config::localization, "X");
}

TEST_F(UserConfigTest, GlobalSettingsAreCreatedFromTheFieldsOrReadWithThemAsDefaults) {
  User_Config::LoadConfig("[appsetting]\n");
  User_Config::quality = 2;
  User_Config::LoadGlobalSystemSetting();
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()),
            "[appsetting]\n[gameSetting]\nquality=2\nisMusic=1\nisAudio=1\nMusicVolumn=0.7\nSoundVolumn=0.7\n"
            "powSaving=0\nnoticesTime=\n");

  User_Config::ResetConfig("[gameSetting]\nisAudio=0\nSoundVolumn=0.25\n");
  User_Config::quality = 2;
  User_Config::noticesTime = "kept";
  User_Config::LoadGlobalSystemSetting();
  EXPECT_EQ(User_Config::quality, 2);
  EXPECT_EQ(User_Config::isSound, 0);
  EXPECT_FLOAT_EQ(User_Config::SoundVolumn, 0.25f);
  EXPECT_FLOAT_EQ(User_Config::MusicVolumn, 0.7f);
  EXPECT_EQ(User_Config::noticesTime, "kept");

  // A value the scripts stored that is no number fails the read, changing no field.
  User_Config::SetString("gameSetting", "MusicVolumn", "loud");
  User_Config::SetString("gameSetting", "quality", "4");
  EXPECT_THROW(User_Config::LoadGlobalSystemSetting(), engine::FormatError);
  EXPECT_EQ(User_Config::quality, 2);
}

TEST_F(UserConfigTest, OnlyTheFirstTextMakesTheModel) {
  User_Config::LoadConfig("[appsetting]\nlocalization=First\n");
  User_Config::Initilize("[appsetting]\nlocalization=Ignored\n");
  User_Config::LoadConfig("[appsetting]\nlocalization=Second\n");
  EXPECT_EQ(User_Config::localization, "First");
  User_Config::ResetConfig("[appsetting]\nlocalization=Third\n");
  EXPECT_EQ(User_Config::localization, "Third");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[appsetting]\nlocalization=Third\n");
}

// A configuration lasts one run: after an engine reset the fields are as at start and the next text makes
// the model.
TEST_F(UserConfigTest, AnEngineResetForgetsTheModelAndGivesTheFieldsTheirInitialValues) {
  StartWith(Fixture("full_config.txt"));
  User_Config::SetServerList(nlohmann::json::parse(R"([{"sid": 3}])"));
  User_Config::curUid = "u1001";
  ASSERT_EQ(User_Config::GetInt("count"), 42);

  engine::Engine::Reset();
  EXPECT_EQ(User_Config::update, 1);
  EXPECT_EQ(User_Config::localization, "");
  EXPECT_EQ(User_Config::appId, 0);
  EXPECT_EQ(User_Config::user_account, "");
  EXPECT_EQ(User_Config::user_password, "");
  EXPECT_EQ(User_Config::ip, std::nullopt);
  EXPECT_EQ(User_Config::default_server, 0);
  EXPECT_EQ(User_Config::fpsInterval, 10);
  EXPECT_FLOAT_EQ(User_Config::MusicVolumn, 0.7f);
  EXPECT_EQ(User_Config::curUid, "");
  EXPECT_FALSE(User_Config::serverList.has_value());
  LogCapture log;
  User_Config::SetInt("u1001", "count", 1);  // no model: nothing is stored
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no configuration is loaded"));
  EXPECT_EQ(User_Config::GetInt("u1001", "count"), 0);

  User_Config::LoadConfig("[appsetting]\nlocalization=Next\n");
  EXPECT_EQ(User_Config::localization, "Next");
  EXPECT_EQ(User_Config::channel, "Tavrin");
}

TEST_F(UserConfigTest, SaveWritesTheModelWholeToItsTarget) {
  User_Config::Save();  // no model: no file
  EXPECT_FALSE(fs::exists(ConfigPath()));

  User_Config::LoadConfig("[appsetting]\nlocalization=X\n");
  Brimwick::AppConst::DebugMode = true;
  fs::create_directories(DataFolder() / "Resources");
  User_Config::Save();
  EXPECT_FALSE(fs::exists(ConfigPath()));
  EXPECT_EQ(ReadFile(DataFolder() / "Resources" / "config.txt"), "[appsetting]\nlocalization=X\n");
}

TEST_F(UserConfigTest, AFailedSaveIsLoggedAndKeepsFileAndModelForTheNextSave) {
  StartWith("[appsetting]\nlocalization=X\n");
  User_Config::SetString("u1", "n", "1");
  LogCapture log;
  engine::InjectWriteFailure(ENOSPC);
  User_Config::Save();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Save config exception: Disk full"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\nStacktrace:"));
  EXPECT_EQ(ReadFile(ConfigPath()), "[appsetting]\nlocalization=X\n");
  EXPECT_FALSE(fs::exists(ConfigPath().string() + ".new"));

  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), "[appsetting]\nlocalization=X\n[u1]\nn=1\n");

  // A missing folder is an ordinary failure.
  fs::remove_all(DataFolder());
  log.Clear();
  User_Config::Save();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Save config exception: Could not write file"));
}

// A full device (or quota) is told to the player through the notice sink, by the error's code; any other
// failure only logs.
TEST_F(UserConfigTest, AFullDiskRaisesTheDiskFullNoticeOtherFailuresDoNot) {
  zr5::test::RecordedNotices notices{{"DISK_FULL", "tip-disk-full"}};
  User_Config::LoadConfig("[appsetting]\n");

  fs::remove_all(DataFolder());
  User_Config::Save();
  fs::create_directories(DataFolder());
  engine::InjectWriteFailure(EIO);
  User_Config::Save();
  EXPECT_TRUE(notices.Shown().empty());

  for (int error : {ENOSPC, EDQUOT}) {
    notices.Clear();
    engine::InjectWriteFailure(error);
    EXPECT_NO_THROW(User_Config::Save());
    ASSERT_EQ(notices.Shown().size(), 1u) << error;
    const Brimwick::Notice& notice = notices.Shown()[0];
    EXPECT_EQ(notice.code, Brimwick::NoticeCode::DiskFull);
    EXPECT_EQ(notice.text, "tip-disk-full");
    EXPECT_EQ(notice.cause, std::error_code(error, std::generic_category()));
    EXPECT_EQ(notice.buttons, Quillmore::MessageBox::MessageBoxButtons::OK);
    EXPECT_FALSE(notice.onAnswer);
  }
}

struct BadText {
  const char* name;
  const char* text;
  bool duplicate;
};

// One process per case: the model, once loaded, lives for the run.
class UserConfigBadTextTest : public UserConfigTest, public ::testing::WithParamInterface<BadText> {};

TEST_P(UserConfigBadTextTest, ChangesNothingSoThePackagedCopyCanBeLoadedInstead) {
  const BadText& c = GetParam();
  const std::string packaged = "[appsetting]\nlocalization=Packaged\n";
  User_Config::localization = "before";
  if (c.duplicate) {
    EXPECT_THROW(User_Config::LoadConfig(c.text), engine::DuplicateKeyError);
  } else {
    EXPECT_THROW(User_Config::LoadConfig(c.text), engine::FormatError);
  }
  EXPECT_EQ(User_Config::localization, "before");
  EXPECT_EQ(User_Config::user_account, "");
  // No model was kept, so the packaged copy loads in its place, and Save writes that.
  User_Config::LoadConfig(packaged);
  EXPECT_EQ(User_Config::localization, "Packaged");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), packaged);

  // Replacing a loaded model with the bad text keeps the loaded one.
  EXPECT_ANY_THROW(User_Config::ResetConfig(c.text));
  EXPECT_EQ(User_Config::localization, "Packaged");
  User_Config::Save();
  EXPECT_EQ(ReadFile(ConfigPath()), packaged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigBadTextTest,
    ::testing::Values(
        BadText{"DuplicateKey",
                "[appsetting]\nlocalization=X\n[user]\nuser_account=Ym9i\nuser_account=Ym9i\n", true},
        BadText{"BadInteger", "[appsetting]\nlocalization=X\nappId=12a\n", false},
        BadText{"EmptyInteger", "[appsetting]\nlocalization=X\n[download]\nupdate_mode=\n", false},
        BadText{"BadFrameRate", "[appsetting]\nlocalization=X\n[othersettings]\nfpsLow=fast\n", false},
        // Read later by the global settings and by the web address, so refused up front too.
        BadText{"BadVolume",
                "[appsetting]\nlocalization=X\n[user]\nuser_account=Ym9i\n[gameSetting]\nMusicVolumn=loud\n",
                false},
        BadText{"BadServerNumberInSdkBuild",
                "[appsetting]\ninternal_sdk=1\nlocalization=X\n[net]\ndefault_serverno=x\n", false}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Config
