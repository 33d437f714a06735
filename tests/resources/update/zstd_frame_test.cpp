/*
 * Runs ZstdFrame::Decompress on frames built by the zstd test helpers: a single complete frame
 * that states its size must come back whole, and the other inputs must throw engine::FormatError.
 * Library-made frames cover ordinary content, while hand-made RLE frames can claim any size in a
 * few bytes. Refusals are told apart by a fragment of the message, so rewording one in the decoder
 * breaks its row here.
 */
#include "resources/update/zstd_frame.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "tests/resources/update/zstd_test_support.h"

namespace Brimwick {
namespace {

using zr5::test::Bytes;
using zr5::test::RleFrame;
using zr5::test::Text;
using zr5::test::ZstdCompress;

TEST(ZstdFrameTest, OneFrameUnwrapsToItsStatedBytes) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Text(ZstdFrame::Decompress(Bytes(ZstdCompress(content)))), content);
  // Empty content still makes a frame that states a size, namely 0, which is different from
  // stating none.
  EXPECT_EQ(Text(ZstdFrame::Decompress(Bytes(ZstdCompress("")))), "");
  // Three blocks of 100000 bytes add up to the stated 300000. This frame carries no checksum, so
  // one is not required.
  EXPECT_EQ(Text(ZstdFrame::Decompress(Bytes(RleFrame(300000, 3, 100000, 'q')))), std::string(300000, 'q'));
  // A limit at the stated size is met.
  EXPECT_EQ(ZstdFrame::Decompress(Bytes(ZstdCompress(content)), content.size()).size(), content.size());
}

TEST(ZstdFrameTest, EverythingButOneSizedFrameWithinItsLimitsIsRefused) {
  // The content is 20004 bytes, one more than the 20003 limit used below. Cutting three bytes off
  // the frame only reaches into its four-byte checksum, and that must already be refused.
  const std::string good = ZstdCompress(std::string(20000, 'a') + "tail");
  std::string corrupted = ZstdCompress("some text that the checksum covers, repeated: some text that");
  // The checksum fills the last four bytes, so this changes a byte of the block data before it.
  corrupted[corrupted.size() - 6] ^= 0x5A;
  struct Case {
    const char* what;
    std::string frame;
    std::uint64_t limit;
    const char* message;
  };
  // The RLE rows meet different bounds. 2147483648 is over the format's ceiling, which a larger
  // caller limit does not lift. 2000000000 is under it, but 17 bytes cannot hold that much. 250000
  // gets past both checks and fails only in decoding, because its one block yields 100000 bytes.
  for (const Case& c : {
           Case{"no bytes", "", ZstdFrame::MaxContentSize, "Not a zstd frame"},
           Case{"text", "plain text, not compressed", ZstdFrame::MaxContentSize, "Not a zstd frame"},
           Case{"skippable frame",
                std::string("\x50\x2A\x4D\x18\x04\x00\x00\x00"
                            "abcd",
                            12),
                ZstdFrame::MaxContentSize, "Not a zstd frame"},
           Case{"no stated size", zr5::test::ZstdCompressUnsized("streamed"), ZstdFrame::MaxContentSize,
                "does not state"},
           Case{"cut short", good.substr(0, good.size() - 3), ZstdFrame::MaxContentSize, "Broken zstd frame"},
           Case{"bytes after the frame", good + "xyz", ZstdFrame::MaxContentSize, "3 bytes follow"},
           Case{"two frames", good + good, ZstdFrame::MaxContentSize, "follow the zstd frame"},
           Case{"checksum", corrupted, ZstdFrame::MaxContentSize, "Broken zstd frame"},
           Case{"over the caller's limit", good, 20003, "more than the limit of 20003"},
           Case{"2 GiB claimed", RleFrame(2147483648ull, 1, 16), ZstdFrame::MaxContentSize,
                "more than the limit of 2147483647"},
           Case{"over the format even when asked", RleFrame(2147483648ull, 1, 16), 1ull << 40,
                "more than the limit of 2147483647"},
           Case{"2 GB claimed from 17 bytes", RleFrame(2000000000, 1, 16), ZstdFrame::MaxContentSize,
                "more than it can hold"},
           Case{"more stated than the blocks hold", RleFrame(250000, 1, 100000), ZstdFrame::MaxContentSize,
                "Broken zstd frame"},
           Case{"less stated than the blocks hold", RleFrame(1000, 1, 100000), ZstdFrame::MaxContentSize,
                "Broken zstd frame"},
       }) {
    SCOPED_TRACE(c.what);
    try {
      ZstdFrame::Decompress(Bytes(c.frame), c.limit);
      // Reached only if nothing was thrown; an exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << "not refused";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace Brimwick
