#pragma once
// Whole-file replacement that never leaves a half-written file behind. Every write that replaces a stored
// file goes through here, so a crash or a full disk keeps the old file intact.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces `target` with `content`: writes "<target>.new" (created fresh with `mode`, narrowed by the
// process umask), flushes it to the device, renames it over the target and flushes the folder, so a
// reader sees the old file or the new one, never a part. The folder must exist. On failure throws
// engine::IoError naming the target with the system's error code (std::errc::no_space_on_device, or
// EDQUOT, when the device has no space left; its message then starts with "Disk full"); the target is then
// unchanged and no "<target>.new" remains. Default mode: 0644.
void WriteFileAtomically(const std::string& target, std::string_view content,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);

// Test seam: the next WriteFileAtomically fails while writing as if the device had reported
// `errorNumber` (an errno value such as ENOSPC); 0 withdraws a pending failure.
void InjectWriteFailure(int errorNumber);

}  // namespace engine
