#include "network/byte_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Brimwick {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteBufferTest, WritesTheWireEncoding) {
  struct Case {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
  };
  const Case cases[] = {
      {"float 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
      {"double 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {0x01, 0x00, 0x00, 0x00}},
      {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"short 10000", [](ByteBuffer& b) { b.WriteShort(10000); }, {0x10, 0x27}},
      {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
      {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, {0x00, 0x00}},
      {"string", [](ByteBuffer& b) { b.WriteString("\xe4\xbd\xa0"); }, {0x03, 0x00, 0xE4, 0xBD, 0xA0}},
      {"bytes have no count",
       [](ByteBuffer& b) {
         b.WriteBytes(Bytes{9, 8});
       },
       {9, 8}},
      {"script bytes have no count", [](ByteBuffer& b) { b.WriteBuffer(std::string("\0\1", 2)); }, {0, 1}},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer;
    c.write(buffer);
    EXPECT_EQ(buffer.ToBytes(), c.expected) << c.name;
    EXPECT_EQ(buffer.Length(), static_cast<std::int32_t>(c.expected.size())) << c.name;
  }
}

TEST(ByteBufferTest, ReadsWhatWasWritten) {
  ByteBuffer w;
  w.WriteByte(200);
  w.WriteShort(65535);
  w.WriteInt(std::numeric_limits<std::int32_t>::min());
  w.WriteLong(-1234567890123LL);
  w.WriteFloat(-2.5f);
  w.WriteDouble(3.141592653589793);
  w.WriteString("héllo");
  w.WriteInt(3);
  w.WriteBytes(Bytes{1, 2, 3});
  w.WriteInt(2);
  w.WriteBuffer("xy");
  w.WriteBuffer("tail");

  ByteBuffer r(w.ToBytes());
  EXPECT_EQ(r.ReadByte(), 200);
  EXPECT_EQ(r.ReadShort(), 65535);
  EXPECT_EQ(r.ReadInt(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.ReadLong(), -1234567890123LL);
  EXPECT_EQ(r.ReadFloat(), -2.5f);
  EXPECT_EQ(r.ReadDouble(), 3.141592653589793);
  EXPECT_EQ(r.ReadString(), "héllo");
  EXPECT_EQ(r.ReadBytes(), (Bytes{1, 2, 3}));
  EXPECT_EQ(r.ReadBuffer(), "xy");
  EXPECT_EQ(r.ReadPbBuffer(), "tail");
  EXPECT_EQ(r.ReadPbBuffer(), "");
}

TEST(ByteBufferTest, AFrameReadsAsIdThenBody) {
  ByteBuffer frame(Bytes{0x10, 0x27, 'a', 'b', 'c'});
  EXPECT_EQ(frame.ReadShort(), 10000);
  EXPECT_EQ(frame.ReadPbBuffer(), "abc");
  frame.SeekToBegin();
  EXPECT_EQ(frame.ReadShort(), 10000);
  EXPECT_EQ(frame.Length(), 5);
}

TEST(ByteBufferTest, CountsFromThePeerAreBoundedByWhatIsLeft) {
  // Count 0x7FFFFFFF with three bytes behind it: three bytes come back, nothing near 2 GiB is allocated.
  ByteBuffer huge(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
  EXPECT_EQ(huge.ReadBytes(), (Bytes{1, 2, 3}));
  ByteBuffer hugeScript(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a'});
  EXPECT_EQ(hugeScript.ReadBuffer(), "a");
  ByteBuffer shortText(Bytes{0x05, 0x00, 'a', 'b'});
  EXPECT_EQ(shortText.ReadString(), "ab");
  ByteBuffer negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1});
  EXPECT_THROW(negative.ReadBytes(), engine::ArgumentError);
}

TEST(ByteBufferTest, ReadShortIsUnsignedAndTextIsDecodedAsUtf8) {
  ByteBuffer ffff(Bytes{0xFF, 0xFF});
  EXPECT_EQ(ffff.ReadShort(), 65535);
  ByteBuffer empty(Bytes{0x00, 0x00});
  EXPECT_EQ(empty.ReadString(), "");
  ByteBuffer invalid(Bytes{0x02, 0x00, 'a', 0xFF});
  EXPECT_EQ(invalid.ReadString(), "a\xEF\xBF\xBD");
}

TEST(ByteBufferTest, FixedSizeReadsPastTheEndFail) {
  const std::function<void(ByteBuffer&)> reads[] = {
      [](ByteBuffer& b) { b.ReadShort(); },  [](ByteBuffer& b) { b.ReadInt(); },
      [](ByteBuffer& b) { b.ReadLong(); },   [](ByteBuffer& b) { b.ReadFloat(); },
      [](ByteBuffer& b) { b.ReadDouble(); }, [](ByteBuffer& b) { b.ReadString(); },
      [](ByteBuffer& b) { b.ReadBytes(); },
  };
  for (const auto& read : reads) {
    ByteBuffer b(Bytes{1});
    EXPECT_THROW(read(b), EndOfStreamError);
  }
  ByteBuffer none(Bytes{});
  EXPECT_THROW(none.ReadByte(), EndOfStreamError);
}

TEST(ByteBufferTest, ATextTooLongForItsCountIsRefusedAndNothingIsWritten) {
  ByteBuffer b;
  b.WriteInt(7);
  EXPECT_THROW(b.WriteString(std::string(65536, 'x')), engine::ArgumentError);
  EXPECT_EQ(b.ToBytes(), (Bytes{7, 0, 0, 0}));
  b.WriteString(std::string(65535, 'x'));
  EXPECT_EQ(b.Length(), 4 + 2 + 65535);
  ByteBuffer r(b.ToBytes());
  r.ReadInt();
  EXPECT_EQ(r.ReadString().size(), 65535u);
}

TEST(ByteBufferTest, ModesAreFixedAtConstruction) {
  ByteBuffer write;
  EXPECT_THROW(write.ReadByte(), NullMemberError);
  EXPECT_THROW(write.ReadPbBuffer(), NullMemberError);
  ByteBuffer read(Bytes{1, 2});
  EXPECT_THROW(read.WriteByte(1), NullMemberError);
  EXPECT_THROW(read.WriteString("a"), NullMemberError);
  EXPECT_THROW(read.ToBytes(), NullMemberError);
  EXPECT_THROW(read.Flush(), NullMemberError);
  ByteBuffer script(std::string_view("\x01\x02", 2));
  EXPECT_EQ(script.ReadShort(), 0x0201);
}

TEST(ByteBufferTest, WritesAfterSeekToBeginOverwriteAndToBytesKeepsEverything) {
  ByteBuffer b;
  b.WriteInt(0x11111111);
  b.WriteInt(0x22222222);
  b.SeekToBegin();
  EXPECT_EQ(b.ToBytes().size(), 8u);
  b.WriteShort(0xAAAA);
  EXPECT_EQ(b.ToBytes(), (Bytes{0xAA, 0xAA, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22}));
}

TEST(ByteBufferTest, AClosedBufferHasLengthZeroAndRefusesEverythingElse) {
  ByteBuffer b;
  b.WriteInt(1);
  b.Close();
  b.Close();
  EXPECT_EQ(b.Length(), 0);
  EXPECT_THROW(b.WriteInt(1), NullMemberError);
  EXPECT_THROW(b.ToBytes(), NullMemberError);
  EXPECT_THROW(b.SeekToBegin(), NullMemberError);
  ByteBuffer r(Bytes{1});
  r.Close();
  EXPECT_THROW(r.ReadByte(), NullMemberError);
}

}  // namespace
}  // namespace Brimwick
