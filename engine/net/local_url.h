#pragma once
// Local URLs: the packaged-content form "jar:file://<package>!/assets/..." and plain "file://" URLs,
// turned into paths of files on this device. Only files below the roots the system itself builds are
// reachable: the package folder and the persistent data folder (the data folder lies inside it).

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The folders a local URL may name files below, as the device facts state them when taken.
struct LocalRoots {
  std::string package;
  std::string data;
};

class LocalUrl {
 public:
  // This run's package and persistent data folders. Work handed to another thread takes them with it:
  // the device facts belong to the main thread.
  static LocalRoots Roots();

  // True for "jar:file:" and "file:" URLs (scheme compared without letter case).
  static bool IsLocal(std::string_view url);

  // The file a local URL names: "jar:file://<path>!/<inner>" is <path>/<inner>, "file://<path>" (also
  // "file:////<path>" and "file://localhost/<path>") is <path>. Throws ArgumentError when the URL is not
  // local, the path is not absolute, or the file (symbolic links and ".." resolved) lies outside the
  // package folder and the persistent data folder. The first form reads the roots from the device facts
  // (main thread only); any thread may use the second.
  static std::filesystem::path ToPath(std::string_view url);
  static std::filesystem::path ToPath(std::string_view url, const LocalRoots& roots);
};

}  // namespace engine
