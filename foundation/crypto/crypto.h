#pragma once
// The block-cipher proxy with its AES implementation, and the one-byte scrambler of the script files.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// One build setting shared by the packing tool and the script loader.
#ifndef ZR5_SCRIPT_MASK
#define ZR5_SCRIPT_MASK 0xA7
#endif

namespace Quillmore {

class Crypto {
 public:
  Crypto() = delete;

  // A symmetric cipher over whole buffers.
  class IProxy {
   public:
    virtual ~IProxy() = default;
    virtual void SetKey(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) = 0;
    virtual std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> buf) = 0;
    virtual std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> buf) = 0;
  };

  // AES with a 128-bit key in CBC mode with PKCS7 padding.
  class AesProxy final : public IProxy {
   public:
    AesProxy() = default;
    AesProxy(const AesProxy&) = delete;
    AesProxy& operator=(const AesProxy&) = delete;
    ~AesProxy() override;

    // Stores copies of both arrays as given; they are checked when the cipher runs.
    void SetKey(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) override;
    // The padded ciphertext: the length rounded up to the next multiple of 16, one full block more when
    // it already is one. engine::CryptoError without a key; engine::ArgumentError when the key or the
    // vector is not 16 bytes.
    std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> buf) override;
    // The plaintext with the padding removed. engine::CryptoError when the data was not made with the
    // same key, vector and padding (or is no whole number of blocks); other errors as Encode.
    std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> buf) override;

   private:
    std::vector<std::uint8_t> Run(std::span<const std::uint8_t> buf, bool encrypt) const;

    std::optional<std::vector<std::uint8_t>> IV;
    std::optional<std::vector<std::uint8_t>> KEY;
  };

  // The byte that the tool preparing the script bundles and "lua/md5.txt" combines every byte with; both
  // sides read this one build setting (CMake ZR5_SCRIPT_MASK, default 0xA7).
  static constexpr std::uint8_t ScriptMask = ZR5_SCRIPT_MASK;

  // The configured cipher. On first use creates the AesProxy and sets its key from the built-in text
  // "crypto" (SetKeyFromResource); while that fails, every use throws its engine::CryptoError and tries
  // again next time. The scrambler does not depend on it.
  static IProxy& Proxy();
  // Sets the proxy's key from the built-in text resource "crypto": two parts split at "|"; the key is the
  // MD5 of the first part's UTF-8 bytes, the vector the second part's UTF-8 bytes, exactly 16 of them.
  // engine::CryptoError, naming what is wrong but never the key material, when the text is missing or
  // malformed; the previous key then stays.
  static void SetKeyFromResource();
  // Proxy().Encode / Proxy().Decode.
  static std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> buf);
  static std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> buf);

  // Replaces every byte in place by itself exclusive-or the low 8 bits of `secret`, and returns the same
  // bytes; twice with the same value restores them. Allocates nothing.
  static std::span<std::uint8_t> SimpleCrypto(std::span<std::uint8_t> buf, int secret);
  // The bytes of the file, unscrambled with ScriptMask. engine::FileNotFoundError "File not exist." with
  // the path when there is no such file; engine::IoError when it cannot be read.
  static std::vector<std::uint8_t> SimpleCrypto(std::string_view path);
};

}  // namespace Quillmore
