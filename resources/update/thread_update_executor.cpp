/*
 * Fetches one file into memory, blocking the calling thread, then passes its bytes to the unwrap
 * or the plain store, or raises a failure notice on the main thread.
 */
#include "resources/update/thread_update_executor.h"

#include <filesystem>
#include <memory>

#include "core/constants.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/services/notices.h"
#include "resources/update/download_file.h"

void ThreadUpdateExecutor::ExecuteThreadedWork() {
  std::optional<std::vector<std::uint8_t>> bytes;
  // A refused name leaves bytes empty and so shares the branch of a failed fetch.
  if (HasSafeName()) bytes = std::make_shared<Dravon::DownloadFile>(DownloadUrl, LocalPath)->DownloadHttp();
  if (!bytes) {
    // The notice target lives on the main thread; so does the text table.
    Brimwick::NotiHandler target = OnComplete;
    // The job captures copies instead of this, so it does not depend on the executor's lifetime.
    std::string name = FileName;
    engine::MainThreadQueue::Run([target, name] {
      if (target) {
        target(Brimwick::NotiData(Brimwick::NotiConst::UPDATE_FAILED, name,
                                  Brimwick::Notices::Tip("UPDATE_FAILED")));
      }
    });
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(LocalPath).parent_path());
  if (LocalPath.ends_with(".ab")) {
    BeginDecompressExtract(LocalPath, *bytes);
  } else {
    StorePlainFile(*bytes);
  }
}
