#pragma once
// Keeps the size and the bytes done of each attached download.

#include <map>

#include "resources/download/observer/abstract_download_observer.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadProgressMonitor : public AbstractDownloadObserver {
 public:
  DownloadProgressMonitor() = default;

  // The fraction done, 0 to 1: done / size when both are known and the size is above 0, else 0.
  float GetCurrentProgressPercentage(const Contract::IDownload* download) const;
  // The bytes done, 0 when unknown.
  std::int64_t GetCurrentProgressInBytes(const Contract::IDownload* download) const;
  // The size when known and above 0, else 0.
  std::int64_t GetTotalFilesizeInBytes(const Contract::IDownload* download) const;

 protected:
  void OnAttach(const std::shared_ptr<Contract::IDownload>& download) override;
  // Forgets the download's numbers.
  void OnDetach(const std::shared_ptr<Contract::IDownload>& download) override;
  void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) override;

 private:
  void OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args);
  void OnDownloadCompleted(const Contract::Events::DownloadEventArgs& args);

  std::map<const Contract::IDownload*, std::int64_t> downloadSizes;
  std::map<const Contract::IDownload*, std::int64_t> alreadyDownloadedSizes;
};

}  // namespace Vellor::Downloader::Business::Observer
