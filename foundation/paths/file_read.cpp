#include "foundation/paths/file_read.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/log/error.h"

namespace foundation {
namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw engine::IoError(fmt::format("Could not read file {}: it is a folder", path));
  }
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw engine::FileNotFoundError("Could not find file", path);
    throw engine::IoError(fmt::format("Could not open file {}: {}", path, std::strerror(error)));
  }
  return file;
}

// Reads up to `size` bytes; a short count means the end of the file, a read error throws.
std::size_t ReadSome(std::FILE* file, const std::string& path, std::uint8_t* data, std::size_t size) {
  std::size_t n = std::fread(data, 1, size, file);
  if (n < size && std::ferror(file)) {
    throw engine::IoError(fmt::format("Could not read file {}: {}", path, std::strerror(errno)));
  }
  return n;
}

// Sized from the file's length, one byte more so that the end shows up in the first read; a file that
// grows meanwhile is still read to its end.
template <typename Buffer>
Buffer ReadAll(std::string_view path) {
  const std::string p(path);
  File file = Open(p);
  std::error_code ec;
  const std::uintmax_t length = std::filesystem::file_size(p, ec);
  Buffer bytes(ec ? kChunkSize : static_cast<std::size_t>(length) + 1, {});
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::size_t wanted = bytes.size() - used;
    const std::size_t n =
        ReadSome(file.get(), p, reinterpret_cast<std::uint8_t*>(bytes.data()) + used, wanted);
    used += n;
    if (n < wanted) break;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadAllBytes(std::string_view path) {
  return ReadAll<std::vector<std::uint8_t>>(path);
}

std::string ReadAllChars(std::string_view path) {
  return ReadAll<std::string>(path);
}

void ReadChunks(std::string_view path, const std::function<void(std::span<const std::uint8_t>)>& sink) {
  const std::string p(path);
  File file = Open(p);
  // Unbuffered: every read goes straight into our chunk, with no copy through the stream buffer.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize);
  for (;;) {
    std::size_t n = ReadSome(file.get(), p, chunk.get(), kChunkSize);
    if (n > 0) sink({chunk.get(), n});
    if (n < kChunkSize) break;
  }
}

std::string CombinePath(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  if (first.empty() || second.front() == '/') return std::string(second);
  std::string joined(first);
  if (joined.back() != '/') joined += '/';
  joined += second;
  return joined;
}

}  // namespace foundation
