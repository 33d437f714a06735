#pragma once
// Whole-file replacement that never leaves a half-written file behind. Every write that replaces a stored
// file goes through here, so a crash or a full disk keeps the old file intact.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The mode a replaced file gets unless the caller asks for another: 0644.
inline constexpr std::filesystem::perms kDefaultFileMode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// A whole-file replacement written in pieces, for content too large to hold at once. The constructor
// creates "<target>.new" fresh with `mode` (narrowed by the process umask; a leftover temporary or a link
// in its place is removed, never followed or reused); Write appends; Commit flushes it to the device,
// renames it over the target and flushes the folder, so a reader sees the old file or the new one, never
// a part. Destroyed without a Commit (a failure, an exception on the caller's side), it removes
// "<target>.new" and the target stays as it was. The folder must exist. Every step throws engine::IoError
// naming the target on failure, with the system's error code (std::errc::no_space_on_device, or EDQUOT,
// when the device has no space left; its message then starts with "Disk full"). One thread at a time.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target, std::filesystem::perms mode = kDefaultFileMode);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  // Puts the new file under the target's name; later writes and commits are errors.
  void Commit();

  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

// Replaces `target` with `content` in one AtomicFileWriter: the same promises and errors.
void WriteFileAtomically(const std::string& target, std::string_view content,
                         std::filesystem::perms mode = kDefaultFileMode);

// Test seam: a later write fails as if the device had reported `errorNumber` (an errno value such as
// ENOSPC): the write after `writesBefore` successful ones, counted over every AtomicFileWriter (each
// WriteFileAtomically is one write). 0 withdraws a pending failure.
void InjectWriteFailure(int errorNumber, int writesBefore = 0);

}  // namespace engine
