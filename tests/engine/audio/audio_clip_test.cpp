#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "support/files.h"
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

std::vector<std::uint8_t> Fixture(const char* name) {
  const std::string bytes = zr5::test::ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/audio/" + name);
  return {bytes.begin(), bytes.end()};
}

TEST(AudioClipTest, ReadsLengthChannelsAndRateFromAnOggStream) {
  // 0.5 s of 16 kHz mono and 3 s of 22.05 kHz stereo, as an encoder wrote them.
  auto shortClip = AudioClip::Decode(Fixture("short.ogg"), "short");
  EXPECT_EQ(shortClip->Channels(), 1);
  EXPECT_EQ(shortClip->Frequency(), 16000);
  EXPECT_EQ(shortClip->Samples(), 8000);
  EXPECT_FLOAT_EQ(shortClip->Length(), 0.5f);
  auto longClip = AudioClip::FromOgg(Fixture("long.ogg"), "long");
  EXPECT_EQ(longClip->Channels(), 2);
  EXPECT_EQ(longClip->Frequency(), 22050);
  EXPECT_FLOAT_EQ(longClip->Length(), 3.0f);
  // Decode tells the two formats apart by their first bytes.
  EXPECT_FLOAT_EQ(AudioClip::Decode(zr5::test::MakeWave(1, 8000, 4000), "wave")->Length(), 0.5f);
}

TEST(AudioClipTest, RefusesBrokenOggStreams) {
  const std::vector<std::uint8_t> whole = Fixture("long.ogg");
  std::vector<std::uint8_t> headerOnly(whole.begin(), whole.begin() + 40);
  std::vector<std::uint8_t> noVorbis = whole;
  noVorbis[29] = 'X';  // "vorbis" in the identification header
  std::vector<std::uint8_t> garbage(whole.begin(), whole.begin() + 4);
  garbage.resize(64 * 1024, 0xFF);
  for (const auto& bytes : {headerOnly, noVorbis, garbage, std::vector<std::uint8_t>{'O', 'g', 'g'}})
    EXPECT_THROW(AudioClip::FromOgg(bytes, "bad"), FormatError);
  EXPECT_THROW(AudioClip::Decode(garbage, "bad"), FormatError);
}

}  // namespace
}  // namespace engine
