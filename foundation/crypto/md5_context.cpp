#include "foundation/crypto/md5_context.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/log/error.h"

namespace foundation {
namespace {

// Fetched once and kept for the process: an explicit fetch spares every digest the implicit look-up.
const EVP_MD* Algorithm() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (!md) throw engine::Error("MD5 is not available from the crypto library");
  return md;
}

void Check(int ok) {
  if (ok != 1) throw engine::Error("MD5 digest failed in the crypto library");
}

}  // namespace

Md5Context::Md5Context() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_) throw std::bad_alloc();
}

void Md5Context::Begin() {
  Check(EVP_DigestInit_ex(ctx_.get(), Algorithm(), nullptr));
}

void Md5Context::Update(std::span<const std::uint8_t> data) {
  if (!data.empty()) Check(EVP_DigestUpdate(ctx_.get(), data.data(), data.size()));
}

Md5Digest Md5Context::Finish() {
  Md5Digest digest{};
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length));
  if (length != digest.size()) throw engine::Error("MD5 digest of unexpected length");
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
