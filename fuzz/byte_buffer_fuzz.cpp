// The message buffer: a received frame's bytes read by the scripts in any order of reads. Every read
// either gives a value or fails with its own error, and never reads past the bytes. The first byte picks
// the reads; the rest is the frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"
#include "network/byte_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  if (size < 2) return 0;
  const std::uint8_t plan = data[0];
  // As a frame arrives: the body shares the message's storage.
  auto storage = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
  Brimwick::ByteBuffer buffer(storage, 0, storage->size());
  if (buffer.Length() != static_cast<std::int32_t>(storage->size())) zr5::fuzz::Fail("length differs");
  std::size_t taken = 0;
  for (int step = 0; step < 64; ++step) {
    try {
      switch ((plan + step * 7) % 11) {
        case 0:
          (void)buffer.ReadByte();
          break;
        case 1:
          (void)buffer.ReadShort();
          break;
        case 2:
          (void)buffer.ReadInt();
          break;
        case 3:
          (void)buffer.ReadLong();
          break;
        case 4:
          (void)buffer.ReadFloat();
          break;
        case 5:
          (void)buffer.ReadDouble();
          break;
        case 6:
          taken += buffer.ReadString().size();
          break;
        case 7:
          taken += buffer.ReadBytes().size();
          break;
        case 8:
          taken += buffer.ReadBuffer().size();
          break;
        case 9:
          taken += buffer.ReadPbBuffer().size();
          break;
        case 10:
          buffer.SeekToBegin();
          break;
      }
    } catch (const engine::Error&) {
    }
    // ReadString turns bad UTF-8 into U+FFFD: three bytes for one.
    if (taken > 3 * storage->size() * 64) zr5::fuzz::Fail("the reads gave more than the bytes");
  }
  buffer.Close();
  if (buffer.Length() != 0) zr5::fuzz::Fail("a closed buffer has a length");
  return 0;
}
