#pragma once
// Whole files as tests read them back.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zr5::test {

// The bytes of the file; empty when it is missing or unreadable.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zr5::test
