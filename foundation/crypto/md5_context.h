#pragma once
// One MD5 hash object on OpenSSL's EVP interface, reusable for any number of digests.

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace foundation {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5Context {
 public:
  Md5Context();

  // Starts a new digest, dropping any unfinished one.
  void Begin();
  void Update(std::span<const std::uint8_t> data);
  // The digest of everything given since Begin.
  Md5Digest Finish();

  // Begin, Update, Finish.
  Md5Digest Digest(std::span<const std::uint8_t> data);
  // The digest of a file, read in chunks into one buffer of the calling thread: engine::FileNotFoundError
  // for a missing file, engine::IoError for a folder or a read failure.
  Md5Digest DigestFile(std::string_view path);

 private:
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
};

}  // namespace foundation
