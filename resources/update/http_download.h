#pragma once
// The queueing block-wise downloader: one size worker finds each queued file's length and plans its
// ranges, four load workers fetch the ranges into part files, and the last range of a file has the parts
// joined. The workers are no threads of their own: their transfers run side by side on the HTTP thread
// (engine/net/http.h), each worker going on from one transfer's end to its next, and joins run on the
// work-item pool. Completion callbacks run on the main thread, in the component's per-frame update.

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "resources/update/download_file.h"
#include "resources/update/http_download_file_block.h"

namespace Dravon {

enum class ThreadState { WaitStart = 0, Runing = 1, End = 2 };

const char* ToString(ThreadState state);
const char* ToString(StateType state);

struct HttpDownloadQueues;

// The size worker's record. Its state and file are guarded by the wait-file list's lock; it is Runing
// from its start until its work has ended.
class LoadSizeThread {
 public:
  std::string ToString() const;

  ThreadState state = ThreadState::WaitStart;
  std::atomic<bool> isExit{false};
  std::shared_ptr<DownloadFile> file;
};

// A load worker's record. Its state and block are guarded by the wait-block list's lock; it is Runing
// from its start until its work has ended.
class LoadThread {
 public:
  std::string ToString() const;

  int id = 0;
  ThreadState state = ThreadState::WaitStart;
  std::atomic<bool> isExit{false};
  std::shared_ptr<HttpDownloadFileBlock> block;
};

// The four lists, each under its own lock, and the worker records; shared by the component and its
// workers' transfers.
struct HttpDownloadQueues {
  HttpDownloadQueues();

  std::mutex waitFileMutex;
  std::deque<std::shared_ptr<DownloadFile>> waitFileList;
  std::mutex loadSizeFileMutex;
  std::vector<std::shared_ptr<DownloadFile>> loadSizeFileList;
  std::mutex loadedFileMutex;
  std::vector<std::shared_ptr<DownloadFile>> loadedFileList;
  std::mutex waitBlockMutex;
  std::deque<std::shared_ptr<HttpDownloadFileBlock>> waitBlockList;
  LoadSizeThread loadSizeThread;
  std::array<LoadThread, DownloadFile::ProcessorCount> loadThreadList;
  // Signalled, under the record's list lock, when a worker's work has ended.
  std::condition_variable workerEnded;
};

class HttpDownload : public engine::Component {
  ZR5_TYPE(HttpDownload, engine::Component, "Dravon.HttpDownload")

 public:
  static constexpr int ProcessorCount = DownloadFile::ProcessorCount;

  HttpDownload();
  ~HttpDownload() override;

  // The downloader of the scene object "GameManager" (made when missing), added to it when missing.
  // Main thread.
  static HttpDownload* Install();
  // A new record with the size (0: unknown) and callback, queued with the installed downloader.
  static std::shared_ptr<DownloadFile> Add(const std::string& url, const std::string& localPath,
                                           std::int64_t size = 0,
                                           std::function<void(DownloadFile&)> callback = {});
  static void Add(const std::shared_ptr<DownloadFile>& downloadFile);
  static void Remove(const std::shared_ptr<DownloadFile>& downloadFile);
  static void AddLoaded(const std::shared_ptr<DownloadFile>& downloadFile);
  static void Exit();

  // Queues the file for its length and ranges; starts the size worker unless it runs.
  void AddFile(const std::shared_ptr<DownloadFile>& file);
  // Takes the file out of every queue and stops the workers working on it (their transfers end); its part
  // files stay.
  void RemoveFile(const std::shared_ptr<DownloadFile>& file);
  // Queues a finished file for its callback on the main thread.
  void AddFileLoaded(const std::shared_ptr<DownloadFile>& file);
  // Stops the size worker and the load workers, waiting until their transfers have ended.
  void ExitAllThread();

  // True while a file waits for its plan or its ranges, or a worker runs.
  bool IsWorking() const;

  // Moves planned files' ranges to the load workers, then calls the callbacks of finished files.
  void OnUpdate() override;
  void OnQuit() override { ExitAllThread(); }
  void OnDestroy() override { ExitAllThread(); }

 private:
  void StartSizeThreadLocked();
  void StartLoadThreadsLocked();

  std::shared_ptr<HttpDownloadQueues> queues_;
};

}  // namespace Dravon
