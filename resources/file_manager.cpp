#include "resources/file_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/paths/file_read.h"
#include "foundation/paths/util.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::error_code& ec, std::string_view action, const fs::path& path) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    throw engine::FileNotFoundError("Could not find a part of the path", path.string());
  throw engine::IoError(fmt::format("Could not {} {}: {}", action, path.string(), ec.message()));
}

// Whole-file replacement through the engine's atomic writer; a missing folder reads as a missing path.
void ReplaceFile(const std::string& target, std::span<const std::uint8_t> data) {
  std::error_code ec;
  const fs::path folder = fs::path(target).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec))
    throw engine::FileNotFoundError("Could not find a part of the path", target);
  engine::WriteFileAtomically(target,
                              std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The entries of a folder, listed before anything in it changes.
std::vector<fs::directory_entry> Entries(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) Fail(ec, "list folder", dir);
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  if (ec) Fail(ec, "list folder", dir);
  return entries;
}

// A real folder, not a link to one.
bool IsFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_directory(ec) && !entry.is_symlink(ec);
}

void Remove(const fs::path& path) {
  std::error_code ec;
  if (!fs::remove(path, ec) && ec) Fail(ec, "delete", path);
}

// The piece of a file name between its first "." and the next one, or the end; none without a ".".
std::optional<std::string_view> Key(std::string_view name) {
  const std::size_t first = name.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t next = name.find('.', first + 1);
  return name.substr(first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1);
}

void Clear(const fs::path& path, const std::vector<std::string>& savePattern, bool recursive) {
  std::vector<fs::directory_entry> entries = Entries(path);
  if (recursive) {
    for (const fs::directory_entry& entry : entries) {
      if (!IsFolder(entry)) continue;
      Clear(entry.path(), savePattern, recursive);
      std::error_code ec;
      const bool empty = fs::is_empty(entry.path(), ec);
      if (ec) Fail(ec, "list folder", entry.path());
      if (empty) Remove(entry.path());
    }
  }
  for (const fs::directory_entry& entry : entries) {
    if (IsFolder(entry)) continue;
    const std::string name = entry.path().filename().string();
    const std::optional<std::string_view> key = Key(name);
    const bool keep = key && std::find(savePattern.begin(), savePattern.end(), *key) != savePattern.end();
    if (!keep) Remove(entry.path());
  }
  engine::Log::Info("Clear path: {}", path.string());
}

void Empty(const fs::path& dir) {
  for (const fs::directory_entry& entry : Entries(dir)) {
    std::error_code ec;
    if (IsFolder(entry)) {
      Empty(entry.path());
    } else if (!entry.is_symlink(ec)) {
      // A read-only file is made writable first; a link is removed without touching its target.
      const fs::file_status status = entry.status(ec);
      if (!ec && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        ec);
        if (ec) Fail(ec, "make writable", entry.path());
      }
    }
    Remove(entry.path());
  }
}

void Copy(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) Fail(ec, "create folder", destination);
  for (const fs::directory_entry& entry : Entries(source)) {
    const fs::path target = destination / entry.path().filename();
    if (entry.is_directory(ec)) {
      Copy(entry.path(), target);
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::none, ec);
      if (ec) Fail(ec, "copy file to", target);
    }
  }
}

}  // namespace

bool FileManager::FileExist(std::string_view filePath) {
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(filePath), ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool FileManager::DirectoryExist(std::string_view dir) {
  std::error_code ec;
  return fs::is_directory(fs::path(dir), ec);
}

void FileManager::BinaryCopyFile(std::string_view sourceFile, std::string_view destFile) {
  try {
    ReplaceFile(std::string(destFile), ReadFileByte(sourceFile));
  } catch (const std::exception& e) {
    engine::Log::Error("Copy file error: {}", e.what());
  }
}

void FileManager::StringCopyFile(std::string_view sourceFile, std::string_view destFile) {
  try {
    ReplaceFile(std::string(destFile), Bytes(ReadFileString(sourceFile)));
  } catch (const std::exception& e) {
    engine::Log::Error("Copy file error: {}", e.what());
  }
}

void FileManager::WriteFile(std::string_view filePath, std::string_view content) {
  try {
    ReplaceFile(std::string(filePath), Bytes(content));
  } catch (const std::exception& e) {
    engine::Log::Error("Write file error: {}", e.what());
  }
}

void FileManager::WriteFile(std::string_view filePath, std::span<const std::uint8_t> bytes) {
  try {
    ReplaceFile(std::string(filePath), bytes);
    engine::Log::Info("Write file to {}", filePath);
  } catch (const std::exception& e) {
    engine::Log::Error("Write file error: {}", e.what());
  }
}

std::vector<std::uint8_t> FileManager::ReadFileByte(std::string_view filePath) {
  return foundation::ReadAllBytes(filePath);
}

std::string FileManager::ReadFileString(std::string_view filePath) {
  return Brimwick::Util::GetFileText(filePath);
}

void FileManager::ClearPath(std::string_view path, const std::vector<std::string>& savePattern,
                            bool recursive) {
  Clear(fs::path(path), savePattern, recursive);
}

void FileManager::DeleteFolder(std::string_view dir) {
  Empty(fs::path(dir));
}

void FileManager::CopyDirectory(std::string_view sourcePath, std::string_view destinationPath) {
  Copy(fs::path(sourcePath), fs::path(destinationPath));
}
