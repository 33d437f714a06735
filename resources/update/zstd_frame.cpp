#include "resources/update/zstd_frame.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "engine/log/error.h"
#include "engine/platform/atomic_file.h"
#include "foundation/crypto/md5.h"
#include "foundation/crypto/md5_context.h"

namespace Brimwick {
namespace {

// A block yields at most this many bytes and takes at least four bytes of input (an RLE block), so
// a frame can never hold more than this per four input bytes.
constexpr std::uint64_t kBlockSizeMax = 131072;
// The largest window a frame may ask for: 16 MiB. Frames of level 19 and below never ask for more than
// 8 MiB; a frame that asks for more (or a single-segment frame stating more) would make the decoder hold
// that much, so it is refused.
constexpr int kWindowLogMax = 24;
// The longest frame header (zstd's ZSTD_FRAMEHEADERSIZE_MAX, outside its stable interface).
constexpr std::size_t kFrameHeaderMax = 18;

std::atomic<std::uint64_t>& Limit() {
  static std::atomic<std::uint64_t> limit{ZstdFrame::DefaultContentLimit};
  return limit;
}

struct FreeStream {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

[[noreturn]] void Broken(std::size_t code) {
  throw engine::FormatError(fmt::format("Broken zstd frame: {}", ZSTD_getErrorName(code)));
}

// Checks what the first bytes of a frame of `inputSize` bytes tell: its stated size, refused when it
// cannot be or is too large.
std::uint64_t CheckHeader(std::span<const std::uint8_t> head, std::uint64_t inputSize, std::uint64_t limit) {
  if (head.size() < 4 ||
      (head[0] | head[1] << 8 | head[2] << 16 | std::uint32_t{head[3]} << 24) != ZSTD_MAGICNUMBER) {
    throw engine::FormatError("Not a zstd frame");
  }
  const unsigned long long stated = ZSTD_getFrameContentSize(head.data(), head.size());
  if (stated == ZSTD_CONTENTSIZE_ERROR) throw engine::FormatError("Broken zstd frame header");
  if (stated == ZSTD_CONTENTSIZE_UNKNOWN) {
    throw engine::FormatError("The zstd frame does not state its decompressed size");
  }
  if (stated > limit) {
    throw engine::FormatError(
        fmt::format("The zstd frame states {} bytes, more than the limit of {} bytes", stated, limit));
  }
  const std::uint64_t yieldable = (inputSize / 4 + 1) * kBlockSizeMax;
  if (stated > yieldable) {
    throw engine::FormatError(
        fmt::format("The zstd frame of {} bytes states {} bytes, more than it can hold", inputSize, stated));
  }
  return stated;
}

// Reads the file `path` in order.
class FileSource {
 public:
  explicit FileSource(const std::string& path)
      : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) {
      if (errno == ENOENT) throw engine::FileNotFoundError("Could not find file", path);
      Fail("open");
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail("read the length of");
    size_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~FileSource() { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const { return size_; }
  std::size_t Read(std::span<std::uint8_t> buffer) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) Fail("read");
    }
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    const int error = errno;
    throw engine::IoError(fmt::format("Cannot {} {}: {}", what, path_, std::strerror(error)),
                          std::error_code(error, std::generic_category()));
  }
  std::string path_;
  int fd_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::uint64_t ZstdFrame::ContentLimit() {
  return Limit().load();
}

void ZstdFrame::SetContentLimit(std::uint64_t limit) {
  Limit() = limit == 0 ? DefaultContentLimit : std::min(limit, MaxContentSize);
}

std::uint64_t ZstdFrame::Unwrap(const Reader& read, std::uint64_t inputSize, const Writer& write,
                                std::optional<std::uint64_t> limit) {
  const std::uint64_t bound = std::min(limit.value_or(ContentLimit()), MaxContentSize);
  const std::size_t inSize = ZSTD_DStreamInSize();
  auto in = std::make_unique_for_overwrite<std::uint8_t[]>(inSize);
  // The header comes first, whole: a short read of the first chunk is topped up before it is judged.
  std::size_t have = 0;
  while (have < kFrameHeaderMax) {
    const std::size_t n = read({in.get() + have, inSize - have});
    if (n == 0) break;
    have += n;
  }
  const std::uint64_t stated = CheckHeader({in.get(), have}, inputSize, bound);

  std::unique_ptr<ZSTD_DStream, FreeStream> stream(ZSTD_createDStream());
  if (!stream) throw engine::Error("Out of memory for a zstd stream");
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, kWindowLogMax);
  const std::size_t outSize = ZSTD_DStreamOutSize();
  auto out = std::make_unique_for_overwrite<std::uint8_t[]>(outSize);

  std::uint64_t produced = 0;
  bool ended = false;
  ZSTD_inBuffer input{in.get(), have, 0};
  // One call of the decoder; true when it filled the output, so more may be waiting.
  auto step = [&]() {
    ZSTD_outBuffer output{out.get(), outSize, 0};
    const std::size_t left = ZSTD_decompressStream(stream.get(), &output, &input);
    if (ZSTD_isError(left)) Broken(left);
    produced += output.pos;
    if (produced > stated) {
      throw engine::FormatError(fmt::format("The zstd frame yields more than the stated {} bytes", stated));
    }
    if (output.pos > 0) write({out.get(), output.pos});
    ended = left == 0;
    return output.pos == output.size;
  };
  std::uint64_t taken = have;  // bytes read from the input so far
  for (;;) {
    if (input.pos == input.size) {
      input = ZSTD_inBuffer{in.get(), read({in.get(), inSize}), 0};
      taken += input.size;
      if (input.size == 0) break;
    }
    if (ended) {
      const std::uint64_t frameSize = taken - (input.size - input.pos);
      throw engine::FormatError(fmt::format("{} bytes follow the zstd frame of {} bytes",
                                            inputSize > frameSize ? inputSize - frameSize : 1, frameSize));
    }
    step();
  }
  // The input is used up; the decoder may still hold content it had no room for.
  while (!ended && step()) {
  }
  if (!ended) throw engine::FormatError("Broken zstd frame: it is cut off");
  if (produced != stated) {
    throw engine::FormatError(
        fmt::format("The zstd frame yields {} bytes instead of the stated {}", produced, stated));
  }
  return produced;
}

std::uint64_t ZstdFrame::Unwrap(std::span<const std::uint8_t> frame, const Writer& write,
                                std::optional<std::uint64_t> limit) {
  std::size_t at = 0;
  return Unwrap(
      [&](std::span<std::uint8_t> buffer) {
        const std::size_t n = std::min(buffer.size(), frame.size() - at);
        // An empty frame has no data pointer, and memcpy never takes a null one.
        if (n > 0) std::memcpy(buffer.data(), frame.data() + at, n);
        at += n;
        return n;
      },
      frame.size(), write, limit);
}

std::vector<std::uint8_t> ZstdFrame::Decompress(std::span<const std::uint8_t> frame,
                                                std::optional<std::uint64_t> limit) {
  std::vector<std::uint8_t> content;
  bool reserved = false;
  Unwrap(
      frame,
      [&](std::span<const std::uint8_t> piece) {
        if (!reserved) {
          // The header passed its checks: its size is worth reserving, never filling.
          reserved = true;
          try {
            content.reserve(static_cast<std::size_t>(ZSTD_getFrameContentSize(frame.data(), frame.size())));
          } catch (const std::bad_alloc&) {
            throw engine::Error("Out of memory for the content of a zstd frame");
          }
        }
        content.insert(content.end(), piece.begin(), piece.end());
      },
      limit);
  return content;
}

UnwrappedFile UnwrapToFile(const ZstdFrame::Reader& read, std::uint64_t inputSize, const std::string& target,
                           const std::optional<std::string>& expectedMd5, engine::AtomicFileBatch* batch,
                           const engine::CancelToken& cancel) {
  UnwrappedFile result;
  foundation::Md5Context digest;
  digest.Begin();
  // Made once the header has passed its checks: a refused frame touches no file.
  std::optional<engine::AtomicFileWriter> writer;
  result.size = ZstdFrame::Unwrap(read, inputSize, [&](std::span<const std::uint8_t> piece) {
    cancel.ThrowIfCancelled();
    if (!writer) writer.emplace(target);
    digest.Update(piece);
    writer->Write(piece);
  });
  cancel.ThrowIfCancelled();
  if (!writer) writer.emplace(target);
  const foundation::Md5Digest bytes = digest.Finish();
  result.md5 = Quillmore::MD5::ToString(bytes);
  if (expectedMd5 && *expectedMd5 != result.md5) return result;  // the writer removes "<target>.new"
  if (batch) {
    batch->Add(*writer);
  } else {
    writer->Commit();
  }
  result.replaced = true;
  return result;
}

UnwrappedFile UnwrapToFile(std::span<const std::uint8_t> frame, const std::string& target,
                           const std::optional<std::string>& expectedMd5, engine::AtomicFileBatch* batch,
                           const engine::CancelToken& cancel) {
  std::size_t at = 0;
  return UnwrapToFile(
      [&](std::span<std::uint8_t> buffer) {
        const std::size_t n = std::min(buffer.size(), frame.size() - at);
        // An empty frame has no data pointer, and memcpy never takes a null one.
        if (n > 0) std::memcpy(buffer.data(), frame.data() + at, n);
        at += n;
        return n;
      },
      frame.size(), target, expectedMd5, batch, cancel);
}

UnwrappedFile UnwrapFileToFile(const std::string& source, const std::string& target,
                               const std::optional<std::string>& expectedMd5, engine::AtomicFileBatch* batch,
                               const engine::CancelToken& cancel) {
  FileSource file(source);
  return UnwrapToFile([&](std::span<std::uint8_t> buffer) { return file.Read(buffer); }, file.Size(), target,
                      expectedMd5, batch, cancel);
}

}  // namespace Brimwick
