#include "resources/update/thread_manager.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>

#include "core/constants.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/safe_path.h"
#include "resources/update/zstd_frame.h"

namespace Brimwick {
namespace {

template <typename T>
const T& Param(const std::vector<ThreadEventParam>& params, std::size_t index, const char* what) {
  if (index >= params.size()) throw engine::ArgumentError(fmt::format("The job has no {}", what));
  const T* value = std::get_if<T>(&params[index]);
  if (!value) throw engine::ArgumentError(fmt::format("The job's {} has the wrong kind", what));
  return *value;
}

void Notify(const NotiHandler& func, NotiData notice) {
  if (!func) return;
  try {
    func(notice);
  } catch (const std::exception& e) {
    engine::Log::Exception("{} completion of {}: {}", notice.evName, notice.evParam, e.what());
  }
}

}  // namespace

std::mutex& ThreadManager::Lock() {
  static std::mutex lock;
  return lock;
}

void ThreadManager::AddEvent(ThreadEvent ev) {
  std::lock_guard lock(Lock());
  if (ev.Key != NotiConst::DOWNLOAD_EXTRACT) return;
  // The request moves into the job, so its bytes are not copied.
  auto job = std::make_shared<ThreadEvent>(std::move(ev));
  engine::WorkItemPool::QueueShared([job] { OnExtractDownloadFile(std::move(job->evParams), job->func); },
                                    engine::WorkItemPriority::Normal);
}

void ThreadManager::OnExtractDownloadFile(std::vector<ThreadEventParam> evParams, const NotiHandler& func) {
  std::string name;
  std::string path;
  try {
    const std::string& dataPath = Param<std::string>(evParams, 0, "data folder");
    name = Param<std::string>(evParams, 1, "file name");
    const std::vector<std::uint8_t>& bytes = Param<std::vector<std::uint8_t>>(evParams, 2, "bytes");
    std::optional<std::string> joined = SafeJoin(dataPath, name);
    if (!joined) {
      engine::Log::Error("Refused the listed name {}: it would leave the data folder", name);
      throw engine::ArgumentError(fmt::format("Refused file name: {}", name));
    }
    path = std::move(*joined);
    std::vector<std::uint8_t> content = ZstdFrame::Decompress(bytes);
    // The downloaded bytes are no longer needed; give their memory back before the write.
    evParams.clear();
    engine::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  } catch (const std::exception& e) {
    Notify(func, NotiData(NotiConst::DOWNLOAD_EXTRACT_FAILED, name, e.what(), engine::ErrorCodeOf(e)));
    return;
  }
  Notify(func, NotiData(NotiConst::DOWNLOAD_EXTRACT, name, path));
}

void ThreadManager::Dispose() {
  engine::WorkItemPool::DisposeShared();
}

void ThreadManager::DestroySelf() {
  engine::Destroy(this);
}

}  // namespace Brimwick
