#pragma once
// One MD5 hash object on the crypto library's MD5 block functions, reusable for any number of digests.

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
  struct State;
  struct Free {
    void operator()(State* state) const;
  };
  std::unique_ptr<State, Free> state_;
};

}  // namespace foundation
