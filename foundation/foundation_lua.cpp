/*
 * Registers the foundation classes with a Lua state, so that scripts can use the configuration,
 * the clock, the scene and path helpers, INI files and MD5 digests. BindFoundation is the entry
 * point; it runs the Bind helpers and then registers the remaining classes itself. Each
 * registration is a chain on engine::LuaClass that pairs a script name with a C++ member or a
 * lambda. Lambdas stand where a C++ signature does not suit a script, for instance to leave out a
 * default argument, to turn a table into a rectangle or to copy a result into a vector.
 */
#include "foundation/foundation_lua.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/lua/lua_json.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_state.h"
#include "engine/math/rect.h"
#include "engine/net/http.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "foundation/config/app_const.h"
#include "foundation/config/ini_file.h"
#include "foundation/config/role_info.h"
#include "foundation/config/server_info.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/util.h"
#include "foundation/scene/engine_tools.h"
#include "foundation/scene/scene_helper.h"
#include "foundation/services/singleton_lua.h"
#include "foundation/services/time_manager.h"

namespace Brimwick {
namespace {

using nlohmann::json;

// A login reply's list as scripts give it: a table of tables. An empty Lua table reads as an empty list,
// so an entry written as {} is taken as a record without keys.
json Records(json list) {
  // Only empty arrays directly in the list are changed: [[], {"a": 1}] becomes [{}, {"a": 1}]. An
  // empty outer list stays an empty list, and empty arrays deeper inside a record keep their type.
  // The parameter is a copy, so the caller's value is not touched.
  if (list.is_array())
    for (json& entry : list)
      if (entry.is_array() && entry.empty()) entry = json::object();
  // A value that is not an array comes back unchanged; this helper does not reject it.
  return list;
}

// Registers the two plain record types that the configuration's lists are made of. Both get a
// constructor without arguments, so a script makes an empty record and then fills its fields one
// by one.
void BindRecords(engine::LuaState& lua) {
  engine::LuaClass<RoleInfo>(lua, "RoleInfo")
      .Constructor<>()
      .Field("id", &RoleInfo::id)
      .Field("sid", &RoleInfo::sid)
      .Field("pid", &RoleInfo::pid)
      .Field("accountName", &RoleInfo::accountName)
      .Field("roleName", &RoleInfo::roleName)
      .Field("roleLevel", &RoleInfo::roleLevel)
      .Field("vipLevel", &RoleInfo::vipLevel);

  // SetServerListLevel in BindUserConfig takes pointers to objects of this class and writes its
  // results back into them, so a field added to ServerInfo travels with that copy even when it is
  // not bound here.
  engine::LuaClass<ServerInfo>(lua, "ServerInfo")
      .Constructor<>()
      .Field("serverNo", &ServerInfo::serverNo)
      .Field("serverName", &ServerInfo::serverName)
      .Field("serverIp", &ServerInfo::serverIp)
      .Field("serverPort", &ServerInfo::serverPort)
      .Field("status", &ServerInfo::status)
      .Field("isNew", &ServerInfo::isNew)
      .Field("openTime", &ServerInfo::openTime)
      .Field("playerLevel", &ServerInfo::playerLevel)
      .Field("isOpen", &ServerInfo::isOpen)
      .Field("other", &ServerInfo::other)
      .Field("hostId", &ServerInfo::hostId)
      .Field("corpId", &ServerInfo::corpId)
      .Field("tips", &ServerInfo::tips)
      .Field("closeTip", &ServerInfo::closeTip)
      .Field("openTip", &ServerInfo::openTip)
      .Field("enter_status", &ServerInfo::enter_status)
      .Field("serverNickName", &ServerInfo::serverNickName);
}

// The configuration. Its lists cross as tables of copies: a script changes a stored list by assigning the
// field a table of ServerInfo (or RoleInfo) objects.
void BindUserConfig(engine::LuaState& lua) {
  using Config::User_Config;
  using SV = std::string_view;
  // StaticField receives the address of the variable itself, so a script's assignment changes the
  // C++ value directly and runs none of the Set functions. The names in quotes are what scripts
  // look up; changing one breaks the scripts that use it, even if the C++ member keeps its name.
  // The Get and Set functions exist in two forms that differ by one more leading text; LuaOverload
  // names the parameter types because the plain address of an overloaded function is ambiguous.
  engine::LuaClass<User_Config>(lua, "Config.User_Config")
      .StaticField("update", &User_Config::update)
      .StaticField("web_url", &User_Config::web_url)
      .StaticField("server_url", &User_Config::server_url)
      .StaticField("default_server", &User_Config::default_server)
      .StaticField("internal_sdk", &User_Config::internal_sdk)
      .StaticField("apk_info", &User_Config::apk_info)
      .StaticField("localization", &User_Config::localization)
      .StaticField("channel", &User_Config::channel)
      .StaticField("ios_root", &User_Config::ios_root)
      .StaticField("appId", &User_Config::appId)
      .StaticField("pId", &User_Config::pId)
      .StaticField("sdkType", &User_Config::sdkType)
      .StaticField("payUrl", &User_Config::payUrl)
      .StaticField("logoName", &User_Config::logoName)
      .StaticField("sdk_server_url", &User_Config::sdk_server_url)
      .StaticField("cdn_server_url", &User_Config::cdn_server_url)
      .StaticField("resource_server", &User_Config::resource_server)
      .StaticField("apk_server", &User_Config::apk_server)
      .StaticField("user_account", &User_Config::user_account)
      .StaticField("user_password", &User_Config::user_password)
      .StaticField("gm_url", &User_Config::gm_url)
      .StaticField("ip", &User_Config::ip)
      .StaticField("fightStatus", &User_Config::fightStatus)
      .StaticField("noticesTime", &User_Config::noticesTime)
      .StaticField("quality", &User_Config::quality)
      .StaticField("isMusic", &User_Config::isMusic)
      .StaticField("MusicVolumn", &User_Config::MusicVolumn)
      .StaticField("isSound", &User_Config::isSound)
      .StaticField("SoundVolumn", &User_Config::SoundVolumn)
      .StaticField("powSaving", &User_Config::powSaving)
      .StaticField("use_dadian", &User_Config::use_dadian)
      .StaticField("curUid", &User_Config::curUid)
      .StaticField("showVersion", &User_Config::showVersion)
      .StaticField("show18Img", &User_Config::show18Img)
      .StaticField("blockShakeCamera", &User_Config::blockShakeCamera)
      .StaticField("fpsInterval", &User_Config::fpsInterval)
      .StaticField("fpsLow", &User_Config::fpsLow)
      .StaticField("fpsHigh", &User_Config::fpsHigh)
      .StaticField("soundIp", &User_Config::soundIp)
      .StaticField("soundPort", &User_Config::soundPort)
      .StaticField("soundToken", &User_Config::soundToken)
      .StaticField("VOICE_MD5_STRING", &User_Config::VOICE_MD5_STRING)
      .StaticField("serverList", &User_Config::serverList)
      .StaticField("lastServerList", &User_Config::lastServerList)
      .StaticField("roleInfoList", &User_Config::roleInfoList)
      .Static("Initilize", &User_Config::Initilize)
      .Static("LoadConfig", &User_Config::LoadConfig)
      .Static("ResetConfig", &User_Config::ResetConfig)
      .Static("LoadGlobalSystemSetting", &User_Config::LoadGlobalSystemSetting)
      .Static("SetGlobalSystemSetting", &User_Config::SetGlobalSystemSetting)
      .Static("Save", &User_Config::Save)
      .Static("SaveInEditorModel", &User_Config::SaveInEditorModel)
      .Static("SetUserInfo", &User_Config::SetUserInfo)
      .Static("SetWebServerUrl", &User_Config::SetWebServerUrl)
      .Static("SetLoginServerInfo", &User_Config::SetLoginServerInfo)
      .Static("SetDefaultServer", &User_Config::SetDefaultServer)
      .Static("GetBoolean", engine::LuaOverload<SV>(&User_Config::GetBoolean))
      .Static("GetBoolean", engine::LuaOverload<SV, SV>(&User_Config::GetBoolean))
      .Static("GetInt", engine::LuaOverload<SV>(&User_Config::GetInt))
      .Static("GetInt", engine::LuaOverload<SV, SV>(&User_Config::GetInt))
      .Static("GetFloat", engine::LuaOverload<SV>(&User_Config::GetFloat))
      .Static("GetFloat", engine::LuaOverload<SV, SV>(&User_Config::GetFloat))
      .Static("GetString", engine::LuaOverload<SV>(&User_Config::GetString))
      .Static("GetString", engine::LuaOverload<SV, SV>(&User_Config::GetString))
      .Static("SetBoolean", engine::LuaOverload<SV, bool>(&User_Config::SetBoolean))
      .Static("SetBoolean", engine::LuaOverload<SV, SV, bool>(&User_Config::SetBoolean))
      .Static("SetInt", engine::LuaOverload<SV, std::int32_t>(&User_Config::SetInt))
      .Static("SetInt", engine::LuaOverload<SV, SV, std::int32_t>(&User_Config::SetInt))
      .Static("SetFloat", engine::LuaOverload<SV, float>(&User_Config::SetFloat))
      .Static("SetFloat", engine::LuaOverload<SV, SV, float>(&User_Config::SetFloat))
      .Static("SetString", engine::LuaOverload<SV, SV>(&User_Config::SetString))
      .Static("SetString", engine::LuaOverload<SV, SV, SV>(&User_Config::SetString))
      // The login reply's lists: a table of tables keyed as the reply's JSON.
      .Static("SetServerList", [](const json& list) { User_Config::SetServerList(Records(list)); })
      .Static("SetLastServerList", [](const json& list) { User_Config::SetLastServerList(Records(list)); })
      .Static("SetRoleInfoList", [](const json& list) { User_Config::SetRoleInfoList(Records(list)); })
      // Takes a table of ServerInfo objects and gives the levels to those very objects.
      .Static("SetServerListLevel",
              [](const std::vector<ServerInfo*>& list) {
                // The configuration works on a vector of values while the script hands over
                // pointers to its own objects, so the records are copied in, given their levels
                // and copied back.
                std::vector<ServerInfo> servers;
                servers.reserve(list.size());
                // A null entry gets a default record instead of being skipped, which keeps both
                // vectors in step. For {a, null, c}, servers[2] is still the copy of c; with the
                // null left out it would sit at servers[1] and the loop below would pair the wrong
                // records.
                for (const ServerInfo* s : list) servers.push_back(s ? *s : ServerInfo{});
                // The loop below matches by index, so it relies on this call leaving the number
                // and order of the records as they are.
                User_Config::SetServerListLevel(servers);
                // The whole record is assigned, not just the level. If one object stands in the
                // list twice, the copy with the higher index is written last and stays. Null
                // entries are passed over, and their default records are discarded with the
                // vector.
                for (std::size_t i = 0; i < list.size(); ++i)
                  if (list[i]) *list[i] = servers[i];
              })
      .Static("GetCurServerName", &User_Config::GetCurServerName);
}

// Gives the points a vector of their own, so the table built for the script does not depend on the
// storage the points came from.
std::vector<engine::Vector3> ToList(const EngineTools::Points& points) {
  return {points.begin(), points.end()};
}

void BindEngineTools(engine::LuaState& lua) {
  using ET = EngineTools;
  using engine::Camera;
  using engine::Component;
  using engine::LuaOverload;
  using engine::SceneObject;
  using engine::Transform;
  // A function pointer carries no default arguments, so a shorter call needs its own lambda:
  // SetActive with two arguments leaves the rest to the C++ default, while &ET::SetActive binds
  // the full form. Entries that share a name are told apart by the number and types of their
  // arguments: GetSides(cam, 5) reaches the depth form and GetSides(cam, transform) the transform
  // form. GetSides and GetWorldCorners offer the same four argument shapes, so a change to one
  // usually belongs in the other too.
  engine::LuaClass<ET>(lua, "EngineTools")
      .Static("RandomRange", &ET::RandomRange)
      .Static("GetHierarchy", &ET::GetHierarchy)
      .Static("GetTypeName", [](const engine::Object* obj) { return ET::GetTypeName(obj); })
      .Static("RegisterUndo", &ET::RegisterUndo)
      .Static("SetDirty", &ET::SetDirty)
      .Static("AddChild", [](SceneObject* parent) { return ET::AddChild(parent); })
      .Static("AddChild", [](SceneObject* parent, bool undo) { return ET::AddChild(parent, undo); })
      .Static("AddChild",
              [](SceneObject* parent, const SceneObject* prefab) { return ET::AddChild(parent, prefab); })
      .Static("SetParent", &ET::SetParent)
      .Static("SetChildLayer", &ET::SetChildLayer)
      .Static("SetLayer", &ET::SetLayer)
      .Static("GetRoot", &ET::GetRoot)
      .Static("Destroy", &ET::Destroy)
      .Static("DestroyImmediate", &ET::DestroyImmediate)
      .Static("IsChild", &ET::IsChild)
      .Static("SetActive", [](SceneObject* go, bool state) { ET::SetActive(go, state); })
      .Static("SetActive", &ET::SetActive)
      .Static("SetActiveSelf", &ET::SetActiveSelf)
      .Static("SetActiveChildren", &ET::SetActiveChildren)
      .Static("GetActive", LuaOverload<const Component*>(&ET::GetActive))
      .Static("GetActive", LuaOverload<const SceneObject*>(&ET::GetActive))
      .Static("Round", &ET::Round)
      .Static("ApplyPMA", &ET::ApplyPMA)
      .StaticProperty("clipboard", &ET::GetClipboard, &ET::SetClipboard)
      .StaticProperty("screenSize", &ET::screenSize)
      // The four points come as a new table of Vector3 at every call.
      .Static("GetSides", [](const Camera* cam) { return ToList(ET::GetSides(cam)); })
      .Static("GetSides", [](const Camera* cam, float depth) { return ToList(ET::GetSides(cam, depth)); })
      .Static("GetSides",
              [](const Camera* cam, const Transform* to) { return ToList(ET::GetSides(cam, to)); })
      .Static("GetSides", [](const Camera* cam, float depth,
                             const Transform* to) { return ToList(ET::GetSides(cam, depth, to)); })
      .Static("GetWorldCorners", [](const Camera* cam) { return ToList(ET::GetWorldCorners(cam)); })
      .Static("GetWorldCorners",
              [](const Camera* cam, float depth) { return ToList(ET::GetWorldCorners(cam, depth)); })
      .Static("GetWorldCorners",
              [](const Camera* cam, const Transform* to) { return ToList(ET::GetWorldCorners(cam, to)); })
      .Static("GetWorldCorners",
              [](const Camera* cam, float depth, const Transform* to) {
                // The points are copied while the result of the call still exists; ToList only
                // borrows it for the length of this expression.
                return ToList(ET::GetWorldCorners(cam, depth, to));
              })
      .Static("GetFuncName", &ET::GetFuncName)
      .Static("ParseAlpha", &ET::ParseAlpha)
      .Static("ParseColor", &ET::ParseColor)
      .Static("ParseColor24", &ET::ParseColor24)
      .Static("ParseColor32", &ET::ParseColor32);
}

// A rectangle from scripts: a table with the numbers x, y, width and height (missing ones 0).
engine::Rect RectOf(const engine::LuaTable& t) {
  // The rectangle is filled by position, so the order x, y, width, height matters. The table
  // {width = 320, height = 240} gives (0, 0, 320, 240), and an empty table gives a rectangle of no
  // size instead of an error. A misspelt key therefore counts as a missing one and becomes 0.
  return {t.Get<float>("x").value_or(0.0f), t.Get<float>("y").value_or(0.0f),
          t.Get<float>("width").value_or(0.0f), t.Get<float>("height").value_or(0.0f)};
}

void BindSceneHelper(engine::LuaState& lua) {
  using engine::Camera;
  // rayOffset is shared state: it is bound by address, so a value set by one script holds for
  // every later user of SceneHelper. CaptureCamera is bound twice, with and without a second
  // camera, and both forms take the rectangle as a table.
  engine::LuaClass<SceneHelper>(lua, "SceneHelper")
      .StaticField("rayOffset", &SceneHelper::rayOffset)
      .Static("GetCurrentSceneName", &SceneHelper::GetCurrentSceneName)
      .Static("GetPosToPlane", &SceneHelper::GetPosToPlane)
      .Static("CaptureCamera",
              [](Camera* camera, const engine::LuaTable& rect) {
                // Without a third argument the choice for the second camera is left to the C++
                // function.
                return SceneHelper::CaptureCamera(camera, RectOf(rect));
              })
      .Static("CaptureCamera",
              [](Camera* camera, const engine::LuaTable& rect, Camera* camera2) {
                // The same table conversion as in the shorter form, so both read missing numbers
                // as 0; the second camera is passed on as given.
                return SceneHelper::CaptureCamera(camera, RectOf(rect), camera2);
              })
      .Static("SetParticleActiveMgrEnable", &SceneHelper::SetParticleActiveMgrEnable)
      .Static("GetSceneFileList", &SceneHelper::GetSceneFileList);
}

// The server clock, local dates and their texts.
void BindTime(engine::LuaState& lua) {
  // Scripts can read a DateTime but not build or change one through this binding: there is no
  // constructor, and the properties have getters only. Two script names differ from their C++
  // members: "Ticks" reads Ticks100 and "ToString" calls Format.
  engine::LuaClass<DateTime>(lua, "DateTime")
      .Property("Year", &DateTime::Year)
      .Property("Month", &DateTime::Month)
      .Property("Day", &DateTime::Day)
      .Property("Hour", &DateTime::Hour)
      .Property("Minute", &DateTime::Minute)
      .Property("Second", &DateTime::Second)
      .Property("Millisecond", &DateTime::Millisecond)
      .Property("Ticks", &DateTime::Ticks100)
      .Method("ToString", &DateTime::Format);
  // The class object has a name here because BindSingleton works on it first; the rest of the
  // chain continues from what that call returns.
  engine::LuaClass<TimeManager> timeManager(lua);
  // CurServerTotalSeconds and CurServerTime are computed by their getters at each read and have no
  // setter, so a script changes the clock through SetServerTime. The two members bound with Field
  // are plain data and are reached without such a function. The Static entries are called on the
  // class and need no instance.
  Quillmore::BindSingleton(timeManager)
      .StaticProperty("instance", &TimeManager::instance)
      .Method("SetServerTime", &TimeManager::SetServerTime)
      .Property("CurServerTotalSeconds", &TimeManager::CurServerTotalSeconds)
      .Property("CurServerTime", &TimeManager::CurServerTime)
      .Field("serverSecSinceStarted", &TimeManager::serverSecSinceStarted)
      .Field("beginAppStartup", &TimeManager::beginAppStartup)
      .Static("TotalSecondsToCurrentTime", &TimeManager::TotalSecondsToCurrentTime)
      .Static("TotalMilliSecondsToCurrentTime", &TimeManager::TotalMilliSecondsToCurrentTime)
      .Static("TotalMilliSeconds", &TimeManager::TotalMilliSeconds)
      .Static("FormatDateTime", &TimeManager::FormatDateTime)
      .Static("GetRealTimeSinceStartUp", &TimeManager::GetRealTimeSinceStartUp);
  using TC = TimeConverter;
  // Conversions only: every entry is a static function, so scripts call them on the class and need
  // no object. The script names repeat the C++ spelling letter for letter, "CovertToString"
  // included, and scripts must write them the same way.
  engine::LuaClass<TC>(lua, "TimeConverter")
      .Static("ConvertIntDateTime", &TC::ConvertIntDateTime)
      .Static("ConvertDateTimeInt", &TC::ConvertDateTimeInt)
      .Static("ConvertDateTimeLong", &TC::ConvertDateTimeLong)
      .Static("CovertToString", &TC::CovertToString)
      .Static("ConvertToHoursString", &TC::ConvertToHoursString)
      .Static("ConvertToDateString", &TC::ConvertToDateString)
      .Static("ConvertToLogDateString", &TC::ConvertToLogDateString)
      .Static("ConvertToDateString1", &TC::ConvertToDateString1)
      .Static("Parse", &TC::Parse);
}

}  // namespace

// Makes the foundation available to the scripts of one Lua state. The registrations belong to the
// state passed in, so a second state needs its own call, made before its scripts use any of these
// names.
void BindFoundation(engine::LuaState& lua) {
  // RoleInfo and ServerInfo are registered ahead of the configuration, whose lists and
  // SetServerListLevel hand such objects to and from scripts.
  BindRecords(lua);
  BindTime(lua);
  BindUserConfig(lua);
  BindEngineTools(lua);
  BindSceneHelper(lua);

  using Quillmore::IniFile;
  // The two constructors differ in their arguments: a lone boolean, or a text followed by a
  // boolean. Unlike the configuration above, these are instance methods, so each IniFile a script
  // makes works on its own object. The members are bound by plain address, which works only while
  // none of them is overloaded; after adding an overload in C++, name the wanted one with
  // LuaOverload.
  engine::LuaClass<IniFile>(lua, "Quillmore.IniFile")
      .Constructor<bool>()
      .Constructor<std::string_view, bool>()
      .Method("Read_From_String", &IniFile::Read_From_String)
      .Method("Read_From_Resource", &IniFile::Read_From_Resource)
      .Method("Read_From_File", &IniFile::Read_From_File)
      .Method("Clear", &IniFile::Clear)
      .Method("goTo", &IniFile::goTo)
      .Method("SetSelctor", &IniFile::SetSelctor)
      .Method("RemoveSelector", &IniFile::RemoveSelector)
      .Method("GetValue_String", &IniFile::GetValue_String)
      .Method("GetValue_Int", &IniFile::GetValue_Int)
      .Method("GetValue_Float", &IniFile::GetValue_Float)
      .Method("IsContainsName", &IniFile::IsContainsName)
      .Method("SetString", &IniFile::SetString)
      .Method("SetInt", &IniFile::SetInt)
      .Method("SetFloat", &IniFile::SetFloat)
      .Method("RemoveKey", &IniFile::RemoveKey)
      .Method("ToString", &IniFile::ToString)
      .Field("debug", &IniFile::debug)
      .Field("fileName", &IniFile::fileName);

  // Byte arrays and file names are both Lua strings: a string names a file, as the text overloads come
  // first. Data is hashed with ComputeString.
  using Quillmore::MD5;
  using Bytes = std::span<const std::uint8_t>;
  // One Lua string fits both the text and the Bytes form, and the entry registered first wins.
  // ComputeHashString("a.txt") therefore digests the contents of that file, not the five letters;
  // swapping the two entries would silently turn file digests into digests of the names. ToString
  // and ComputeString have one form each and treat their string as data: ToString of the two bytes
  // 0x01 and 0xFF is "01ff".
  engine::LuaClass<MD5>(lua, "Quillmore.MD5")
      .Static("ComputeHash", engine::LuaOverload<std::string_view>(&MD5::ComputeHash))
      .Static("ComputeHash", engine::LuaOverload<Bytes>(&MD5::ComputeHash))
      .Static("ComputeHashString", engine::LuaOverload<std::string_view>(&MD5::ComputeHashString))
      .Static("ComputeHashString", engine::LuaOverload<Bytes>(&MD5::ComputeHashString))
      .Static("ToString", &MD5::ToString)
      .Static("ComputeString", &MD5::ComputeString);

  // These settings are bound by address like those of the configuration, so scripts and C++ see
  // the same values. UISoundConfig and FrameworkRoot are the exceptions: they go through a getter
  // and have no setter.
  engine::LuaClass<AppConst>(lua, "Brimwick.AppConst")
      .StaticField("DebugMode", &AppConst::DebugMode)
      .StaticField("BundleDebugMode", &AppConst::BundleDebugMode)
      .StaticField("alwaysExtractData", &AppConst::alwaysExtractData)
      .StaticField("UpdateMode", &AppConst::UpdateMode)
      .StaticField("LuaByteMode", &AppConst::LuaByteMode)
      .StaticField("AssetBundleMode", &AppConst::AssetBundleMode)
      .StaticField("LuaBundleMode", &AppConst::LuaBundleMode)
      .StaticField("TimerInterval", &AppConst::TimerInterval)
      .StaticField("GameFrameRate", &AppConst::GameFrameRate)
      .StaticField("AppName", &AppConst::AppName)
      .StaticField("LuaTempDir", &AppConst::LuaTempDir)
      .StaticField("ExtName", &AppConst::ExtName)
      .StaticField("AppPrefix", &AppConst::AppPrefix)
      .StaticField("UserId", &AppConst::UserId)
      .StaticField("SocketPort", &AppConst::SocketPort)
      .StaticField("SocketAddress", &AppConst::SocketAddress)
      .StaticField("IsDynamicShadow", &AppConst::IsDynamicShadow)
      .StaticProperty("UISoundConfig",
                      [] {
                        // Each read builds a new vector of strings, so a script that edits the
                        // table it received changes only its own copy, and a script that reads the
                        // list in a loop does better to keep it in a local.
                        return std::vector<std::string>(AppConst::UISoundConfig.begin(),
                                                        AppConst::UISoundConfig.end());
                      })
      .StaticProperty("FrameworkRoot", &AppConst::FrameworkRoot);

  // A StaticProperty is read like a field although a C++ function runs behind it, so scripts write
  // Util.DataPath without parentheses but have to call Util.AppContentPath(). For Random the
  // integer form is registered first: Random(1, 10) uses it, while Random(0.5, 2) has a fraction
  // and goes to the float form. Child and Peer accept either a scene object or a transform as
  // first argument, followed by a text.
  engine::LuaClass<Util>(lua, "Brimwick.Util")
      .StaticProperty("DataPath", &Util::DataPath)
      .Static("GetAssetPath", &Util::GetAssetPath)
      .Static("GetAssetDirectory", &Util::GetAssetDirectory)
      .Static("AppContentPath", &Util::AppContentPath)
      .Static("StreamingAssetsPath", &Util::StreamingAssetsPath)
      .StaticProperty("AppAssetsPath", &Util::AppAssetsPath)
      .StaticProperty("LuaPath", &Util::LuaPath)
      .StaticProperty("isIOS", &Util::isIOS)
      .StaticProperty("isEditor", &Util::isEditor)
      .Static("md5", &Util::md5)
      .Static("md5file", &Util::md5file)
      .Static("Int", &Util::Int)
      .Static("Float", &Util::Float)
      .Static("Long", &Util::Long)
      // Whole numbers pick the integer form, others the float form.
      .Static("Random", engine::LuaOverload<int, int>(&Util::Random))
      .Static("Random", engine::LuaOverload<float, float>(&Util::Random))
      .Static("Uid", &Util::Uid)
      .Static("GetTime", &Util::GetTime)
      .Static("GetFileText", &Util::GetFileText)
      .StaticProperty("NetAvailable", &Util::NetAvailable)
      .StaticProperty("IsWifi", &Util::IsWifi)
      .Static("GetDeviceIdentifierString", &Util::GetDeviceIdentifierString)
      .Static("CheckRuntimeFile", &Util::CheckRuntimeFile)
      .Static("Child", engine::LuaOverload<engine::SceneObject*, std::string_view>(&Util::Child))
      .Static("Child", engine::LuaOverload<engine::Transform*, std::string_view>(&Util::Child))
      .Static("Peer", engine::LuaOverload<engine::SceneObject*, std::string_view>(&Util::Peer))
      .Static("Peer", engine::LuaOverload<engine::Transform*, std::string_view>(&Util::Peer))
      .Static("ClearChild", &Util::ClearChild)
      .Static("RecursiveSetLayer", &Util::RecursiveSetLayer)
      .Static("SetOrderInLayer", &Util::SetOrderInLayer)
      .Static("SetModelRenderQ", &Util::SetModelRenderQ)
      .Static("SetModelGray", &Util::SetModelGray)
      .Static("ResetShaderColor", &Util::ResetShaderColor)
      .Static("ResetEnvironmentColor", &Util::ResetEnvironmentColor)
      .Static("ResetShader", &Util::ResetShader)
      .Static("AutoAdjustCameraRect", &Util::AutoAdjustCameraRect)
      .Static("GetBeizerList", &Util::GetBeizerList)
      .Static("MakeWebRequest", &Util::MakeWebRequest)
      .Static("Log", &Util::Log)
      .Static("LogWarning", &Util::LogWarning)
      .Static("LogError", &Util::LogError);

  // What MakeWebRequest hands out; scripts see the address it is for.
  engine::LuaClass<engine::HttpRequest>(lua, "Engine.HttpRequest").Property("Url", &engine::HttpRequest::Url);
}

}  // namespace Brimwick
