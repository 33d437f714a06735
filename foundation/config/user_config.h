#pragma once
// The application's configuration: every setting of config.txt, a few values that start-up and the
// scripts set at run time, and the login reply's server and role lists. A static class used on the main
// thread only; every public member is script-visible, so the scripts read and change settings directly
// and decide when to save.
//
// The text of config.txt is held in one INI model from which the fields are filled; edits go to the fields
// and to that model, and Save writes the model back as the whole file. The saved account password never
// goes into the file: it lives in the protected secret store (engine/platform/secret_store.h), keyed by
// the account name.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "foundation/config/ini_file.h"
#include "foundation/config/role_info.h"
#include "foundation/config/server_info.h"

namespace Config {

class User_Config {
 public:
  User_Config() = delete;

  // --- Settings. Initial values as given; the config.txt section and key that fill them in brackets. ---

  // [download] update_mode; the hot update runs when it is 1.
  static inline std::int32_t update = 1;
  // SetWebServerUrl: the content server's folder for this platform.
  static inline std::string web_url;
  // [download] server_link, with "http://" put in front unless it names "http://" or "https://".
  static inline std::string server_url;
  // [net] default_serverno; SetLoginServerInfo; SetDefaultServer.
  static inline std::int32_t default_server = 0;
  // [appsetting] internal_sdk; 1 means the platform SDK owns login.
  static inline std::int32_t internal_sdk = 0;
  static inline std::string apk_info;         // [appsetting] apk_info
  static inline std::string localization;     // [appsetting] localization ("Default" when the key is missing)
  static inline std::string channel;          // [appsetting] channel ("Tavrin" when the key is missing)
  static inline std::int32_t ios_root = 0;    // [appsetting] ios_root
  static inline std::int32_t appId = 0;       // [appsetting] appId
  static inline std::int32_t pId = 0;         // [appsetting] pId
  static inline std::int32_t sdkType = 0;     // [appsetting] sdkType
  static inline std::string payUrl;           // [download] pay_url
  static inline std::string logoName;         // [appsetting] logo_name
  static inline std::string sdk_server_url;   // [download] sdk_server_link
  static inline std::string cdn_server_url;   // [download] cdn_server_link
  static inline std::string resource_server;  // [download] resource_server
  static inline std::string apk_server;       // [download] apk_server
  // [user] user_account, stored as base64 of the UTF-8 text; untouched while internal_sdk is 1.
  static inline std::string user_account;
  // The secret store's entry for user_account; never in config.txt.
  static inline std::string user_password;
  static inline std::string gm_url;  // [net] gm_url
  // "{server_ip}:{server_port}" of [net]; SetLoginServerInfo. None before.
  static inline std::optional<std::string> ip;
  static inline std::int32_t fightStatus = 0;
  // [gameSetting] noticesTime. None before.
  static inline std::optional<std::string> noticesTime;
  static inline std::int32_t quality = 1;     // [gameSetting] quality
  static inline std::int32_t isMusic = 1;     // [gameSetting] isMusic
  static inline float MusicVolumn = 0.7f;     // [gameSetting] MusicVolumn
  static inline std::int32_t isSound = 1;     // [gameSetting] isAudio
  static inline float SoundVolumn = 0.7f;     // [gameSetting] SoundVolumn
  static inline std::int32_t powSaving = 0;   // [gameSetting] powSaving
  static inline std::int32_t use_dadian = 1;  // [appsetting] use_dadian
  // Names the section of the per-user values.
  static inline std::string curUid;
  static inline std::string showVersion;
  static inline bool show18Img = false;
  static inline std::int32_t blockShakeCamera = 0;
  static inline std::int32_t fpsInterval = 10;  // [othersettings] fpsInterval; a 0 becomes 10
  static inline std::int32_t fpsLow = 15;       // [othersettings] fpsLow; a 0 becomes 15
  static inline std::int32_t fpsHigh = 20;      // [othersettings] fpsHigh; a 0 becomes 20
  static inline std::string soundIp;
  static inline std::int32_t soundPort = 0;
  static inline std::string soundToken;
  // The voice service's signing key, from the build setting ZR5_VOICE_MD5_STRING (empty when unset).
  static const std::string VOICE_MD5_STRING;

  // --- The login reply's lists: none until first filled. ---

  static inline std::optional<std::vector<ServerInfo>> serverList;
  static inline std::optional<std::vector<ServerInfo>> lastServerList;
  static inline std::optional<std::vector<RoleInfo>> roleInfoList;

  // --- Loading and saving ---

  // Creates the INI model from the text when there is none yet (a later call does nothing, whatever its
  // text). A text that does not parse throws the parse error and leaves no model.
  static void Initilize(std::string_view configContent);
  // Initilize, then fills the fields from the model section by section, each only when its section exists;
  // with internal_sdk 1 the [user] and [net] sections and server_link are not read. A legacy user_password
  // entry is moved into the secret store and config.txt is saved at once without it.
  //
  // All or nothing: a text that does not parse (engine::DuplicateKeyError), or one whose numeric settings
  // do not parse as numbers (engine::FormatError, also for [gameSetting] and [net], which later calls
  // read), throws before any field or the model changes, so the caller can fall back to another text.
  static void LoadConfig(std::string_view configContent);
  // Replaces the model with the new text and fills the fields from it, all or nothing as LoadConfig.
  static void ResetConfig(std::string_view content);
  // Reads [gameSetting], a missing key keeping the field's value; creates the section from the fields
  // when it is missing. engine::FormatError, changing no field, for a value that is not a number.
  static void LoadGlobalSystemSetting();
  // Stores quality, isMusic, isAudio, MusicVolumn, SoundVolumn, powSaving and noticesTime into
  // [gameSetting], creating it when missing. Does not save.
  static void SetGlobalSystemSetting();
  // Writes the model as the whole file DataPath + "config.txt" (DataPath + "Resources/config.txt" in
  // DebugMode), replacing it atomically. Nothing without a model. A failure is logged (and a full disk
  // raises the notice DiskFull with the tip "DISK_FULL"); the model and the fields stay, so a later Save can
  // succeed.
  static void Save();
  // Writes the model to the project-relative "Assets/Resources/config.txt"; a development aid.
  static void SaveInEditorModel();

  // --- Setters of stored settings; none of them saves. ---

  // Sets user_account and user_password; selects [user] (created when missing), records internal_sdk in
  // [appsetting] when that exists; unless internal_sdk is 1 stores base64 of `name` as [user]
  // user_account and `password` in the secret store under `name`. engine::IoError when the store cannot
  // keep it.
  static void SetUserInfo(std::string_view name, std::string_view password);
  // web_url becomes `url` joined with the platform folder "Android" ("\" turned into "/"); the raw `url`
  // goes to [download] web_server when that exists, and default_server is reloaded from [net].
  static void SetWebServerUrl(std::string_view url);
  // With a model that has [net]: unless internal_sdk is 1 stores the server's address and port and sets
  // ip; then makes the server's number the default server, in the field and in [net].
  static void SetLoginServerInfo(const ServerInfo& serverInfo);
  // Sets default_server only while it is 0 or negative; touches no file.
  static void SetDefaultServer(std::int32_t serverNo);

  // --- Per-user values: the section named curUid (one-key forms) or `group`. ---

  // True when the section exists and the key's integer value is 1.
  static bool GetBoolean(std::string_view key);
  static bool GetBoolean(std::string_view group, std::string_view key);
  // The stored value; 0, 0 or the empty text when the section or the key is missing. A stored text that is
  // not a number throws engine::FormatError.
  static std::int32_t GetInt(std::string_view key);
  static std::int32_t GetInt(std::string_view group, std::string_view key);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view group, std::string_view key);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view group, std::string_view key);
  // Select the section, creating it when missing, and store the value (a boolean as 1 or 0). Without a
  // loaded configuration nothing is stored and a warning is logged.
  static void SetBoolean(std::string_view key, bool value);
  static void SetBoolean(std::string_view group, std::string_view key, bool value);
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetInt(std::string_view group, std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetFloat(std::string_view group, std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetString(std::string_view group, std::string_view key, std::string_view value);

  // --- Server and role lists ---
  //
  // `list` is the login reply's array as decoded from JSON: an array of objects whose values are read
  // through their text form (a number 12 and a string "12" are alike). A script binding converts a Lua
  // table into this form. An absent or null key leaves the field at its default. The records of one call
  // are appended only after the whole list parsed: a list that is not an array, an entry that is not an
  // object, or an integer field whose text is not a 32-bit integer throws engine::FormatError and leaves
  // the stored list as it was. No Set clears what is held.

  // Appends the servers, then sorts the whole serverList by serverNo, highest first (equal numbers in no
  // particular order). Keys: sid, name, nickname (trimmed), addr, port, status, isNew, openTime,
  // playerLevel, tips, closeTip, openTip, enter_status.
  static void SetServerList(const nlohmann::json& list);
  // Appends the servers to lastServerList in the reply's order.
  static void SetLastServerList(const nlohmann::json& list);
  // Appends the roles to roleInfoList in order. Keys: id, sid, pid, accountName, roleName, roleLv, vipLv.
  static void SetRoleInfoList(const nlohmann::json& list);

  // The same in two steps, for a reply read off the main thread: the records of a list (pure, any thread;
  // engine::FormatError as above, naming the list as `name`), then the Set that takes them (main thread).
  static std::vector<ServerInfo> ReadServers(const nlohmann::json& list, std::string_view name);
  static std::vector<RoleInfo> ReadRoles(const nlohmann::json& list);
  static void SetServerList(std::vector<ServerInfo> servers);
  // Sorts records as SetServerList sorts the list (pure, any thread), so that a list read off the main
  // thread is sorted there.
  static void SortServers(std::vector<ServerInfo>& servers);
  static void SetLastServerList(std::vector<ServerInfo> servers);
  static void SetRoleInfoList(std::vector<RoleInfo> roles);
  // For each role in order, the first server of `list` with the role's sid takes the role's level as its
  // playerLevel. Nothing without a role list.
  static void SetServerListLevel(std::vector<ServerInfo>& list);
  // The first server of serverList numbered default_server: its non-empty nickname, else its name; the
  // empty text without a list or a match.
  static std::string GetCurServerName();

 private:
  static void FillFields();
  static void WriteModel(const std::string& target);

  // Not script-visible. Never parses with debug logging on, which would log a legacy password.
  static inline std::unique_ptr<Quillmore::IniFile> config_file;

  // A configuration belongs to the run that loaded it: an engine reset drops the model and gives every
  // field above its initial value.
  static inline const bool resetRegistered_ =
      (engine::RestoreAtReset(update, web_url, server_url, default_server, internal_sdk, apk_info,
                              localization, channel, ios_root, appId, pId, sdkType, payUrl, logoName,
                              sdk_server_url, cdn_server_url, resource_server, apk_server, user_account,
                              user_password, gm_url, ip, fightStatus, noticesTime, quality, isMusic,
                              MusicVolumn, isSound, SoundVolumn, powSaving, use_dadian, curUid, showVersion,
                              show18Img, blockShakeCamera, fpsInterval, fpsLow, fpsHigh, soundIp, soundPort,
                              soundToken, serverList, lastServerList, roleInfoList),
       engine::Engine::AddResetListener([] { config_file.reset(); }), true);
};

}  // namespace Config
