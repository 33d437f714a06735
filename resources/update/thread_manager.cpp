#include "resources/update/thread_manager.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/constants.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/paths/safe_path.h"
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

// The replaced files that wait to be made durable, and the notices that wait for that.
struct DurableGroup {
  engine::AtomicFileBatch batch;
  std::mutex mutex;
  std::vector<std::pair<NotiHandler, NotiData>> notices;  // guarded by mutex
  bool queued = false;                                    // guarded by mutex
};

DurableGroup& Group() {
  static DurableGroup group;
  return group;
}

// Low priority: it runs once no unwrap job waits, so one durable pass covers every file finished so far.
void CommitGroup() {
  DurableGroup& group = Group();
  std::vector<std::pair<NotiHandler, NotiData>> notices;
  {
    std::lock_guard lock(group.mutex);
    notices.swap(group.notices);
    group.queued = false;
  }
  // A job adds its file before its notice, so every file of these notices is in this commit or an
  // earlier one. A commit that fails part-way has put the files before the failure in place: only the
  // others failed.
  std::unordered_set<std::string> stored;
  std::optional<NotiData> failure;
  try {
    group.batch.Commit([&](std::uint64_t, const std::string& target) { stored.insert(target); });
  } catch (const std::exception& e) {
    failure.emplace(NotiConst::DOWNLOAD_EXTRACT_FAILED, std::string(), e.what(), engine::ErrorCodeOf(e));
  }
  for (auto& [func, notice] : notices) {
    if (failure && !stored.count(notice.extParam))
      notice = NotiData(failure->evName, notice.evParam, failure->extParam, failure->cause);
    Notify(func, std::move(notice));
  }
}

void AfterDurable(const NotiHandler& func, NotiData notice) {
  DurableGroup& group = Group();
  std::lock_guard lock(group.mutex);
  group.notices.emplace_back(func, std::move(notice));
  if (group.queued) return;
  group.queued = true;
  engine::WorkItemPool::QueueShared(CommitGroup, engine::WorkItemPriority::Low);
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
  engine::WorkItemPool::QueueShared(
      [job](const engine::CancelToken& cancel) {
        OnExtractDownloadFile(std::move(job->evParams), job->func, cancel);
      },
      engine::WorkItemPriority::Normal);
}

void ThreadManager::OnExtractDownloadFile(std::vector<ThreadEventParam> evParams, const NotiHandler& func,
                                          const engine::CancelToken& cancel) {
  std::string name;
  std::string path;
  UnwrappedFile unwrapped;
  try {
    const std::string& dataPath = Param<std::string>(evParams, 0, "data folder");
    name = Param<std::string>(evParams, 1, "file name");
    const std::vector<std::uint8_t>& bytes = Param<std::vector<std::uint8_t>>(evParams, 2, "bytes");
    std::optional<std::string> listed;
    if (evParams.size() > 3) listed = Param<std::string>(evParams, 3, "listed digest");
    std::optional<std::string> joined = SafeJoin(dataPath, name);
    if (!joined) {
      engine::Log::Error("Refused the listed name {}: it would leave the data folder", name);
      throw engine::ArgumentError(fmt::format("Refused file name: {}", name));
    }
    path = std::move(*joined);
    unwrapped = UnwrapToFile(bytes, path, listed, &Group().batch, cancel);
  } catch (const engine::CancelledError&) {
    return;
  } catch (const std::exception& e) {
    Notify(func, NotiData(NotiConst::DOWNLOAD_EXTRACT_FAILED, name, e.what(), engine::ErrorCodeOf(e)));
    return;
  }
  // The downloaded bytes are no longer needed; give their memory back before the notice waits.
  evParams.clear();
  NotiData notice(NotiConst::DOWNLOAD_EXTRACT, name, path);
  notice.md5 = unwrapped.md5;
  if (unwrapped.replaced) {
    AfterDurable(func, std::move(notice));
  } else {
    Notify(func, std::move(notice));
  }
}

void ThreadManager::Dispose() {
  engine::WorkItemPool::DisposeShared();
}

void ThreadManager::DestroySelf() {
  engine::Destroy(this);
}

}  // namespace Brimwick
