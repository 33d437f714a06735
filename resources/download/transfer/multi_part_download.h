#pragma once
// Fetches one file as several byte ranges at once, each through a part download, and reports the bytes
// of all parts as one download. It keeps the ranges still to fetch and those fetched, so that a caller can
// continue later.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "resources/download/contract/download_range.h"
#include "resources/download/transfer/abstract_download.h"
#include "resources/download/utils/download_range_helper.h"

namespace Vellor::Downloader::Business::Download {

// A list of ranges that several downloads may share (the downloads of one builder do).
struct SharedDownloadRanges {
  std::mutex mutex;
  std::vector<Contract::DownloadRange> ranges;
};

class MultiPartDownload : public AbstractDownload {
 public:
  // How often a range that a part failed on is asked for again without any byte arriving for it.
  static constexpr int kMaxPartRetries = 3;

  // The base checks (no read limit), then numberOfParts <= 0 "numberOfParts <= 0" and a missing
  // downloadBuilder "downloadBuilder". A missing range list becomes an empty one. Raises the HTTP
  // connection limit per server to numberOfParts for the whole process. `offset` has no effect.
  MultiPartDownload(std::string url, std::int32_t bufferSize, std::int32_t numberOfParts,
                    std::optional<std::int64_t> offset,
                    std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder,
                    std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder,
                    std::shared_ptr<Contract::IDownloadChecker> downloadChecker,
                    std::shared_ptr<SharedDownloadRanges> alreadyDownloadedRanges);

  // Ranges already in the file; adjacent ranges are merged as bytes arrive.
  std::vector<Contract::DownloadRange> AlreadyDownloadedRanges() const;
  void SetAlreadyDownloadedRanges(std::vector<Contract::DownloadRange> ranges);
  // Ranges not yet received.
  std::vector<Contract::DownloadRange> ToDoRanges() const;
  void SetToDoRanges(std::vector<Contract::DownloadRange> ranges);

 protected:
  // On the calling thread: the initial check (DownloadCheckNotSuccessfulException, or
  // ResumingNotSupportedException without byte ranges, reach the caller), DownloadStarted, then the plan
  // of ranges and the first parts. Completes at once when nothing is left to fetch.
  void OnStart() override;
  // Stops every part; the state becomes Stopped.
  void OnStop() override;

 private:
  void StartPart(const Contract::DownloadRange& range);
  void StartNextRange();
  void OnPartDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args);
  void OnPartCompleted(const Contract::Events::DownloadEventArgs& args);
  void OnPartCancelled(const Contract::Events::DownloadCancelledEventArgs& args);
  bool CollidesWithPart(const Contract::DownloadRange& range) const;

  Utils::DownloadRangeHelper downloadRangeHelper;
  const std::int32_t numberOfParts;
  const std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder;
  // Guarded by `monitor`.
  std::map<Contract::IDownload*, std::pair<std::shared_ptr<Contract::IDownload>, Contract::DownloadRange>>
      downloads;
  const std::shared_ptr<SharedDownloadRanges> alreadyDownloadedRanges;
  std::vector<Contract::DownloadRange> toDoRanges;
  std::map<std::int64_t, int> failuresByStart;  // failed attempts per to-do range start
  std::set<std::int64_t> givenUp;               // to-do range starts not asked for again
  std::exception_ptr lastPartError;
  bool ended = false;  // DownloadCompleted or DownloadCancelled raised
};

}  // namespace Vellor::Downloader::Business::Download
