/*
 * Checks how a quality change reaches its listeners: SetQuality stores the level and calls the
 * registered callbacks in the order they were added, unless the level is already set.
 * AddQualityChangeDelegate returns an id that RemoveQualityChangeDelegate takes back. The fixture
 * works on the shared instance, and the level also shows in the device facts.
 */
#include "view/quality_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace {

class QualityManagerTest : public ::testing::Test {
 protected:
  // A test leaves its level in the device facts, so they are reset after each one.
  void TearDown() override { engine::Device::Reset(); }
  QualityManager& quality = *QualityManager::Instance();
};

TEST_F(QualityManagerTest, ChangeSetsTheLevelAndCallsEveryListenerInOrder) {
  std::vector<std::pair<char, int>> calls;
  quality.AddQualityChangeDelegate([&](int level) { calls.emplace_back('a', level); });
  const auto b = quality.AddQualityChangeDelegate([&](int level) { calls.emplace_back('b', level); });
  quality.AddQualityChangeDelegate([&](int level) { calls.emplace_back('a', level); });
  ASSERT_EQ(QualityManager::currentQuality(), 2);

  quality.SetQuality(2);  // already the level: nothing
  EXPECT_TRUE(calls.empty());

  quality.SetQuality(1);
  EXPECT_EQ(QualityManager::currentQuality(), 1);
  EXPECT_EQ(engine::Device::Facts().qualityLevel, 1);
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 1}}));

  calls.clear();
  quality.RemoveQualityChangeDelegate(b);
  quality.SetQuality(0);
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 0}, {'a', 0}}));
}

TEST_F(QualityManagerTest, ListenerAddedDuringAChangeIsCalledInTheSamePass) {
  std::vector<char> calls;
  quality.AddQualityChangeDelegate([&](int) {
    calls.push_back('a');
    // The size check adds c on the first call only. The set of callbacks grows during the pass,
    // which must still reach the newcomer.
    if (calls.size() == 1) quality.AddQualityChangeDelegate([&](int) { calls.push_back('c'); });
  });
  quality.AddQualityChangeDelegate([&](int) { calls.push_back('b'); });
  quality.SetQuality(0);
  EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'c'}));
}

TEST_F(QualityManagerTest, NoneCallbacksAreLoggedAndIgnored) {
  engine::LogCapture log;
  // Id 0 stands for no listener, so removing it below logs an error too.
  EXPECT_EQ(quality.AddQualityChangeDelegate(nullptr), 0u);
  quality.RemoveQualityChangeDelegate(0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Added quality callback is null"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Remove quality callback is null"));
  quality.SetQuality(1);
  EXPECT_EQ(QualityManager::currentQuality(), 1);
}

}  // namespace
