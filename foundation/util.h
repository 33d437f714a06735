#pragma once
// Static helpers that every subsystem calls. Script-visible unless a member says otherwise.

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class HttpRequest;
}

namespace Brimwick {

class Util {
 public:
  Util() = delete;

  // --- Data folder and packaged-content paths: pure text, no file access. ---

  // The writable data folder: persistent data path + "/zr5/"; always ends with "/".
  static std::string DataPath();
  // DataPath joined with `path`: the empty text gives DataPath, an absolute path ("/...") is returned
  // unchanged, anything else is appended.
  static std::string GetAssetPath(std::string_view path);
  // The same join, for results that name a folder.
  static std::string GetAssetDirectory(std::string_view path);
  // Root of the packaged content: on Android "jar:file://" + application data path + "!/assets/"; on iOS
  // the data path + "/Raw/"; elsewhere (development runs) the data path + "/StreamingAssets/", or
  // + "/BundleDebug/" when AppConst::BundleDebugMode is set.
  static std::string AppContentPath();
  // "jar:file://" + application data path + "!/assets/" on every platform.
  static std::string StreamingAssetsPath();
  // AppContentPath() joined with the platform folder name ("Android"); computed on the first call and
  // kept for the run, whatever changes later.
  static const std::string& AppAssetsPath();
  // Script folder: DataPath + "lua/" when AppConst::LuaBundleMode is set, else FrameworkRoot + "/Lua/".
  static std::string LuaPath();
  // The system targets Android: both are always false.
  static constexpr bool isIOS() { return false; }
  static constexpr bool isEditor() { return false; }
  // True when native pointers are 8 bytes wide. Not script-visible.
  static bool IsAndroid64bit();

  // --- Digests: a hash object of their own per call. ---

  // Lower-case hexadecimal MD5 (32 digits) of the UTF-8 bytes of `source`.
  static std::string md5(std::string_view source);
  // Lower-case hexadecimal MD5 of a file, read as a stream. Any failure throws engine::Error with the
  // message "md5file() fail, error:" followed by the underlying error's message.
  static std::string md5file(std::string_view file);

  // --- Web requests. ---

  // A new HTTP request for `url` when its scheme is "http" or "https" (any letter case), else none (a file
  // address, say). Requests speak HTTP/1.1 and validate the server certificate against the system's
  // certificate store; nothing turns that off.
  static std::shared_ptr<engine::HttpRequest> MakeWebRequest(std::string_view url);
};

}  // namespace Brimwick
