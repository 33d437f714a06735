#include "foundation/crypto/md5_context.h"

// The block functions are the ones the crypto library's own MD5 runs, without the EVP layer: the first
// fetch of a digest through EVP lists every name the library knows (about 3 million instructions in a
// start that hashes one short key), and nothing else before the scripts' Main needs that list.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/log/error.h"

namespace foundation {
namespace {

void Check(int ok) {
  if (ok != 1) throw engine::Error("MD5 digest failed in the crypto library");
}

}  // namespace

struct Md5Context::State {
  MD5_CTX ctx;
};

void Md5Context::Free::operator()(State* state) const {
  delete state;
}

Md5Context::Md5Context() : state_(new State{}) {
  Begin();
}

void Md5Context::Begin() {
  Check(MD5_Init(&state_->ctx));
}

void Md5Context::Update(std::span<const std::uint8_t> data) {
  if (!data.empty()) Check(MD5_Update(&state_->ctx, data.data(), data.size()));
}

Md5Digest Md5Context::Finish() {
  static_assert(MD5_DIGEST_LENGTH == std::tuple_size_v<Md5Digest>);
  Md5Digest digest{};
  Check(MD5_Final(digest.data(), &state_->ctx));
  return digest;
}

Md5Digest Md5Context::Digest(std::span<const std::uint8_t> data) {
  Begin();
  Update(data);
  return Finish();
}

Md5Digest Md5Context::DigestFile(std::string_view path) {
  const std::string p(path);
  // One buffer per thread, small enough to stay in the processor's cache between a read and its digest:
  // a fresh large buffer per file costs page faults and cache misses on every chunk.
  constexpr std::size_t kChunk = 128 << 10;
  alignas(64) thread_local std::uint8_t chunk[kChunk];
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw engine::FileNotFoundError("Could not find file", p);
    throw engine::IoError(fmt::format("Could not open file {}: {}", p, std::strerror(error)));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    throw engine::IoError(fmt::format("Could not read file {}: it is a folder", p));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Begin();
  for (;;) {
    const ssize_t n = ::read(fd, chunk, kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw engine::IoError(fmt::format("Could not read file {}: {}", p, std::strerror(errno)));
    }
    if (n == 0) break;
    Update({chunk, static_cast<std::size_t>(n)});
  }
  return Finish();
}

}  // namespace foundation
