/*
 * Checks the overlap test and the subtraction of byte ranges, each given as a start and a length,
 * with the end not included.
 */
#include "resources/download/utils/download_range_helper.h"

#include <gtest/gtest.h>

namespace Vellor::Downloader::Business::Utils {
namespace {

using Contract::DownloadRange;
using Ranges = std::vector<DownloadRange>;

// {0, 5} covers 0 to 4, so it only touches {5, 5}, but it shares byte 4 with {4, 5}. An empty
// range collides with nothing here, and swapping the arguments must not change the answer.
TEST(DownloadRangeHelper, Collisions) {
  DownloadRangeHelper helper;
  struct Case {
    DownloadRange a, b;
    bool collide;
  };
  for (const Case& c :
       {Case{{0, 5}, {5, 5}, false}, Case{{0, 5}, {4, 5}, true}, Case{{4, 2}, {0, 10}, true},
        Case{{3, 1}, {3, 1}, true}, Case{{0, 0}, {0, 5}, false}, Case{{10, 5}, {0, 10}, false}}) {
    EXPECT_EQ(helper.RangesCollide(c.a, c.b), c.collide)
        << c.a.Start << "," << c.a.Length << " " << c.b.Start;
    EXPECT_EQ(helper.RangesCollide(c.b, c.a), c.collide);
  }
}

// Cutting {4, 2} out of {0, 10} leaves {0, 4} and {6, 4}, in ascending order. A cut at an edge
// leaves one range, never an additional empty one.
TEST(DownloadRangeHelper, Differences) {
  DownloadRangeHelper helper;
  struct Case {
    DownloadRange full, cut;
    Ranges rest;
  };
  for (const Case& c : {Case{{0, 10}, {20, 5}, {{0, 10}}}, Case{{0, 10}, {0, 10}, {}},
                        Case{{2, 3}, {0, 10}, {}}, Case{{0, 10}, {0, 4}, {{4, 6}}},
                        Case{{0, 10}, {6, 4}, {{0, 6}}}, Case{{0, 10}, {4, 2}, {{0, 4}, {6, 4}}}}) {
    EXPECT_EQ(helper.RangeDifference(c.full, c.cut), c.rest) << c.cut.Start << "," << c.cut.Length;
  }
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Utils
