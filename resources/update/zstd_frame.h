#pragma once
// Unwrapping of a single zstd frame that states its decompressed size: the packaged ".bin" archives,
// compressed ".ab" downloads and background pack files all come as such frames. The content streams out in
// pieces, so memory stays a few buffers whatever the stated size; the header is checked before anything
// is allocated or written, since it comes from outside.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/thread/cancel_token.h"

namespace engine {
class AtomicFileBatch;
}

namespace Brimwick {

class ZstdFrame {
 public:
  ZstdFrame() = delete;

  // The largest decompressed size the format allows.
  static constexpr std::uint64_t MaxContentSize = 2147483647;
  // The largest stated size accepted unless set otherwise: 512 MiB. A bundle or a first-run archive
  // larger than that is no file this client unwraps; a frame stating more is refused before any work.
  static constexpr std::uint64_t DefaultContentLimit = std::uint64_t{512} << 20;

  // The limit in force for every unwrap (any thread); at most MaxContentSize. Set 0 for the default.
  static std::uint64_t ContentLimit();
  static void SetContentLimit(std::uint64_t limit);

  // Fills `buffer` with the next bytes of the frame; returns how many, 0 at the end of the input.
  using Reader = std::function<std::size_t(std::span<std::uint8_t> buffer)>;
  // Takes the next piece of content; the piece is lent until it returns.
  using Writer = std::function<void(std::span<const std::uint8_t> piece)>;

  // Streams the frame of `inputSize` bytes that `read` yields to `write`, in pieces of at most 128 KiB,
  // with one input and one output buffer and the frame's window (at most 16 MiB: frames of level 19 and
  // below never ask for more than 8 MiB, and one that asks for more is refused); returns the content's
  // size. Refused with engine::FormatError before any
  // piece is written: no frame (or a skippable one), a broken header, a frame without a stated size, a
  // stated size above `limit` (ContentLimit() when absent, never above MaxContentSize) or above what
  // `inputSize` bytes could ever yield. Refused as the content streams (pieces already written stay the
  // caller's to discard): a broken block or checksum, a frame yielding other than the stated size, bytes
  // after the frame. Exceptions of `read` and `write` reach the caller. Safe on any thread.
  static std::uint64_t Unwrap(const Reader& read, std::uint64_t inputSize, const Writer& write,
                              std::optional<std::uint64_t> limit = std::nullopt);
  // The same over bytes in memory.
  static std::uint64_t Unwrap(std::span<const std::uint8_t> frame, const Writer& write,
                              std::optional<std::uint64_t> limit = std::nullopt);

  // The whole content in memory, for tools and small frames: Unwrap into one vector (never filled before
  // it is written). A failed allocation throws engine::Error.
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> frame,
                                              std::optional<std::uint64_t> limit = std::nullopt);
};

// A frame unwrapped into a file: the digest and size of the content, and whether it replaced the file.
struct UnwrappedFile {
  std::string md5;
  std::uint64_t size = 0;
  bool replaced = false;
};

// Streams the frame that `read` yields into "<target>.new" (engine::AtomicFileWriter) while digesting the
// content, then compares: when `expectedMd5` is absent or equals the digest, the new file replaces
// `target` (made durable on its own), else it is removed and `target` stays byte-exact. The target's
// folder must exist. With a `batch`, a matching file joins it instead and replaces the target at the
// batch's Commit (`replaced` then says it will). Errors as ZstdFrame::Unwrap and AtomicFileWriter
// (engine::IoError with the system's code, std::errc::no_space_on_device for a full device); on any error
// `target` is untouched and no "<target>.new" stays. Safe on any thread. A `cancel` tripped meanwhile ends
// the unwrap at the next piece with engine::CancelledError, like any error.
UnwrappedFile UnwrapToFile(const ZstdFrame::Reader& read, std::uint64_t inputSize, const std::string& target,
                           const std::optional<std::string>& expectedMd5,
                           engine::AtomicFileBatch* batch = nullptr, const engine::CancelToken& cancel = {});
// The same for a frame in memory, and for a frame in the file `source` (engine::FileNotFoundError when it
// is missing).
UnwrappedFile UnwrapToFile(std::span<const std::uint8_t> frame, const std::string& target,
                           const std::optional<std::string>& expectedMd5,
                           engine::AtomicFileBatch* batch = nullptr, const engine::CancelToken& cancel = {});
UnwrappedFile UnwrapFileToFile(const std::string& source, const std::string& target,
                               const std::optional<std::string>& expectedMd5,
                               engine::AtomicFileBatch* batch = nullptr,
                               const engine::CancelToken& cancel = {});

}  // namespace Brimwick
