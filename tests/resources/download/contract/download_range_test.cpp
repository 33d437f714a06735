/*
 * Checks the value semantics of DownloadRange: equality, the inclusive end and the hash made from
 * start and end.
 */
#include "resources/download/contract/download_range.h"

#include <gtest/gtest.h>

namespace Vellor::Downloader::Business::Contract {
namespace {

TEST(DownloadRange, EqualityHashAndEnd) {
  DownloadRange a(5, 10), b(5, 10), c(5, 11);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_EQ(a.End(), 14);
  EXPECT_EQ(DownloadRange(7, 1).End(), 7);
  // The end is Start + Length - 1, so an empty range ends one before its start: 7 + 0 - 1 = 6.
  EXPECT_EQ(DownloadRange(7, 0).End(), 6);
  EXPECT_EQ(DownloadRange().Start, 0);
  EXPECT_EQ(DownloadRange().Length, 0);
  // 5 * 14 * 13
  EXPECT_EQ(a.GetHashCode(), 910);
  // Wrapping 32-bit arithmetic on the low 32 bits of each operand.
  DownloadRange big(0x100000003LL, 0x7FFFFFFFLL);
  // The end is 0x180000001, cut to 0x80000001. Unsigned operands keep the overflowing product well
  // defined.
  std::uint32_t start = 3, end = static_cast<std::uint32_t>(0x100000003LL + 0x7FFFFFFFLL - 1);
  EXPECT_EQ(big.GetHashCode(), static_cast<std::int32_t>(start * end * 13u));
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Contract
