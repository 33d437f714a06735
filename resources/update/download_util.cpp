/*
 * Derives the folders and part-file names that the downloads use, and keeps no state.
 */
#include "resources/update/download_util.h"

#include <cstdlib>
#include <filesystem>

namespace Dravon {

void DownloadUtil::CheckDir(std::string_view filePath) {
  std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
  // A bare name such as "a.bin" has no parent folder, so there is nothing to create.
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

std::string DownloadUtil::DownloadsPath() {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/Documents/Downloads";
}

std::string DownloadUtil::GetTmpPath(std::string_view localPath, int index) {
  return std::string(localPath) + "_" + std::to_string(index);
}

}  // namespace Dravon
