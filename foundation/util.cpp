#include "foundation/util.h"

#include <fmt/format.h>

#include <cctype>
#include <exception>

#include "engine/core/error.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "foundation/app_const.h"
#include "foundation/detail/md5_context.h"
#include "foundation/lua_const.h"
#include "foundation/md5.h"

namespace Brimwick {
namespace {

// The platform's path join: an empty second part gives the first, an absolute second part replaces the
// first, otherwise one "/" between them unless the first already ends with one.
std::string Combine(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  if (first.empty() || second.front() == '/') return std::string(second);
  std::string joined(first);
  if (joined.back() != '/') joined += '/';
  joined += second;
  return joined;
}

}  // namespace

std::string Util::DataPath() {
  return fmt::format("{0}/{1}/", engine::Device::Facts().persistentDataPath, AppConst::AppName);
}

std::string Util::GetAssetPath(std::string_view path) {
  return Combine(DataPath(), path);
}

std::string Util::GetAssetDirectory(std::string_view path) {
  return Combine(DataPath(), path);
}

std::string Util::AppContentPath() {
  const engine::DeviceFacts& facts = engine::Device::Facts();
  switch (facts.platform) {
    case engine::RuntimePlatform::Android:
      return "jar:file://" + facts.dataPath + "!/assets/";
    case engine::RuntimePlatform::IPhonePlayer:
      return facts.dataPath + "/Raw/";
    default:
      return facts.dataPath + (AppConst::BundleDebugMode ? "/BundleDebug/" : "/StreamingAssets/");
  }
}

std::string Util::StreamingAssetsPath() {
  return fmt::format("jar:file://{0}!/assets/", engine::Device::Facts().dataPath);
}

const std::string& Util::AppAssetsPath() {
  static const std::string path = Combine(AppContentPath(), LuaConst::osDir());
  return path;
}

std::string Util::LuaPath() {
  return AppConst::LuaBundleMode ? DataPath() + "lua/" : AppConst::FrameworkRoot() + "/Lua/";
}

bool Util::IsAndroid64bit() {
  return engine::Device::Facts().pointerSize == 8;
}

std::string Util::md5(std::string_view source) {
  foundation::detail::Md5Context context;
  return Quillmore::MD5::ToString(
      context.Digest({reinterpret_cast<const std::uint8_t*>(source.data()), source.size()}));
}

std::string Util::md5file(std::string_view file) {
  try {
    foundation::detail::Md5Context context;
    return Quillmore::MD5::ToString(context.DigestFile(file));
  } catch (const std::exception& e) {
    throw engine::Error(std::string("md5file() fail, error:") + e.what());
  }
}

// --- Web requests. ---

std::shared_ptr<engine::HttpRequest> Util::MakeWebRequest(std::string_view url) {
  std::string scheme(url.substr(0, url.find(':')));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (url.find(':') == std::string_view::npos || (scheme != "http" && scheme != "https")) return nullptr;
  return std::make_shared<engine::HttpRequest>(std::string(url));
}

}  // namespace Brimwick
