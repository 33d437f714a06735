#include "resources/file_manager.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "engine/core/error.h"
#include "engine/log/log.h"
#include "foundation/util.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::error_code& ec, std::string_view action, const fs::path& path) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    throw engine::FileNotFoundError("Could not find a part of the path", path.string());
  throw engine::IoError(fmt::format("Could not {} {}: {}", action, path.string(), ec.message()));
}

[[noreturn]] void FailErrno(std::string_view action, const std::string& path) {
  Fail(std::error_code(errno, std::generic_category()), action, path);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Writes "<target>.new", flushes it to the disk and renames it over the target; on any failure the
// temporary file is removed and the target is as it was.
void ReplaceFile(const std::string& target, std::span<const std::uint8_t> data) {
  const std::string temp = target + ".new";
  Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) FailErrno("write file", target);
  try {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd.Get(), data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        FailErrno("write file", target);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.Get()) != 0) FailErrno("write file", target);
    if (!fd.Close()) FailErrno("write file", target);
    if (::rename(temp.c_str(), target.c_str()) != 0) FailErrno("replace file", target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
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
  const std::string path(filePath);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    throw engine::IoError(fmt::format("Could not read file {}: it is a folder", path));
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw engine::FileNotFoundError("Could not find file", path);
    FailErrno("open file", path);
  }
  // Sized from the file's length, and read to its end even if it grows meanwhile.
  const std::uintmax_t length = fs::file_size(path, ec);
  std::vector<std::uint8_t> bytes(ec ? 4096 : static_cast<std::size_t>(length) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd.Get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno("read file", path);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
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
