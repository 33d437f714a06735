#include "resources/download/contract/download_range.h"

namespace Vellor::Downloader::Business::Contract {

std::int32_t DownloadRange::GetHashCode() const {
  auto start = static_cast<std::uint32_t>(Start);
  auto end = static_cast<std::uint32_t>(End());
  return static_cast<std::int32_t>(start * end * 13u);
}

}  // namespace Vellor::Downloader::Business::Contract
