#include "foundation/foundation_lua.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/lua/lua_state.h"
#include "foundation/app_const.h"
#include "foundation/ini_file.h"
#include "foundation/md5.h"
#include "engine/core/scene_object.h"
#include "foundation/util.h"

namespace Brimwick {

void BindFoundation(engine::LuaState& lua) {
  using Quillmore::IniFile;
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
      .Method("ToString", &IniFile::ToString)
      .Field("debug", &IniFile::debug)
      .Field("fileName", &IniFile::fileName);

  // Byte arrays and file names are both Lua strings: a string names a file, as the text overloads come
  // first. Data is hashed with ComputeString.
  using Quillmore::MD5;
  using Bytes = std::span<const std::uint8_t>;
  engine::LuaClass<MD5>(lua, "Quillmore.MD5")
      .Static("ComputeHash", engine::LuaOverload<std::string_view>(&MD5::ComputeHash))
      .Static("ComputeHash", engine::LuaOverload<Bytes>(&MD5::ComputeHash))
      .Static("ComputeHashString", engine::LuaOverload<std::string_view>(&MD5::ComputeHashString))
      .Static("ComputeHashString", engine::LuaOverload<Bytes>(&MD5::ComputeHashString))
      .Static("ToString", &MD5::ToString)
      .Static("ComputeString", &MD5::ComputeString);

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
      .StaticProperty("UISoundConfig", [] {
        return std::vector<std::string>(AppConst::UISoundConfig.begin(), AppConst::UISoundConfig.end());
      })
      .StaticProperty("FrameworkRoot", &AppConst::FrameworkRoot);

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
      .Static("GetBeizerList", &Util::GetBeizerList)
      .Static("Log", &Util::Log)
      .Static("LogWarning", &Util::LogWarning)
      .Static("LogError", &Util::LogError);
}

}  // namespace Brimwick
