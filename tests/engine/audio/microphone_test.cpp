/*
 * Simulates a microphone: tests declare the devices, start a recording and feed samples by hand in
 * place of hardware. Fed samples go into the clip that Start returned, at a position that advances
 * with them. Devices and recording are static state shared by all tests, so the fixture resets the
 * engine after each one.
 */
#include "engine/audio/microphone.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

class MicrophoneTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(MicrophoneTest, WithoutADeviceNothingRecords) {
  EXPECT_TRUE(Microphone::Devices().empty());
  EXPECT_EQ(Microphone::Start("", false, 30, 14100), nullptr);
  EXPECT_FALSE(Microphone::IsRecording(""));
  const std::vector<float> heard(100, 0.5f);
  Microphone::Feed(heard);
  EXPECT_EQ(Microphone::GetPosition(""), 0);

  Microphone::SetDevices({"Built-in"});
  // With a device present, an unknown name and a length of zero seconds each still give no clip.
  EXPECT_EQ(Microphone::Start("Other", false, 30, 14100), nullptr);
  EXPECT_EQ(Microphone::Start("", false, 0, 14100), nullptr);
}

TEST_F(MicrophoneTest, FedSamplesLandAtThePosition) {
  Microphone::SetDevices({"Built-in"});
  auto clip = Microphone::Start("", false, 2, 100);
  ASSERT_NE(clip, nullptr);
  // 2 s at 100 Hz makes 200 samples, allocated up front; the part not yet fed reads as zero.
  EXPECT_EQ(clip->Samples(), 200);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_TRUE(Microphone::IsRecording("Built-in"));
  Microphone::Feed(std::vector<float>(50, 0.25f));
  Microphone::Feed(std::vector<float>(30, -0.25f));
  EXPECT_EQ(Microphone::GetPosition(""), 80);
  EXPECT_FLOAT_EQ(clip->Data()[49], 0.25f);
  EXPECT_FLOAT_EQ(clip->Data()[50], -0.25f);
  EXPECT_FLOAT_EQ(clip->Data()[80], 0.0f);
  Microphone::End("");
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  Microphone::Feed(std::vector<float>(10, 1.0f));
  EXPECT_FLOAT_EQ(clip->Data()[80], 0.0f) << "nothing lands after the end";
}

TEST_F(MicrophoneTest, AFullClipEndsTheRecordingOrWrapsWhenLooping) {
  Microphone::SetDevices({"Built-in"});
  auto once = Microphone::Start("", false, 1, 100);
  // 150 samples meet room for 100: the recording stops at the end of the clip and the other 50 are
  // dropped.
  Microphone::Feed(std::vector<float>(150, 0.5f));
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 100) << "a filled recording keeps its length until it is ended";
  Microphone::End("");
  EXPECT_EQ(Microphone::GetPosition(""), 0);

  auto looping = Microphone::Start("", true, 1, 100);
  std::vector<float> heard(130);
  // Each sample carries its own index, so the value found in a slot tells which sample landed
  // there.
  for (std::size_t i = 0; i < heard.size(); ++i) heard[i] = static_cast<float>(i) / 1000.0f;
  Microphone::Feed(heard);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 30);
  // Sample 100 wrapped onto slot 0 and the last 30 samples overwrote the start, while slot 99
  // still holds sample 99.
  EXPECT_FLOAT_EQ(looping->Data()[0], 0.1f);
  EXPECT_FLOAT_EQ(looping->Data()[99], 0.099f);
}

TEST_F(MicrophoneTest, AnEngineResetForgetsDevicesAndRecording) {
  Microphone::SetDevices({"Built-in"});
  ASSERT_NE(Microphone::Start("", false, 1, 100), nullptr);
  Engine::Reset();
  EXPECT_TRUE(Microphone::Devices().empty());
  EXPECT_FALSE(Microphone::IsRecording(""));
}

}  // namespace
}  // namespace engine
