/*
 * Moves files through a pipeline of lists in a shared HttpDownloadQueues. AddFile puts a file on
 * the wait list, the size worker finds its length and cuts it into ranges, OnUpdate moves those
 * ranges to the block list, and the load workers take them from there. Workers are records whose
 * steps run on the HTTP thread, each guarded by the mutex of the list it takes from. OnUpdate has
 * to keep running: it alone passes planned files on and calls the callbacks of finished ones.
 */
#include "resources/update/http_download.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/net/http.h"

namespace Dravon {
namespace {

// Filled by Install, which creates the component whenever this handle is empty.
engine::Handle<HttpDownload>& Installed() {
  static engine::Handle<HttpDownload> installed;
  return installed;
}

// Accepts a null pointer because a worker record holds no file between steps.
template <typename T>
std::string Text(const std::shared_ptr<T>& item) {
  return item ? item->ToString() : "null";
}

// A worker has no thread of its own: while it runs, its transfers run on the HTTP thread.
const char* ThreadText(ThreadState state) {
  return state == ThreadState::Runing ? "HttpThread" : "null";
}

// The size worker, once the length of `file` is known: plans its ranges and hands it on. False when the
// worker was told to exit, which ends it.
bool SizePlanned(const std::shared_ptr<HttpDownloadQueues>& queues, const std::shared_ptr<DownloadFile>& file,
                 std::size_t waiting) {
  LoadSizeThread& self = queues->loadSizeThread;
  try {
    // A stop skips the planning but not the steps below, which release the file and send the
    // signal StopRecord waits for.
    if (!self.isExit) file->Cut();
  } catch (const std::exception& e) {
    // The file stays unplanned; removing and adding it again plans it anew.
    engine::Log::Error("[LoadSizeThread] {}: {}", file->url, e.what());
  }
  std::string ended;
  {
    std::lock_guard lock(queues->waitFileMutex);
    self.file.reset();
    // A stop that arrives just after this test is not lost: the next SizeStep tests the flag again
    // and ends the worker there.
    if (self.isExit) {
      self.state = ThreadState::End;
      // Built under the lock because it reads the record, logged after the lock is released. A
      // non-empty text also tells the code below that the worker has ended.
      ended = self.ToString();
      queues->workerEnded.notify_all();
    }
  }
  if (!ended.empty()) {
    engine::Log::Info("[LoadSizeThread] Run End {0}", ended);
    return false;
  }
  std::size_t planned = 0;
  {
    std::lock_guard lock(queues->loadSizeFileMutex);
    // OnUpdate collects files from this list. One whose Cut threw is listed too, but Cut cleared
    // its blocks first, so it brings no ranges with it.
    queues->loadSizeFileList.push_back(file);
    planned = queues->loadSizeFileList.size();
  }
  engine::Log::Info(
      "[LoadSizeThread] Run Doing After {0}, httpDownload.waitFileList.Count={1}, "
      "httpDownload.loadSizeFileList.Count={2}",
      file->ToString(), waiting, planned);
  return true;
}

// The size worker's step, on the HTTP thread: the next waiting file's length query, or the end.
void SizeStep(const std::shared_ptr<HttpDownloadQueues>& queues) {
  // The record is read under the wait-file lock only: the main thread writes it under that lock.
  LoadSizeThread& self = queues->loadSizeThread;
  // Files of known length are planned within this loop, so a long list of them does not deepen the
  // stack. A length query leaves the loop, and its callback starts a new step.
  for (;;) {
    std::shared_ptr<DownloadFile> file;
    std::size_t waiting = 0;
    std::string ended;
    {
      std::lock_guard lock(queues->waitFileMutex);
      // The empty test and the change to End share the lock under which AddFile appends and starts
      // the worker. A file added before is seen here; one added after finds the state End and
      // starts the worker anew, so none is left waiting.
      if (self.isExit || queues->waitFileList.empty()) {
        self.state = ThreadState::End;
        ended = self.ToString();
        queues->workerEnded.notify_all();
      } else {
        file = queues->waitFileList.front();
        queues->waitFileList.pop_front();
        // Taken off the list and recorded in one locked step, so RemoveFile does not miss the file
        // during this move.
        self.file = file;
        waiting = queues->waitFileList.size();
      }
    }
    if (!file) {
      engine::Log::Info("[LoadSizeThread] Run End {0}", ended);
      return;
    }
    std::size_t planned = 0;
    {
      std::lock_guard lock(queues->loadSizeFileMutex);
      planned = queues->loadSizeFileList.size();
    }
    engine::Log::Info(
        "[LoadSizeThread] Run Doing Before {0}, httpDownload.waitFileList.Count={1}, "
        "httpDownload.loadSizeFileList.Count={2}",
        file->ToString(), waiting, planned);
    // A known length needs no query. A stopped worker starts none either and falls through to
    // SizePlanned, which ends it.
    if (file->Size() <= 0 && !self.isExit) {
      // Goes on when the query has ended, on the HTTP thread.
      file->GetSize(self.isExit, [queues, file, waiting] {
        if (SizePlanned(queues, file, waiting)) SizeStep(queues);
      });
      return;
    }
    if (!SizePlanned(queues, file, waiting)) return;
  }
}

// A load worker's step, on the HTTP thread: the next waiting range's transfer, or the end.
void LoadStep(const std::shared_ptr<HttpDownloadQueues>& queues, LoadThread* self) {
  // The record is read under the wait-block lock only: the main thread writes it under that lock.
  std::shared_ptr<HttpDownloadFileBlock> block;
  std::string text;
  std::size_t waiting = 0;
  {
    std::lock_guard lock(queues->waitBlockMutex);
    // The same rule as in SizeStep: the decision to end is made under the lock that guards adding
    // ranges and starting workers, so no range is left behind unseen.
    if (self->isExit || queues->waitBlockList.empty()) {
      self->state = ThreadState::End;
      queues->workerEnded.notify_all();
    } else {
      block = queues->waitBlockList.front();
      queues->waitBlockList.pop_front();
      self->block = block;
      waiting = queues->waitBlockList.size();
    }
    // Taken under the lock for both outcomes, since the main thread may change the record once it
    // is released.
    text = self->ToString();
  }
  if (!block) {
    engine::Log::Info("[LoadThread] Run End {0}", text);
    return;
  }
  engine::Log::Info("[LoadThread] Run Doing Before {0}, httpDownload.waitBlockList.Count={1}", text, waiting);
  // Goes on when the transfer has ended, on the HTTP thread.
  block->Load(self->isExit, [queues, self, block](const std::optional<std::string>& failure) {
    // The range stays incomplete; removing and adding the file again continues it.
    if (failure) engine::Log::Warning("[LoadThread] {}: {}", block->tmpPath, *failure);
    std::string after;
    std::size_t left = 0;
    {
      std::lock_guard lock(queues->waitBlockMutex);
      // Cleared under the lock because RemoveFile reads it there to decide whether this worker has
      // to be stopped.
      self->block.reset();
      left = queues->waitBlockList.size();
      after = self->ToString();
    }
    engine::Log::Info("[LoadThread] Run Doing After {0}, httpDownload.waitBlockList.Count={1}, block={2}",
                      after, left, block->ToString());
    // Goes on after a failure as well, so one bad range does not hold up the others. If a stop was
    // asked for, this next step sees the flag and signals the end. The lock is released by now, as
    // LoadStep takes it again.
    LoadStep(queues, self);
  });
}

// Stops a worker record: ends its transfer, waits until its work has ended, forgets its work.
template <typename Record, typename Close>
void StopRecord(HttpDownloadQueues& queues, Record& record, std::mutex& listMutex, Close close) {
  // Set before `close` runs, so that a length query just being started sees the flag even when
  // there is no request to abort yet. This function must not run on the HTTP thread: that thread
  // has to end the worker while this one waits.
  record.isExit = true;
  std::unique_lock lock(listMutex);
  engine::Log::Info("Exit Before {0}", record.ToString());
  // Runs with the list lock held and may take the file's own lock, so the order is list first,
  // file second. Code that holds a file's lock must not ask for a list lock.
  close(record);
  // The HTTP thread ends an aborted transfer in its next round, and the worker with it.
  queues.workerEnded.wait(lock, [&] { return record.state != ThreadState::Runing; });
  // Chooses at compile time by the member the record has: a load worker holds a block, the size
  // worker a file.
  if constexpr (requires { record.block; }) {
    record.block.reset();
  } else {
    record.file.reset();
  }
  // A record that was never started passes the wait at once and becomes End here as well.
  record.state = ThreadState::End;
  engine::Log::Info("Exit After {0}", record.ToString());
}

// Starts a worker record unless it runs; call with its list's lock held. Its first step runs on the
// HTTP thread.
template <typename Record, typename Run>
void StartRecordLocked(Record& record, Run run) {
  // Runing already applies from the moment the first step is queued, so a second call cannot set
  // two chains of steps going on one record.
  if (record.state == ThreadState::Runing) return;
  engine::Log::Info("Start Before {0}", record.ToString());
  record.isExit = false;
  record.state = ThreadState::Runing;
  // The step takes the list lock that the caller holds here, so it looks at the list only once the
  // caller has let go.
  engine::Http::RunOnHttpThread(std::move(run));
  engine::Log::Info("Start After {0}", record.ToString());
}

}  // namespace

const char* ToString(ThreadState state) {
  switch (state) {
    case ThreadState::WaitStart:
      return "WaitStart";
    case ThreadState::Runing:
      return "Runing";
    case ThreadState::End:
      return "End";
  }
  // Reached only by a value that none of the cases names.
  return "WaitStart";
}

const char* ToString(StateType state) {
  switch (state) {
    case StateType::None:
      return "None";
    case StateType::Pause:
      return "Pause";
    case StateType::Wait:
      return "Wait";
    case StateType::Loading:
      return "Loading";
    case StateType::End:
      return "End";
  }
  return "None";
}

// Reads state and file without locking, so the caller holds waitFileMutex. The file's text takes
// that file's own lock in turn.
std::string LoadSizeThread::ToString() const {
  return fmt::format("[LoadSizeThread:  state={0}, isExit={1}, thread={2}, file={3}]",
                     Dravon::ToString(state), isExit.load() ? "True" : "False", ThreadText(state),
                     Text(file));
}

// Reads the state without locking, so the caller holds waitBlockMutex.
std::string LoadThread::ToString() const {
  return fmt::format("[LoadThread: id={0}, state={1}, isExit={2}, thread={3}]", id, Dravon::ToString(state),
                     isExit.load() ? "True" : "False", ThreadText(state));
}

HttpDownloadQueues::HttpDownloadQueues() {
  for (int i = 0; i < DownloadFile::ProcessorCount; ++i) loadThreadList[i].id = i;
}

HttpDownload::HttpDownload() : queues_(std::make_shared<HttpDownloadQueues>()) {}

// Blocks until each running worker has ended, so no step is still at work when the component goes.
HttpDownload::~HttpDownload() {
  ExitAllThread();
}

// Each static entry point goes through here, so even Remove or Exit creates the component, and the
// "GameManager" object if need be, when there is none.
HttpDownload* HttpDownload::Install() {
  auto& installed = Installed();
  if (!installed) {
    engine::SceneObject* manager = engine::SceneObject::Find("GameManager");
    if (!manager) manager = engine::SceneObject::Create("GameManager");
    installed = manager->GetOrAddComponent<HttpDownload>();
  }
  return installed.Get();
}

std::shared_ptr<DownloadFile> HttpDownload::Add(const std::string& url, const std::string& localPath,
                                                std::int64_t size,
                                                std::function<void(DownloadFile&)> callback) {
  auto file = std::make_shared<DownloadFile>(url, localPath);
  file->SetSize(size);
  // Set before the file is queued, because Complete reads the callback on the HTTP thread without
  // a lock.
  file->completeCallback = std::move(callback);
  Add(file);
  return file;
}

void HttpDownload::Add(const std::shared_ptr<DownloadFile>& downloadFile) {
  Install()->AddFile(downloadFile);
}
void HttpDownload::Remove(const std::shared_ptr<DownloadFile>& downloadFile) {
  Install()->RemoveFile(downloadFile);
}
void HttpDownload::AddLoaded(const std::shared_ptr<DownloadFile>& downloadFile) {
  Install()->AddFileLoaded(downloadFile);
}
void HttpDownload::Exit() {
  Install()->ExitAllThread();
}

void HttpDownload::AddFile(const std::shared_ptr<DownloadFile>& file) {
  if (!file) return;
  engine::Log::Info("[Main] HttpDownload.AddFile {0}", file->ToString());
  // Comes before queuing: Complete finds the finished list through this link, and without it the
  // callback would not be called.
  file->AttachTo(queues_);
  std::lock_guard lock(queues_->waitFileMutex);
  queues_->waitFileList.push_back(file);
  StartSizeThreadLocked();
}

void HttpDownload::StartSizeThreadLocked() {
  engine::Log::Info(
      "[Main] HttpDownload.CheckLoadSizeThreadStart waitFileList.Count={0}, loadSizeThread.state={1}",
      queues_->waitFileList.size(), ToString(queues_->loadSizeThread.state));
  StartRecordLocked(queues_->loadSizeThread, [q = queues_] { SizeStep(q); });
}

// Call with waitBlockMutex held. Each idle worker is started even for a single range; those that
// find the list empty end in their first step.
void HttpDownload::StartLoadThreadsLocked() {
  engine::Log::Info("[Main] HttpDownload.CheckLoadThreadStart waitBlockList.Count={0}",
                    queues_->waitBlockList.size());
  for (LoadThread& record : queues_->loadThreadList) {
    StartRecordLocked(record, [q = queues_, r = &record] { LoadStep(q, r); });
  }
}

// Takes the file out stage by stage in pipeline order: wait list, size worker, planned list, block
// list, load workers. Each worker that is busy with the file is stopped and waited for, while load
// workers busy with other files keep running.
void HttpDownload::RemoveFile(const std::shared_ptr<DownloadFile>& file) {
  if (!file) return;
  HttpDownloadQueues& q = *queues_;
  // The two locks are taken one after the other, so the counts are no joint snapshot; they serve
  // the log only.
  auto counts = [&] {
    std::size_t waiting = 0, planned = 0;
    {
      std::lock_guard lock(q.waitFileMutex);
      waiting = q.waitFileList.size();
    }
    {
      std::lock_guard lock(q.loadSizeFileMutex);
      planned = q.loadSizeFileList.size();
    }
    return std::pair{waiting, planned};
  };
  auto [w0, p0] = counts();
  engine::Log::Info(
      "[Main] HttpDownload.RemoveFile Before {0}, waitFileList.Count={1}, loadSizeFileList.Count={2}",
      file->ToString(), w0, p0);
  bool sizing = false;
  {
    std::lock_guard lock(q.waitFileMutex);
    sizing = q.loadSizeThread.file == file;
    std::erase(q.waitFileList, file);
  }
  if (sizing) {
    StopRecord(q, q.loadSizeThread, q.waitFileMutex, [](LoadSizeThread& r) {
      if (r.file) r.file->AbortGetSize();
    });
  }
  {
    // Follows the stop of the size worker, which may have put the file on this list just before it
    // ended.
    std::lock_guard lock(q.loadSizeFileMutex);
    std::erase(q.loadSizeFileList, file);
  }
  auto [w1, p1] = counts();
  engine::Log::Info(
      "[Main] HttpDownload.RemoveFile RemoveComplete {0}, waitFileList.Count={1}, loadSizeFileList.Count={2}",
      file->ToString(), w1, p1);

  // Read only now, because Cut on the size worker could still have replaced the block list before
  // the stop.
  const auto blocks = file->Blocks();
  auto ofFile = [&](const std::shared_ptr<HttpDownloadFileBlock>& block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
  };
  {
    // Out of the queue first, so no other load worker takes one of them meanwhile.
    std::lock_guard lock(q.waitBlockMutex);
    std::erase_if(q.waitBlockList, ofFile);
  }
  for (LoadThread& record : q.loadThreadList) {
    bool working = false;
    {
      std::lock_guard lock(q.waitBlockMutex);
      working = record.block && ofFile(record.block);
    }
    if (working) {
      StopRecord(q, record, q.waitBlockMutex, [](LoadThread& r) {
        if (r.block) r.block->Close();
      });
    }
  }
  auto [w2, p2] = counts();
  engine::Log::Info(
      "[Main] HttpDownload.RemoveFile End {0}, waitFileList.Count={1}, loadSizeFileList.Count={2}",
      file->ToString(), w2, p2);
  {
    std::lock_guard lock(q.waitFileMutex);
    // A stopped size worker may leave other files waiting, and otherwise only the next added file
    // would start it again. The same goes for the ranges below, which would wait for the next
    // planned file.
    if (!q.waitFileList.empty()) StartSizeThreadLocked();
  }
  {
    std::lock_guard lock(q.waitBlockMutex);
    if (!q.waitBlockList.empty()) StartLoadThreadsLocked();
  }
}

// Looks at one stage after another, each under its own lock, so the answer can be out of date on
// return. Finished files whose callbacks are still due do not count as work.
bool HttpDownload::IsWorking() const {
  HttpDownloadQueues& q = *queues_;
  {
    std::lock_guard lock(q.waitFileMutex);
    if (!q.waitFileList.empty() || q.loadSizeThread.state == ThreadState::Runing) return true;
  }
  {
    std::lock_guard lock(q.loadSizeFileMutex);
    if (!q.loadSizeFileList.empty()) return true;
  }
  std::lock_guard lock(q.waitBlockMutex);
  if (!q.waitBlockList.empty()) return true;
  return std::any_of(q.loadThreadList.begin(), q.loadThreadList.end(),
                     [](const LoadThread& t) { return t.state == ThreadState::Runing; });
}

// Goes straight to the finished list: the callback runs in the next OnUpdate, with no length query
// or transfer, and the file's state is left as it is.
void HttpDownload::AddFileLoaded(const std::shared_ptr<DownloadFile>& file) {
  if (!file) return;
  std::lock_guard lock(queues_->loadedFileMutex);
  queues_->loadedFileList.push_back(file);
}

// Ends the workers but leaves the lists filled, so entries still waiting are taken up when the
// workers are started again.
void HttpDownload::ExitAllThread() {
  HttpDownloadQueues& q = *queues_;
  StopRecord(q, q.loadSizeThread, q.waitFileMutex, [](LoadSizeThread& r) {
    if (r.file) r.file->AbortGetSize();
  });
  for (LoadThread& record : q.loadThreadList) {
    StopRecord(q, record, q.waitBlockMutex, [](LoadThread& r) {
      if (r.block) r.block->Close();
    });
  }
}

void HttpDownload::OnUpdate() {
  HttpDownloadQueues& q = *queues_;
  std::vector<std::shared_ptr<DownloadFile>> planned;
  {
    std::lock_guard lock(q.loadSizeFileMutex);
    // Swapping empties the list in one short lock, so the HTTP thread is not held up while the
    // ranges are queued.
    planned.swap(q.loadSizeFileList);
  }
  if (!planned.empty()) {
    std::lock_guard lock(q.waitBlockMutex);
    for (const auto& file : planned) {
      for (const auto& block : file->Blocks()) {
        // A file added twice can be in `planned` twice with the same blocks; compared by pointer,
        // each of them is queued once.
        if (std::find(q.waitBlockList.begin(), q.waitBlockList.end(), block) == q.waitBlockList.end()) {
          q.waitBlockList.push_back(block);
        }
      }
    }
    StartLoadThreadsLocked();
  }
  std::vector<std::shared_ptr<DownloadFile>> loaded;
  {
    std::lock_guard lock(q.loadedFileMutex);
    // The callbacks run after this lock is released, so they may themselves add, remove or report
    // files. What they finish waits for the next update.
    loaded.swap(q.loadedFileList);
  }
  for (const auto& file : loaded) {
    try {
      if (file->completeCallback) file->completeCallback(*file);
    } catch (const std::exception& e) {
      // Caught per file, so one throwing callback does not keep the remaining files from theirs.
      engine::Log::Exception("[Main] {} callback: {}", file->url, e.what());
    }
  }
}

}  // namespace Dravon
