#pragma once
// MD5 digests of byte arrays, files and texts. Safe on any thread: each thread hashes with a hash
// object of its own, so concurrent calls never share hash state.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmore {

class MD5 {
 public:
  // The 16-byte digest of `data`, with the calling thread's hash object.
  static std::vector<std::uint8_t> ComputeHash(std::span<const std::uint8_t> data);
  // The digest of the whole file named `filename` (a text argument names a file, not data).
  // engine::FileNotFoundError for a missing file, engine::IoError for a read failure.
  static std::vector<std::uint8_t> ComputeHash(std::string_view filename);

  // ToString of the corresponding ComputeHash.
  static std::string ComputeHashString(std::span<const std::uint8_t> data);
  static std::string ComputeHashString(std::string_view filename);

  // Every byte as two lower-case hexadecimal digits, in order; the empty text for no bytes.
  static std::string ToString(std::span<const std::uint8_t> data);

  // The lower-case hexadecimal digest of the UTF-8 bytes of a text, with a hash object made for the call.
  static std::string ComputeString(std::string_view sDataIn);
};

}  // namespace Quillmore
