#include "resources/download/utils/download_range_helper.h"

namespace Vellor::Downloader::Business::Utils {

using Contract::DownloadRange;

bool DownloadRangeHelper::RangesCollide(const DownloadRange& range1, const DownloadRange& range2) const {
  return range2.End() >= range1.Start && range1.End() >= range2.Start;
}

std::vector<DownloadRange> DownloadRangeHelper::RangeDifference(const DownloadRange& fullRange,
                                                                const DownloadRange& range) const {
  if (!RangesCollide(fullRange, range)) return {fullRange};
  std::vector<DownloadRange> rest;
  if (fullRange.Start < range.Start) rest.emplace_back(fullRange.Start, range.Start - fullRange.Start);
  if (fullRange.End() > range.End()) rest.emplace_back(range.End() + 1, fullRange.End() - range.End());
  return rest;
}

}  // namespace Vellor::Downloader::Business::Utils
