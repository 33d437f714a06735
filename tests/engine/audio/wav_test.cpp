/*
 * Checks the WAV writer byte by byte against the 44-byte header layout, then the reader by a round
 * trip and by damaged or unsupported input. Offsets in the tests count from the start of the file,
 * with samples beginning at byte 44.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/log/error.h"
#include "support/images.h"

namespace engine {
namespace {

// Copying the bytes avoids an unaligned read; the value comes out in the host's byte order, so the
// checks expect a little-endian host.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(WavTest, EncodesSixteenBitPcmWithItsHeader) {
  auto clip = AudioClip::Create("c", 3, 2, 14100);
  const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f};  // the last two clamp
  ASSERT_TRUE(clip->SetData(values, 0));
  const std::vector<std::uint8_t> bytes = Wav::Encode(*clip);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out its own tag and size field: 56 bytes in all, less 8, is 48.
  EXPECT_EQ(U32At(bytes, 4), 36u + 12u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32At(bytes, 24), 14100u);
  // Bytes per second: rate times 2 channels times 2 bytes per sample.
  EXPECT_EQ(U32At(bytes, 28), 14100u * 2 * 2);
  EXPECT_EQ(bytes[34], 16);
  EXPECT_EQ(U32At(bytes, 40), 12u);
  // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768; 0.5 gives 16383.5,
  // rounded up to 16384.
  const std::int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767};
  for (std::size_t i = 0; i < 6; ++i) {
    std::int16_t s = 0;
    std::memcpy(&s, bytes.data() + 44 + 2 * i, 2);
    EXPECT_EQ(s, expected[i]) << i;
  }
}

TEST(WavTest, DecodeGivesBackTheSamplesWithinOneStep) {
  auto clip = AudioClip::Create("c", 1000, 1, 8000);
  std::vector<float> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 1000.0f - 0.5f;
  clip->SetData(values, 0);
  auto back = Wav::Decode(Wav::Encode(*clip), "back", "back.wav");
  EXPECT_EQ(back->Name(), "back");
  EXPECT_EQ(back->Samples(), 1000);
  EXPECT_EQ(back->Channels(), 1);
  EXPECT_EQ(back->Frequency(), 8000);
  ASSERT_EQ(back->Data().size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(back->Data()[i], values[i], 1.0 / 16384) << i;

  // A data chunk cut short keeps the whole frames that are there.
  std::vector<std::uint8_t> cut = zr5::test::MakeWave(2, 8000, 10);
  cut.resize(cut.size() - 3);
  // A stereo frame takes 4 bytes, so 37 bytes hold 9 whole frames and the odd byte is dropped.
  EXPECT_EQ(Wav::Decode(cut, "cut", "cut.wav")->Samples(), 9);  // 37 of 40 bytes
}

TEST(WavTest, RefusesWhatIsNotSixteenBitPcm) {
  std::vector<std::uint8_t> eightBit = zr5::test::MakeWave(1, 8000, 10);
  // Byte 34 holds the bits per sample; byte 20, edited below, holds the format code, where 3 means
  // floating point.
  eightBit[34] = 8;
  std::vector<std::uint8_t> floats = zr5::test::MakeWave(1, 8000, 10);
  floats[20] = 3;
  for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(44, 0), eightBit, floats})
    EXPECT_THROW(Wav::Decode(bytes, "x", "x.wav"), FormatError);
  // A clip that keeps no samples (a bundle's clip) has nothing to write.
  EXPECT_THROW(Wav::Encode(AudioClip("header only", 10, 1, 8000)), ArgumentError);
  // A created clip of zero samples does encode, to a bare header.
  EXPECT_TRUE(Wav::Encode(*AudioClip::Create("empty", 0, 1, 8000)).size() == 44u);
}

}  // namespace
}  // namespace engine
