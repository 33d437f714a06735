/*
 * Lets tests watch a download from outside or play one by hand. EventRecorder subscribes when it
 * is built and stores each event under one mutex, so a test can wait for the end on its own thread
 * while other threads raise events. ManualDownload raises its events on the calling thread, so its
 * handlers have run when a Raise call returns.
 */
#pragma once
// Helpers of the download tests: a content pattern, an event recorder and a download whose events the
// test raises by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/thread/work_item_pool.h"
#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::test {

using namespace Contract;
using namespace Contract::Events;

// Multiplying by 31 alone would repeat every 256 bytes, and data shifted by 256 would look right.
// The i / 997 term breaks that period: byte 997 is (30907 + 1) & 0xFF = 188 instead of 187.
inline std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 31 + i / 997) & 0xFF);
  return text;
}

// Records what a download raises, from any thread.
class EventRecorder {
 public:
  struct Piece {
    std::int64_t offset;
    std::string bytes;
  };

  // The handlers hold a plain pointer to this recorder and are not removed here, so the recorder
  // must outlive the last event raised while they are subscribed.
  explicit EventRecorder(IDownload& download) {
    download.DownloadStarted().Subscribe([this](const DownloadStartedEventArgs& a) {
      std::lock_guard lock(mutex_);
      events_.push_back("started");
      started_.push_back(a);
    });
    download.DataReceived().Subscribe([this](const DownloadDataReceivedEventArgs& a) {
      std::lock_guard lock(mutex_);
      // Pieces in a row leave a single "data" entry, so the event list doesn't depend on how the
      // bytes were split: started, data, data, completed reads as started, data, completed.
      if (events_.empty() || events_.back() != "data") events_.push_back("data");
      // Copies the bytes, a.Count of them, because the sender may reuse its buffer for the next
      // piece.
      pieces_.push_back({a.Offset, std::string(reinterpret_cast<const char*>(a.Data.data()), a.Count)});
    });
    download.DownloadCompleted().Subscribe([this](const DownloadEventArgs&) { End("completed"); });
    download.DownloadCancelled().Subscribe([this](const DownloadCancelledEventArgs& a) {
      {
        // This scope must close before End, which locks the same non-recursive mutex; holding it
        // would deadlock. The message and error are stored first, so a test woken by End finds
        // them set.
        std::lock_guard lock(mutex_);
        cancelMessage_ = a.Message();
        cancelError_ = a.Exception;
      }
      End("cancelled");
    });
    // A stop is recorded but doesn't raise ends_, so WaitForEnd keeps waiting after it.
    download.DownloadStopped().Subscribe([this](const DownloadEventArgs&) {
      std::lock_guard lock(mutex_);
      events_.push_back("stopped");
    });
  }

  // Waits for DownloadCompleted or DownloadCancelled.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    // Returns false on timeout. The predicate also covers an end that came before the wait began,
    // which a bare wait would miss.
    return ended_.wait_for(lock, timeout, [&] { return ends_ > 0; });
  }

  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while events still arrive.
    return events_;
  }
  std::vector<Piece> Pieces() const {
    std::lock_guard lock(mutex_);
    return pieces_;
  }
  std::vector<DownloadStartedEventArgs> Started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::string CancelMessage() const {
    std::lock_guard lock(mutex_);
    return cancelMessage_;
  }
  std::exception_ptr CancelError() const {
    std::lock_guard lock(mutex_);
    return cancelError_;
  }
  // The pieces joined in order of arrival.
  std::string Joined() const {
    std::string all;
    // Pieces() takes the lock itself, so the mutex must not be held here.
    for (const auto& piece : Pieces()) all += piece.bytes;
    return all;
  }
  // Every piece starts where the one before it ended, from `first` on: nothing delivered twice or skipped.
  void ExpectContiguousFrom(std::int64_t first) const {
    std::int64_t expected = first;
    for (const auto& piece : Pieces()) {
      EXPECT_EQ(piece.offset, expected);
      // Goes on from the offset that was actually seen, so one gap fails once and not again for
      // each later piece. With first = 4 and two pieces of 4 bytes, the expected offsets are 4 and
      // 8.
      expected = piece.offset + static_cast<std::int64_t>(piece.bytes.size());
    }
  }

 private:
  void End(const char* what) {
    std::lock_guard lock(mutex_);
    events_.push_back(what);
    // The count is never reset, so once a download has ended each later wait returns at once.
    ++ends_;
    ended_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<std::string> events_;
  std::vector<Piece> pieces_;
  std::vector<DownloadStartedEventArgs> started_;
  std::string cancelMessage_;
  std::exception_ptr cancelError_;
  int ends_ = 0;
};

// A download that does nothing by itself; tests raise its events.
class ManualDownload : public IDownload {
 public:
  DownloadEvent<DownloadDataReceivedEventArgs>& DataReceived() override { return data; }
  DownloadEvent<DownloadStartedEventArgs>& DownloadStarted() override { return started; }
  DownloadEvent<DownloadEventArgs>& DownloadCompleted() override { return completed; }
  DownloadEvent<DownloadEventArgs>& DownloadStopped() override { return stopped; }
  DownloadEvent<DownloadCancelledEventArgs>& DownloadCancelled() override { return cancelled; }
  Enums::DownloadState State() const override { return Enums::DownloadState::Running; }
  void Start() override {}
  // Raises the event on each call, with no check for an earlier stop; Dispose comes through here
  // too.
  void Stop() override { stopped.Raise(DownloadEventArgs(this)); }
  void DetachAllHandlers() override {
    data.Clear();
    started.Clear();
    completed.Clear();
    stopped.Clear();
    cancelled.Clear();
  }
  void Dispose() override { Stop(); }

  // size is the whole length and already the part present before the start: 12 and 4 describe a
  // resumed download with 8 bytes to come.
  void RaiseStarted(std::int64_t size, std::int64_t already) {
    DownloadCheckResult result;
    result.Success = true;
    result.Size = size;
    started.Raise(DownloadStartedEventArgs(this, result, already));
  }
  void RaiseData(std::int64_t offset, std::string_view bytes) {
    // The next call overwrites this buffer, so a handler that wants to keep the bytes must copy
    // them.
    buffer.assign(bytes.begin(), bytes.end());
    data.Raise(DownloadDataReceivedEventArgs(this, buffer, offset, static_cast<std::int32_t>(bytes.size())));
  }
  void RaiseCompleted() { completed.Raise(DownloadEventArgs(this)); }

  DownloadEvent<DownloadDataReceivedEventArgs> data;
  DownloadEvent<DownloadStartedEventArgs> started;
  DownloadEvent<DownloadEventArgs> completed;
  DownloadEvent<DownloadEventArgs> stopped;
  DownloadEvent<DownloadCancelledEventArgs> cancelled;
  std::vector<std::uint8_t> buffer;
};

// Waits until the shared work-item pool has finished what the test started, so no work item outlives it.
inline void WaitForPool() {
  // The pool is shared by the process, so work left running could reach into the next test. A
  // timeout marks the test as failed but doesn't end it.
  EXPECT_TRUE(engine::WorkItemPool::Shared()->WaitForIdle(std::chrono::seconds(20)));
}

}  // namespace Vellor::Downloader::Business::test
