/*
 * Computes MD5 digests through foundation::Md5Context and returns them as byte vectors or
 * hexadecimal text. The ComputeHash overloads share one context per thread, and the
 * ComputeHashString overloads call them and then ToString.
 */
#include "foundation/crypto/md5.h"

#include "foundation/crypto/md5_context.h"

namespace Quillmore {
namespace {

using foundation::Md5Context;
using foundation::Md5Digest;

// Made the first time a thread hashes, ended with the thread.
Md5Context& ThreadContext() {
  thread_local Md5Context context;
  return context;
}

std::vector<std::uint8_t> ToVector(const Md5Digest& digest) {
  return {digest.begin(), digest.end()};
}

}  // namespace

std::vector<std::uint8_t> MD5::ComputeHash(std::span<const std::uint8_t> data) {
  return ToVector(ThreadContext().Digest(data));
}

// If reading the file throws, the thread's context is left with an unfinished digest; that does no
// harm, because Digest and DigestFile both call Begin before adding data.
std::vector<std::uint8_t> MD5::ComputeHash(std::string_view filename) {
  return ToVector(ThreadContext().DigestFile(filename));
}

std::string MD5::ComputeHashString(std::span<const std::uint8_t> data) {
  return ToString(ComputeHash(data));
}

std::string MD5::ComputeHashString(std::string_view filename) {
  return ToString(ComputeHash(filename));
}

std::string MD5::ToString(std::span<const std::uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(data.size() * 2, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The high four bits come first: the byte 0x3A gives "3" and then "a".
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  return text;
}

std::string MD5::ComputeString(std::string_view sDataIn) {
  // A text already holds its UTF-8 bytes.
  Md5Context context;
  return ToString(context.Digest({reinterpret_cast<const std::uint8_t*>(sDataIn.data()), sDataIn.size()}));
}

}  // namespace Quillmore
