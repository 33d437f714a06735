#pragma once
// Local URLs: the packaged-content form "jar:file://<package>!/assets/..." and plain "file://" URLs,
// turned into paths of files on this device. Only files below the roots the system itself builds are
// reachable: the package folder and the persistent data folder (the data folder lies inside it).

#include <filesystem>
#include <string_view>

namespace engine {

class LocalUrl {
 public:
  // True for "jar:file:" and "file:" URLs (scheme compared without letter case).
  static bool IsLocal(std::string_view url);

  // The file a local URL names: "jar:file://<path>!/<inner>" is <path>/<inner>, "file://<path>" (also
  // "file:////<path>" and "file://localhost/<path>") is <path>. Throws ArgumentError when the URL is not
  // local, the path is not absolute, or the file (symbolic links and ".." resolved) lies outside the
  // package folder and the persistent data folder.
  static std::filesystem::path ToPath(std::string_view url);
};

}  // namespace engine
