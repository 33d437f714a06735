#include "network/connect_observer.h"

#include <gtest/gtest.h>

#include "network/protocal.h"
#include "support/network_events.h"

namespace Quillmore::Network {
namespace {

using Brimwick::Protocal;
using zr5::test::EventRecorder;

constexpr float kStep = 0.02f;

class ConnectObserverTest : public ::testing::Test {
 protected:
  // The reconnect state is static: every case starts from idle, whatever ran before it.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    ConnectObserver::inReconnect = false;
    ConnectObserver::reconnectCount = 0;
  }

  // Steps until an event arrives or `limit` seconds pass; returns the seconds stepped.
  float StepUntilEvent(float limit = 60) {
    const std::size_t before = recorder.Codes().size();
    float t = 0;
    while (recorder.Codes().size() == before && t < limit) {
      observer.UpdateConnectStatus(kStep);
      t += kStep;
    }
    return t;
  }

  EventRecorder recorder;
  ConnectObserver observer;
};

TEST_F(ConnectObserverTest, FourAttemptsThenGivingUp) {
  observer.LostConnect();
  // The first attempt is due at the step that handles the loss.
  EXPECT_NEAR(StepUntilEvent(), kStep, 1e-4);
  EXPECT_EQ(recorder.Codes().back(), Protocal::LostConnect);
  EXPECT_EQ(ConnectObserver::reconnectCount, 1);
  EXPECT_TRUE(ConnectObserver::inReconnect);
  for (int attempt = 2; attempt <= 4; ++attempt) {
    ConnectObserver::inReconnect = false;  // the attempt's connection failed at once
    EXPECT_NEAR(StepUntilEvent(), 5.0f, 2 * kStep) << attempt;
    EXPECT_EQ(recorder.Codes().back(), Protocal::LostConnect);
    EXPECT_EQ(ConnectObserver::reconnectCount, attempt);
  }
  ConnectObserver::inReconnect = false;
  // No pause before giving up.
  EXPECT_NEAR(StepUntilEvent(), kStep, 1e-4);
  EXPECT_EQ(recorder.Codes().back(), Protocal::MaxReconnCountReached);
  EXPECT_FALSE(observer.lostConnect);
  EXPECT_EQ(ConnectObserver::reconnectCount, 0);
  EXPECT_GE(StepUntilEvent(30), 30.0f);  // and nothing more
  EXPECT_EQ(recorder.Count(Protocal::LostConnect), 4u);
  EXPECT_EQ(recorder.Count(Protocal::MaxReconnCountReached), 1u);
}

TEST_F(ConnectObserverTest, AHangingAttemptIsFollowedFifteenSecondsAfterItStarted) {
  observer.LostConnect();
  StepUntilEvent();
  EXPECT_NEAR(StepUntilEvent(), 15.0f, 2 * kStep);
  EXPECT_EQ(ConnectObserver::reconnectCount, 2);
}

TEST_F(ConnectObserverTest, ResetEndsReconnecting) {
  observer.LostConnect();
  StepUntilEvent();
  observer.ResetConnect();
  EXPECT_FALSE(observer.lostConnect);
  EXPECT_FALSE(ConnectObserver::inReconnect);
  EXPECT_EQ(ConnectObserver::reconnectCount, 0);
  EXPECT_GE(StepUntilEvent(20), 20.0f);
}

TEST_F(ConnectObserverTest, EachObserverRenewsTheSharedBufferAndEventsWithoutAListenerVanish) {
  auto first = ConnectObserver::tempData();
  ConnectObserver another;
  EXPECT_NE(ConnectObserver::tempData(), first);
  EXPECT_EQ(ConnectObserver::tempData()->Length(), 0);
  ConnectObserver::SetEventListener(nullptr);
  EXPECT_FALSE(ConnectObserver::HasEventListener());
  ConnectObserver::DispatchEvent(Protocal::Message, nullptr);
  EXPECT_TRUE(recorder.Codes().empty());
}

}  // namespace
}  // namespace Quillmore::Network
