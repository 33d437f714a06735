#pragma once
// Engine-wide asset housekeeping.

#include <cstddef>

namespace engine {

class Resources {
 public:
  Resources() = delete;

  // Frees every decoded asset of every loaded bundle that nothing outside its bundle holds or names
  // (Bundle::ReleaseUnusedAssets); they are decoded again on their next load. Templates stay while their
  // bundle is loaded, and built-in resources stay for the run. Returns how many assets were freed. Main
  // thread only.
  static std::size_t UnloadUnusedAssets();
};

}  // namespace engine
