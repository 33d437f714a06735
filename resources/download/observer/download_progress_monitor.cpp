/*
 * Turns the start, data and completion events of attached downloads into progress numbers, held in
 * two maps keyed by the download's address. The start event sets both entries, pieces add to the
 * bytes done, and completion sets the bytes done to the recorded size. The getters look entries up
 * under the lock and give 0 for a download they do not know.
 */
#include "resources/download/observer/download_progress_monitor.h"

namespace Vellor::Downloader::Business::Observer {

void DownloadProgressMonitor::OnAttach(const std::shared_ptr<Contract::IDownload>& download) {
  Listen(*download, download->DownloadStarted(), &DownloadProgressMonitor::OnDownloadStarted);
  ListenToPieces(*download);
  Listen(*download, download->DownloadCompleted(), &DownloadProgressMonitor::OnDownloadCompleted);
}

void DownloadProgressMonitor::OnDetach(const std::shared_ptr<Contract::IDownload>& download) {
  std::lock_guard lock(monitor);
  // The keys are plain addresses, so an entry left behind could be taken for that of a later
  // download allocated at the same address.
  downloadSizes.erase(download.get());
  alreadyDownloadedSizes.erase(download.get());
}

void DownloadProgressMonitor::OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args) {
  std::lock_guard lock(monitor);
  downloadSizes[args.Download] = args.CheckResult.Size;
  // A resumed download counts from what it already has: size 1000 with 400 present and a piece of
  // 100 gives 500 done, a result of 0.5.
  alreadyDownloadedSizes[args.Download] = args.AlreadyDownloadedSize;
}

void DownloadProgressMonitor::OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) {
  // Without an entry, operator[] creates one at 0 and the count starts there.
  alreadyDownloadedSizes[args.Download] += args.Count;
}

void DownloadProgressMonitor::OnDownloadCompleted(const Contract::Events::DownloadEventArgs& args) {
  std::lock_guard lock(monitor);
  auto size = downloadSizes.find(args.Download);
  if (size != downloadSizes.end()) alreadyDownloadedSizes[args.Download] = size->second;
}

float DownloadProgressMonitor::GetCurrentProgressPercentage(const Contract::IDownload* download) const {
  std::lock_guard lock(monitor);
  auto size = downloadSizes.find(download);
  auto done = alreadyDownloadedSizes.find(download);
  if (size == downloadSizes.end() || done == alreadyDownloadedSizes.end() || size->second <= 0) return 0.0f;
  // Dividing the integers directly would give 0 for as long as done is below size.
  return static_cast<float>(static_cast<double>(done->second) / static_cast<double>(size->second));
}

std::int64_t DownloadProgressMonitor::GetCurrentProgressInBytes(const Contract::IDownload* download) const {
  std::lock_guard lock(monitor);
  auto done = alreadyDownloadedSizes.find(download);
  return done == alreadyDownloadedSizes.end() ? 0 : done->second;
}

std::int64_t DownloadProgressMonitor::GetTotalFilesizeInBytes(const Contract::IDownload* download) const {
  std::lock_guard lock(monitor);
  auto size = downloadSizes.find(download);
  return size == downloadSizes.end() || size->second <= 0 ? 0 : size->second;
}

}  // namespace Vellor::Downloader::Business::Observer
