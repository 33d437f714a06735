#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "support/images.h"

namespace engine {
namespace {

TEST(AudioClipTest, ReadsLengthChannelsAndRateFromAWave) {
  auto clip = AudioClip::FromWave(zr5::test::MakeWave(2, 22050, 33075), "clip");
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_EQ(clip->Samples(), 33075);
  EXPECT_FLOAT_EQ(clip->Length(), 1.5f);

  // A data chunk cut short counts the samples that are there.
  std::vector<std::uint8_t> cut = zr5::test::MakeWave(1, 8000, 8000);
  cut.resize(cut.size() - 8000);
  EXPECT_FLOAT_EQ(AudioClip::FromWave(cut, "cut")->Length(), 0.5f);
}

TEST(AudioClipTest, RefusesWhatIsNoWave) {
  std::vector<std::uint8_t> noFormat = zr5::test::MakeWave(1, 8000, 10);
  noFormat[12] = 'x';  // the format chunk's tag
  std::vector<std::uint8_t> zeroChannels = zr5::test::MakeWave(1, 8000, 10);
  zeroChannels[22] = 0;
  for (const auto& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(44, 0), noFormat, zeroChannels})
    EXPECT_THROW(AudioClip::FromWave(bytes, "bad"), FormatError);
  EXPECT_THROW(AudioClip("x", 10, 0, 8000), ArgumentError);
  EXPECT_FLOAT_EQ(AudioClip("made", 4410, 1, 44100).Length(), 0.1f);
}

}  // namespace
}  // namespace engine
