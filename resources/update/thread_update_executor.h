#pragma once
// The older update executor, which fetched a whole file into memory on its own thread, and a record of an
// older copy step. Nothing in the system creates either; they are kept for scripts and tools that might.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/update/update_executor_base.h"

class ThreadUpdateExecutor : public UpdateExecutorBase {
 public:
  // Fetches DownloadUrl into memory (a synchronous GET). With bytes: ".ab" targets are unwrapped,
  // checked and stored as by the resuming executor; any other target gets DownloadFileMD5 and, when it is
  // SrcMD5, is written, otherwise this throws engine::Error with the tip text "UPDATE_MD5_ERROR". Without
  // bytes, or for a FileName refused by the shared path check: "UpdateFailed" (FileName, tip
  // "UPDATE_FAILED") raised on the main thread. No work-done callback.
  void ExecuteThreadedWork() override;
};

struct iOSCopyItem {
  std::int32_t index = 0;
  std::string path;
  std::string tmpMd5;
  std::string srcMd5;
  std::string dataFile;
  std::vector<std::uint8_t> fileBytes;
};
