#include "resources/download/contract/enums.h"

namespace Vellor::Downloader::Business::Contract::Enums {

const char* ToString(DownloadState state) {
  switch (state) {
    case DownloadState::Undefined:
      return "Undefined";
    case DownloadState::Initialized:
      return "Initialized";
    case DownloadState::Running:
      return "Running";
    case DownloadState::Finished:
      return "Finished";
    case DownloadState::Stopped:
      return "Stopped";
    case DownloadState::Cancelled:
      return "Cancelled";
  }
  return "Undefined";
}

}  // namespace Vellor::Downloader::Business::Contract::Enums
