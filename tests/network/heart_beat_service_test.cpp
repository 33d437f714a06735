#include "network/heart_beat_service.h"

#include <gtest/gtest.h>

#include "network/protocal.h"
#include "support/network_events.h"

namespace Quillmore::Network {
namespace {

using namespace std::chrono_literals;
using Brimwick::Protocal;
using zr5::test::EventRecorder;

class HeartBeatServiceTest : public ::testing::Test {
 protected:
  // Moves the clock one check interval at a time, letting each due check run.
  void AdvanceChecks(int count) {
    for (int i = 0; i < count; ++i) {
      clock->Advance(5000s);
      ASSERT_TRUE(clock->Settle());
    }
  }

  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  EventRecorder recorder;
  HeartBeatService service{clock};
};

TEST_F(HeartBeatServiceTest, AnHourOfSilenceIsFineAndMoreThanEightIntervalsTimesOut) {
  service.start();
  ASSERT_TRUE(clock->Settle());
  clock->Advance(1h);
  ASSERT_TRUE(clock->Settle());
  EXPECT_TRUE(recorder.Codes().empty());  // no check ran since the one at start
  clock->Advance(5000s - 1h);
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(service.timeout(), 5'000'000);
  AdvanceChecks(7);  // 40,000 s exactly: not more than 8 intervals
  EXPECT_EQ(service.timeout(), 40'000'000);
  EXPECT_TRUE(recorder.Codes().empty());
  AdvanceChecks(1);
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::HeartBeatTimeout});
  EXPECT_EQ(recorder.Events()[0].second, ConnectObserver::tempData());
}

TEST_F(HeartBeatServiceTest, AFrameFromTheServerRestartsTheSilence) {
  service.start();
  ASSERT_TRUE(clock->Settle());
  AdvanceChecks(7);
  service.resetTimeout();
  AdvanceChecks(8);
  EXPECT_TRUE(recorder.Codes().empty());
  AdvanceChecks(1);
  EXPECT_EQ(recorder.Count(Protocal::HeartBeatTimeout), 1u);
}

TEST_F(HeartBeatServiceTest, ASecondStartReplacesTheRunningCheck) {
  service.start();
  ASSERT_TRUE(clock->Settle());
  clock->Advance(1000s);
  service.start();
  ASSERT_TRUE(clock->Settle());
  // One check thread: each check after the silence raises once.
  AdvanceChecks(9);
  EXPECT_EQ(recorder.Count(Protocal::HeartBeatTimeout), 1u);
  AdvanceChecks(1);
  EXPECT_EQ(recorder.Count(Protocal::HeartBeatTimeout), 2u);
}

TEST_F(HeartBeatServiceTest, AStoppedCheckRaisesNothing) {
  service.start();
  ASSERT_TRUE(clock->Settle());
  EXPECT_FALSE(service.isstopped());
  service.stop();
  EXPECT_TRUE(service.isstopped());
  EXPECT_EQ(service.heartBeartLeftTime, 0);
  service.ReapStopped();
  AdvanceChecks(20);
  EXPECT_TRUE(recorder.Codes().empty());
  service.checkHeartBeat();  // a direct check of a stopped service does nothing either
  EXPECT_TRUE(recorder.Codes().empty());
}

TEST_F(HeartBeatServiceTest, TheCountdownIsDueEveryTwentySeconds) {
  EXPECT_TRUE(service.updateHeartBeat2Server(0.02f));  // not running: due at once
  EXPECT_FLOAT_EQ(service.heartBeartLeftTime, 20.0f);
  EXPECT_FALSE(service.updateHeartBeat2Server(19.99f));
  EXPECT_TRUE(service.updateHeartBeat2Server(0.02f));
  service.start();
  EXPECT_FLOAT_EQ(service.heartBeartLeftTime, 20.0f);
  service.pingUpdate();
  ASSERT_EQ(recorder.Codes(), std::vector<int>{Protocal::PingUpdate});
}

}  // namespace
}  // namespace Quillmore::Network
