#pragma once
// The two range operations of the multi-part download.

#include <vector>

#include "resources/download/contract/download_range.h"

namespace Vellor::Downloader::Business::Utils {

class DownloadRangeHelper {
 public:
  // True when the ranges share at least one byte.
  bool RangesCollide(const Contract::DownloadRange& range1, const Contract::DownloadRange& range2) const;
  // The parts of `fullRange` outside `range`: `fullRange` itself when they do not collide, nothing when
  // `range` covers it, else the piece before `range` and then the piece after it, where there are such.
  std::vector<Contract::DownloadRange> RangeDifference(const Contract::DownloadRange& fullRange,
                                                       const Contract::DownloadRange& range) const;
};

}  // namespace Vellor::Downloader::Business::Utils
