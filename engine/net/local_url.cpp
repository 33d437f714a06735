/*
 * Turns the text of a local URL into a file path and returns it only when it lies under one of two
 * root folders. ToPath cuts the text by its form, FilePath gives the piece one leading slash,
 * Resolved settles links and dots, and IsInside compares the outcome with each root. The check
 * comes last, on the resolved path, since ".." or a link could still lead elsewhere before that.
 */
#include "engine/net/local_url.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/platform/device.h"

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The path part of "file://<path>": an empty or "localhost" host, any number of extra slashes.
std::string FilePath(std::string_view rest) {
  // Nine characters are "localhost" without its slash: "localhost/data/a" leaves "/data/a".
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  std::string path(rest);
  auto first = path.find_first_not_of('/');
  if (first == std::string::npos) return "/";
  return "/" + path.substr(first);
}

// weakly_canonical resolves the part of the path that exists and keeps the rest, so a file that is
// missing still gives a path to compare.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : resolved;
}

// Compares whole components, not characters: the root "/data/app" holds "/data/app/x" but not
// "/data/application". The root itself counts as inside.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *r) return false;
  }
  return true;
}

// A root goes through the same resolving as the file; a root reached through a link would
// otherwise match none of its own files.
std::filesystem::path Root(const std::string& folder) {
  return Resolved(std::filesystem::absolute(folder));
}

}  // namespace

bool LocalUrl::IsLocal(std::string_view url) {
  return StartsWithNoCase(url, "jar:file:") || StartsWithNoCase(url, "file:");
}

LocalRoots LocalUrl::Roots() {
  const DeviceFacts& facts = Device::Facts();
  return {facts.dataPath, facts.persistentDataPath};
}

std::filesystem::path LocalUrl::ToPath(std::string_view url) {
  return ToPath(url, Roots());
}

std::filesystem::path LocalUrl::ToPath(std::string_view url, const LocalRoots& roots) {
  std::string path;
  if (StartsWithNoCase(url, "jar:file://")) {
    std::string_view rest = url.substr(11);
    auto bang = rest.find('!');
    if (bang == std::string_view::npos)
      throw ArgumentError(fmt::format("Not a packaged-content URL: {}", url));
    std::string_view inner = rest.substr(bang + 1);
    while (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
    path = FilePath(rest.substr(0, bang)) + "/" + std::string(inner);
  } else if (StartsWithNoCase(url, "file://")) {
    path = FilePath(url.substr(7));
  } else {
    throw ArgumentError(fmt::format("Not a local URL: {}", url));
  }
  std::filesystem::path file = Resolved(path);
  for (const std::string& root : {roots.package, roots.data}) {
    if (!root.empty() && IsInside(file, Root(root))) return file;
  }
  throw ArgumentError(fmt::format("Refused a local URL outside the package and data folders: {}", url));
}

}  // namespace engine
