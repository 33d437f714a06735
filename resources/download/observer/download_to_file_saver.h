#pragma once
// Writes every piece of the attached downloads into one file at its position.

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "resources/download/observer/abstract_download_observer.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadToFileSaver : public AbstractDownloadObserver {
 public:
  using FileWriteExceptionHandler = std::function<void(std::exception_ptr)>;

  // An empty file name throws engine::ArgumentError "filename"; the handler may be empty.
  DownloadToFileSaver(const std::string& filename, FileWriteExceptionHandler handler);
  // An empty path throws engine::ArgumentError "file"; there is no handler.
  explicit DownloadToFileSaver(const std::filesystem::path& file);
  ~DownloadToFileSaver() override;

  // Closes the file under the lock, then detaches every download.
  void Dispose() override;

 protected:
  void OnAttach(const std::shared_ptr<Contract::IDownload>& download) override;

 private:
  // Opens the file when it is not open: created when missing, for reading and writing, not cut; `fresh`
  // cuts it to nothing (a download that starts at the first byte writes the whole file again).
  void OpenFile(bool fresh);
  void CloseFile();
  void Fail(std::exception_ptr error);

  void OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args);
  void OnDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args);
  void OnDownloadEnded(const Contract::Events::DownloadEventArgs& args);
  void OnDownloadCancelled(const Contract::Events::DownloadCancelledEventArgs& args);

  const std::filesystem::path file;
  int fileStream = -1;  // descriptor while open
  const FileWriteExceptionHandler exceptionHandler;
};

}  // namespace Vellor::Downloader::Business::Observer
