#include "foundation/config/user_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/stacktrace.hpp>
#include <cctype>
#include <exception>

#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/secret_store.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/detail/base64.h"
#include "foundation/paths/file_read.h"
#include "foundation/paths/util.h"
#include "foundation/services/notices.h"
#include "foundation/text/encoding.h"

#ifndef ZR5_VOICE_MD5_STRING
#define ZR5_VOICE_MD5_STRING ""
#endif

namespace Config {
namespace {

using Quillmore::IniFile;

// The numeric settings that loading and start-up read. A text in which one of them is not a number is
// refused as a whole, so start-up can fall back to the packaged copy instead of stopping half-way.
struct NumericKey {
  std::string_view section;
  std::string_view key;
  bool isFloat;
};
constexpr NumericKey kNumericKeys[] = {
    {"appsetting", "internal_sdk", false}, {"appsetting", "use_dadian", false},
    {"appsetting", "ios_root", false},     {"appsetting", "appId", false},
    {"appsetting", "pId", false},          {"appsetting", "sdkType", false},
    {"download", "update_mode", false},    {"othersettings", "fpsInterval", false},
    {"othersettings", "fpsLow", false},    {"othersettings", "fpsHigh", false},
    {"net", "default_serverno", false},    {"gameSetting", "powSaving", false},
    {"gameSetting", "quality", false},     {"gameSetting", "isMusic", false},
    {"gameSetting", "isAudio", false},     {"gameSetting", "MusicVolumn", true},
    {"gameSetting", "SoundVolumn", true},
};

void CheckNumbers(IniFile& ini) {
  for (const NumericKey& n : kNumericKeys) {
    if (!ini.goTo(n.section) || !ini.IsContainsName(n.key)) continue;
    if (n.isFloat) {
      ini.GetValue_Float(n.key, 0);
    } else {
      ini.GetValue_Int(n.key, 0);
    }
  }
}

std::unique_ptr<IniFile> ParseChecked(std::string_view content) {
  auto fresh = std::make_unique<IniFile>(content, false);
  CheckNumbers(*fresh);
  return fresh;
}

// The text of base64 of UTF-8; engine::FormatError (without the value) when it is not base64.
std::string DecodeStored(std::string_view encoded) {
  return Quillmore::Encoding::GetString(foundation::detail::Base64Decode(encoded));
}

std::string EncodeStored(std::string_view text) {
  return foundation::detail::Base64Encode(Quillmore::Encoding::GetBytes(text));
}

bool WarnWithoutModel(const std::unique_ptr<IniFile>& model, std::string_view key) {
  if (model) return false;
  engine::Log::Warning("User_Config: no configuration is loaded; \"{}\" is not stored", key);
  return true;
}

}  // namespace

const std::string User_Config::VOICE_MD5_STRING = ZR5_VOICE_MD5_STRING;

// --- Loading and saving ---

void User_Config::Initilize(std::string_view configContent) {
  if (!config_file) config_file = std::make_unique<IniFile>(configContent, false);
}

void User_Config::LoadConfig(std::string_view configContent) {
  if (!config_file) {
    config_file = ParseChecked(configContent);
  } else {
    CheckNumbers(*config_file);
  }
  FillFields();
}

void User_Config::ResetConfig(std::string_view content) {
  config_file = ParseChecked(content);
  FillFields();
}

void User_Config::FillFields() {
  IniFile& ini = *config_file;
  if (ini.goTo("appsetting")) {
    internal_sdk = ini.GetValue_Int("internal_sdk", 0);
    logoName = ini.GetValue_String("logo_name", "");
    use_dadian = ini.GetValue_Int("use_dadian", 1);
    localization = ini.GetValue_String("localization", "Default");
    channel = ini.GetValue_String("channel", "Tavrin");
    ios_root = ini.GetValue_Int("ios_root", 0);
    appId = ini.GetValue_Int("appId", 0);
    pId = ini.GetValue_Int("pId", 0);
    sdkType = ini.GetValue_Int("sdkType", 0);
    apk_info = ini.GetValue_String("apk_info", "");
  }
  if (ini.goTo("download")) {
    sdk_server_url = ini.GetValue_String("sdk_server_link", "");
    cdn_server_url = ini.GetValue_String("cdn_server_link", "");
    resource_server = ini.GetValue_String("resource_server", "");
    apk_server = ini.GetValue_String("apk_server", "");
    payUrl = ini.GetValue_String("pay_url", "");
    update = ini.GetValue_Int("update_mode", 0);
  }
  if (ini.goTo("othersettings")) {
    const std::int32_t interval = ini.GetValue_Int("fpsInterval", 0);
    const std::int32_t low = ini.GetValue_Int("fpsLow", 0);
    const std::int32_t high = ini.GetValue_Int("fpsHigh", 0);
    fpsInterval = interval == 0 ? 10 : interval;
    fpsLow = low == 0 ? 15 : low;
    fpsHigh = high == 0 ? 20 : high;
  }
  if (internal_sdk == 1) return;

  bool passwordMoved = false;
  if (ini.goTo("user")) {
    const std::string account = ini.GetValue_String("user_account", "");
    if (!account.empty()) {
      try {
        user_account = DecodeStored(account);
      } catch (const std::exception& e) {
        engine::Log::Error("get user account error: {}", e.what());
      }
    }
    // An earlier version kept the password in the file; it moves to the secret store, and the key leaves
    // the file only once the store holds it.
    const std::string legacy = ini.GetValue_String("user_password", "");
    std::optional<std::string> legacyPassword;
    if (!legacy.empty()) {
      try {
        legacyPassword = DecodeStored(legacy);
        engine::SecretStore::Current().Set(user_account, *legacyPassword);
        ini.RemoveKey("user_password");
        passwordMoved = true;
      } catch (const std::exception& e) {
        engine::Log::Error("get user password error: {}", e.what());
      }
    }
    if (legacyPassword) {
      // Moved, or left in the file because the store refused it: either way the saved password.
      user_password = *legacyPassword;
    } else {
      try {
        user_password = engine::SecretStore::Current().Get(user_account).value_or("");
      } catch (const std::exception& e) {
        engine::Log::Error("get user password error: {}", e.what());
        user_password.clear();
      }
    }
  }
  if (ini.goTo("net")) {
    default_server = ini.GetValue_Int("default_serverno", 0);
    ip = fmt::format("{0}:{1}", ini.GetValue_String("server_ip", ""), ini.GetValue_String("server_port", ""));
    gm_url = ini.GetValue_String("gm_url", "");
  }
  if (ini.goTo("download")) {
    std::string link = ini.GetValue_String("server_link", "");
    if (link.find("http://") == std::string::npos && link.find("https://") == std::string::npos) {
      link = "http://" + link;
    }
    server_url = std::move(link);
  }
  // The clear text leaves the file now, not at whenever the scripts next save.
  if (passwordMoved) Save();
}

void User_Config::LoadGlobalSystemSetting() {
  if (!config_file) return;
  IniFile& ini = *config_file;
  if (!ini.goTo("gameSetting")) {
    SetGlobalSystemSetting();
    return;
  }
  // Read everything before assigning anything, so a value that is not a number changes no field.
  const std::int32_t newPowSaving = ini.GetValue_Int("powSaving", powSaving);
  const std::int32_t newQuality = ini.GetValue_Int("quality", quality);
  const std::int32_t newIsMusic = ini.GetValue_Int("isMusic", isMusic);
  const std::int32_t newIsSound = ini.GetValue_Int("isAudio", isSound);
  const float newMusicVolumn = ini.GetValue_Float("MusicVolumn", MusicVolumn);
  const float newSoundVolumn = ini.GetValue_Float("SoundVolumn", SoundVolumn);
  powSaving = newPowSaving;
  quality = newQuality;
  isMusic = newIsMusic;
  isSound = newIsSound;
  MusicVolumn = newMusicVolumn;
  SoundVolumn = newSoundVolumn;
  if (ini.IsContainsName("noticesTime")) noticesTime = ini.GetValue_String("noticesTime", "");
}

void User_Config::SetGlobalSystemSetting() {
  if (WarnWithoutModel(config_file, "gameSetting")) return;
  IniFile& ini = *config_file;
  ini.SetSelctor("gameSetting");
  ini.SetInt("quality", quality);
  ini.SetInt("isMusic", isMusic);
  ini.SetInt("isAudio", isSound);
  ini.SetFloat("MusicVolumn", MusicVolumn);
  ini.SetFloat("SoundVolumn", SoundVolumn);
  ini.SetInt("powSaving", powSaving);
  ini.SetString("noticesTime", noticesTime.value_or(""));
}

void User_Config::Save() {
  if (!config_file) return;
  WriteModel(Brimwick::Util::DataPath() +
             (Brimwick::AppConst::DebugMode ? "Resources/config.txt" : "config.txt"));
}

void User_Config::SaveInEditorModel() {
  if (!config_file) return;
  WriteModel("Assets/Resources/config.txt");
}

void User_Config::WriteModel(const std::string& target) {
  try {
    engine::WriteFileAtomically(target, config_file->ToString());
  } catch (const std::exception& e) {
    engine::Log::Error("Save config exception: {0}\nStacktrace:{1}", e.what(),
                       boost::stacktrace::to_string(boost::stacktrace::stacktrace()));
    // A full device is told to the player; the notice sink never throws, so the save stays a logged failure.
    if (const std::error_code cause = engine::ErrorCodeOf(e); Brimwick::IsDiskFull(cause))
      Brimwick::Notices::Show({.code = Brimwick::NoticeCode::DiskFull,
                               .text = Brimwick::Notices::Tip("DISK_FULL"),
                               .cause = cause});
  }
}

// --- Setters of stored settings ---

void User_Config::SetUserInfo(std::string_view name, std::string_view password) {
  user_account = name;
  user_password = password;
  if (config_file) {
    config_file->SetSelctor("user");
    if (config_file->goTo("appsetting")) config_file->SetInt("internal_sdk", internal_sdk);
  }
  if (internal_sdk == 1) return;
  if (config_file) {
    config_file->SetSelctor("user");
    config_file->SetString("user_account", EncodeStored(name));
  }
  engine::SecretStore::Current().Set(name, password);
  // A legacy entry that could not be moved earlier is stale now; left in, the next load would put it over
  // the password just stored.
  if (config_file && config_file->goTo("user")) config_file->RemoveKey("user_password");
}

void User_Config::SetWebServerUrl(std::string_view url) {
  web_url = foundation::CombinePath(url, LuaConst::osDir());
  std::replace(web_url.begin(), web_url.end(), '\\', '/');
  engine::Log::Info("set web url: {}", web_url);
  if (!config_file) return;
  if (config_file->goTo("download")) config_file->SetString("web_server", url);
  if (config_file->goTo("net")) default_server = config_file->GetValue_Int("default_serverno", 0);
}

void User_Config::SetLoginServerInfo(const ServerInfo& serverInfo) {
  if (!config_file || !config_file->goTo("net")) return;
  if (internal_sdk != 1) {
    const std::string address = serverInfo.serverIp.value_or("");
    const std::string port = serverInfo.serverPort.value_or("");
    config_file->SetString("server_ip", address);
    config_file->SetString("server_port", port);
    ip = address + ":" + port;
  }
  default_server = serverInfo.serverNo;
  config_file->SetInt("default_serverno", serverInfo.serverNo);
}

void User_Config::SetDefaultServer(std::int32_t serverNo) {
  if (default_server <= 0) default_server = serverNo;
}

// --- Per-user values ---

bool User_Config::GetBoolean(std::string_view key) {
  return GetBoolean(curUid, key);
}

bool User_Config::GetBoolean(std::string_view group, std::string_view key) {
  return GetInt(group, key) == 1;
}

std::int32_t User_Config::GetInt(std::string_view key) {
  return GetInt(curUid, key);
}

std::int32_t User_Config::GetInt(std::string_view group, std::string_view key) {
  // goTo keeps the old selection when the section is missing, so its result must be checked.
  if (!config_file || !config_file->goTo(group)) return 0;
  return config_file->GetValue_Int(key, 0);
}

float User_Config::GetFloat(std::string_view key) {
  return GetFloat(curUid, key);
}

float User_Config::GetFloat(std::string_view group, std::string_view key) {
  if (!config_file || !config_file->goTo(group)) return 0;
  return config_file->GetValue_Float(key, 0);
}

std::string User_Config::GetString(std::string_view key) {
  return GetString(curUid, key);
}

std::string User_Config::GetString(std::string_view group, std::string_view key) {
  if (!config_file || !config_file->goTo(group)) return {};
  return config_file->GetValue_String(key, "");
}

void User_Config::SetBoolean(std::string_view key, bool value) {
  SetBoolean(curUid, key, value);
}

void User_Config::SetBoolean(std::string_view group, std::string_view key, bool value) {
  SetInt(group, key, value ? 1 : 0);
}

void User_Config::SetInt(std::string_view key, std::int32_t value) {
  SetInt(curUid, key, value);
}

void User_Config::SetInt(std::string_view group, std::string_view key, std::int32_t value) {
  if (WarnWithoutModel(config_file, key)) return;
  config_file->SetSelctor(group);
  config_file->SetInt(key, value);
}

void User_Config::SetFloat(std::string_view key, float value) {
  SetFloat(curUid, key, value);
}

void User_Config::SetFloat(std::string_view group, std::string_view key, float value) {
  if (WarnWithoutModel(config_file, key)) return;
  config_file->SetSelctor(group);
  config_file->SetFloat(key, value);
}

void User_Config::SetString(std::string_view key, std::string_view value) {
  SetString(curUid, key, value);
}

void User_Config::SetString(std::string_view group, std::string_view key, std::string_view value) {
  if (WarnWithoutModel(config_file, key)) return;
  config_file->SetSelctor(group);
  config_file->SetString(key, value);
}

}  // namespace Config
