#pragma once
// Where the benchmark programs put their files: the folder named by ZR5_BENCH_DIR, else "zr5-bench-files"
// in the current folder. On disk, never a memory file system, for the figures that flush.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace zr5::bench {

inline std::filesystem::path FilesRoot() {
  if (const char* folder = std::getenv("ZR5_BENCH_DIR"); folder && *folder) return folder;
  return std::filesystem::current_path() / "zr5-bench-files";
}

// Empties `folder`, then flushes the file system so the next timed run pays for none of it.
inline void EmptyFolder(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

}  // namespace zr5::bench
