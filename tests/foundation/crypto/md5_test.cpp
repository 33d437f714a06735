/*
 * Checks MD5 hashing of byte buffers, texts and files against known digests, and checks that the
 * entry points agree with one another. The argument type picks the meaning: a byte vector given to
 * ComputeHash or ComputeHashString is the data itself, while a std::string names a file to read.
 * The last test hashes shared read-only buffers from eight threads to show that calls do not
 * disturb each other.
 */
#include "foundation/crypto/md5.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/log/error.h"
#include "support/temp_package.h"

namespace Quillmore {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(MD5Test, KnownVectors) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MD5::ComputeHashString(Bytes(c.text)), c.digest) << c.text;
    EXPECT_EQ(MD5::ComputeString(c.text), c.digest) << c.text;
    EXPECT_EQ(MD5::ComputeHash(Bytes(c.text)).size(), 16u);
  }
}

TEST(MD5Test, ToStringIsTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(MD5::ToString({}), "");
  // 0x0f must come out as "0f": dropping leading zeros would shorten the text and make digests
  // ambiguous.
  EXPECT_EQ(MD5::ToString(std::vector<std::uint8_t>{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

TEST(MD5Test, FileDigestEqualsTheDigestOfItsBytes) {
  zr5::test::TempFolder folder;
  const std::string content = "line one\nline two\n";
  const std::string file = folder.Write("f.txt", content).string();
  EXPECT_EQ(MD5::ComputeHash(file), MD5::ComputeHash(Bytes(content)));
  EXPECT_EQ(MD5::ComputeHashString(file), MD5::ComputeString(content));
  EXPECT_THROW(MD5::ComputeHash((folder.Path() / "missing").string()), engine::FileNotFoundError);
}

TEST(MD5Test, ConcurrentThreadsGetOneAnswerForTheSameBytes) {
  // Buffers of different lengths, so that a hash state shared between threads would mix them up.
  std::vector<std::vector<std::uint8_t>> buffers;
  std::vector<std::string> expected;
  // MD5 works on 64-byte blocks and adds at least 9 bytes of padding: 55 bytes just fill one
  // block, 64 need a second one.
  for (std::size_t size : {std::size_t{0}, std::size_t{55}, std::size_t{64}, std::size_t{100000}}) {
    std::vector<std::uint8_t> b(size);
    // The size shifts the pattern, so the non-empty buffers differ from their first byte on: 55,
    // 64 and 160 (100000 modulo 256).
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + size);
    expected.push_back(MD5::ComputeHashString(b));
    buffers.push_back(std::move(b));
  }
  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  {
    // The jthreads join when this block closes, so the count below is read after the last round.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        for (int round = 0; round < 200; ++round) {
          const std::size_t k = static_cast<std::size_t>(t + round) % buffers.size();
          if (MD5::ComputeHashString(buffers[k]) != expected[k]) ++mismatches;
        }
      });
    }
    go = true;
  }
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace Quillmore
