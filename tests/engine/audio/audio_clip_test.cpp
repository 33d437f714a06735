#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstring>
#include <random>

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

// The pages of an Ogg stream, each as its bytes.
std::vector<std::vector<std::uint8_t>> Pages(const std::vector<std::uint8_t>& stream) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
  std::memcpy(buffer, stream.data(), stream.size());
  ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
  std::vector<std::vector<std::uint8_t>> pages;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    std::vector<std::uint8_t> bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    pages.push_back(std::move(bytes));
  }
  ogg_sync_clear(&sync);
  return pages;
}

// A page's checksum made again after an edit, so that the edit reaches the decoder.
void Reseal(std::vector<std::uint8_t>& bytes) {
  const long header = 27 + bytes[26];
  ogg_page page{bytes.data(), header, bytes.data() + header, static_cast<long>(bytes.size()) - header};
  ogg_page_checksum_set(&page);
}

std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& pages) {
  std::vector<std::uint8_t> out;
  for (const auto& p : pages) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void SetLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// short.ogg with one edit: the identification header's channels (body byte 11) or rate (bytes 12 to 15),
// or the last page's sample position (header bytes 6 to 13).
std::vector<std::uint8_t> Edited(const char* what, std::uint64_t value) {
  auto pages = Pages(Fixture("short.ogg"));
  const std::size_t body = 27 + pages[0][26];
  if (std::string_view(what) == "channels") SetLittleEndian(pages[0], body + 11, value, 1);
  if (std::string_view(what) == "rate") SetLittleEndian(pages[0], body + 12, value, 4);
  if (std::string_view(what) == "granule") SetLittleEndian(pages.back(), 6, value, 8);
  for (auto& p : pages) Reseal(p);
  return Join(pages);
}

TEST(AudioClipTest, HostileOggHeadersAreRefusedOrMeasuredAsTheyStand) {
  // Values at their field's extremes: what the stream states is taken when it is a clip at all.
  EXPECT_THROW(AudioClip::FromOgg(Edited("channels", 0), "c0"), FormatError);
  EXPECT_THROW(AudioClip::FromOgg(Edited("rate", 0), "r0"), FormatError);
  EXPECT_THROW(AudioClip::FromOgg(Edited("rate", 0xFFFFFFFFu), "rmax"), FormatError);
  EXPECT_EQ(AudioClip::FromOgg(Edited("rate", 0x7FFFFFFF), "rint")->Frequency(), 0x7FFFFFFF);
  // The largest sample position a page can state: the decoder measures what the packets hold (8,000
  // samples and the last block's overhang), not the page's claim, and nothing is allocated for either.
  for (const std::uint64_t far : {std::uint64_t{0x7FFFFFFFFFFFFFFF}, std::uint64_t{1} << 40}) {
    const auto clip = AudioClip::FromOgg(Edited("granule", far), "far");
    EXPECT_GE(clip->Samples(), 8000);
    EXPECT_LE(clip->Samples(), 8192);
    EXPECT_FALSE(clip->HasData());
  }

  // The headers and then one page of the most body an Ogg page holds (255 segments of 255 bytes) of noise,
  // as an audio packet at a stated position.
  auto pages = Pages(Fixture("short.ogg"));
  std::vector<std::uint8_t> noise = pages.back();
  noise.resize(27);
  noise[26] = 255;
  noise.insert(noise.end(), 255, 255);
  std::mt19937 random(26);
  for (int i = 0; i < 255 * 255; ++i) noise.push_back(static_cast<std::uint8_t>(random()));
  Reseal(noise);
  pages.back() = noise;
  const auto clip = AudioClip::FromOgg(Join(pages), "noise");
  EXPECT_LE(clip->Samples(), 8000);
  EXPECT_EQ(clip->Channels(), 1);
}

TEST(AudioClipTest, TruncatedAndMutatedOggStreamsAreRefusedOrMeasuredNeverCrash) {
  const std::vector<std::uint8_t> whole = Fixture("long.ogg");
  int refused = 0, measured = 0;
  auto attempt = [&](const std::vector<std::uint8_t>& bytes) {
    try {
      const auto clip = AudioClip::FromOgg(bytes, "mutant");
      EXPECT_GE(clip->Samples(), 0);
      EXPECT_GE(clip->Channels(), 1);
      EXPECT_GE(clip->Frequency(), 1);
      ++measured;
    } catch (const FormatError&) {
      ++refused;
    }
  };
  for (std::size_t n = 0; n <= whole.size(); n += 7) attempt({whole.begin(), whole.begin() + n});
  std::mt19937 random(20240626);
  for (int i = 0; i < 1500; ++i) {
    auto pages = Pages(whole);
    auto& page = pages[random() % pages.size()];
    // The page's fields (type, position, serial number, sequence) and its body; its lacing stays, so the
    // page still frames, and the checksum is made again, so the edit reaches the decoder.
    const std::size_t body = 27 + page[26];
    for (int e = 0; e < 1 + static_cast<int>(random() % 6); ++e) {
      const std::size_t at = random() % 3 == 0 ? 5 + random() % 17 : body + random() % (page.size() - body);
      page[at] = static_cast<std::uint8_t>(random());
    }
    Reseal(page);
    attempt(Join(pages));
  }
  EXPECT_GT(refused, 100);
  EXPECT_GT(measured, 100);
}

}  // namespace
}  // namespace engine
