#pragma once
// The state of a download and the two ways of stopping one.

#include <cstdint>

namespace Vellor::Downloader::Business::Contract::Enums {

enum class DownloadState : std::int32_t {
  Undefined = 0,    // never set by the component
  Initialized = 1,  // built, not started
  Running = 2,      // started
  Finished = 3,     // all wanted bytes were delivered
  Stopped = 4,      // stopped on request, or ended after finishing or giving up
  Cancelled = 5,    // ended by an error or by too many failures
};

enum class DownloadStopType : std::int32_t {
  WithNotification = 0,     // the stop raises DownloadStopped
  WithoutNotification = 1,  // it does not
};

// The state's name ("Running").
const char* ToString(DownloadState state);

}  // namespace Vellor::Downloader::Business::Contract::Enums
