#pragma once
// File reading shared by the foundation's readers. Errors are engine::FileNotFoundError for a missing
// file and engine::IoError for one that cannot be opened or read; messages name the path.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The whole file.
std::vector<std::uint8_t> ReadAllBytes(std::string_view path);
// The whole file's bytes as they are, in a string: a text kept as read needs no second copy.
std::string ReadAllChars(std::string_view path);

// Calls `sink` with consecutive chunks of the file (at most 1 MiB each, none for an empty file), so a
// digest of a large file needs no buffer of its size.
void ReadChunks(std::string_view path, const std::function<void(std::span<const std::uint8_t>)>& sink);

// The platform's path join: an empty second part gives the first, an absolute second part replaces the
// first, otherwise one "/" between them unless the first already ends with one.
std::string CombinePath(std::string_view first, std::string_view second);

}  // namespace foundation
