#pragma once
// Where the benchmark programs put their files: the folder named by ZR5_BENCH_DIR, else "zr5-bench-files"
// in the current folder. On disk, never a memory file system, for the figures that flush.

#include <cstdlib>
#include <filesystem>

namespace zr5::bench {

inline std::filesystem::path FilesRoot() {
  if (const char* folder = std::getenv("ZR5_BENCH_DIR"); folder && *folder) return folder;
  return std::filesystem::current_path() / "zr5-bench-files";
}

}  // namespace zr5::bench
