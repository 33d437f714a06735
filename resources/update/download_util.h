#pragma once
// Path helpers of the block-wise downloader.

#include <string>
#include <string_view>

namespace Dravon {

class DownloadUtil {
 public:
  // Creates the folder of `filePath` when it is missing.
  static void CheckDir(std::string_view filePath);
  // The user's documents folder followed by "/Downloads".
  static std::string DownloadsPath();
  // The part file of range `index`: the target path, "_" and the index.
  static std::string GetTmpPath(std::string_view localPath, int index);
};

}  // namespace Dravon
