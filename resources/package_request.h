#pragma once
// A fetch of one file of the application package by its URL, as the engine's simple web request does for
// package URLs: "jar:file://<package>!/assets/<path>" names <package>/assets/<path>, "file://<path>" and a
// plain path name the file itself. The bytes arrive on a later frame; routines await the request.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmore {

class PackageRequest {
 public:
  // Starts the fetch; it is done in the main-thread queue's drain of a later frame.
  static std::shared_ptr<PackageRequest> Get(std::string url);

  bool IsDone() const { return done_; }
  // Empty unless the fetch failed: the file is missing or unreadable, or the URL names a place outside the
  // package's "assets/" folder.
  const std::string& Error() const { return error_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

  // The file path a package URL names; empty for a URL that leaves the package's "assets/" folder.
  static std::string PathOf(const std::string& url);

 private:
  bool done_ = false;
  std::string error_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Quillmore
