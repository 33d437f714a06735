/*
 * Each native call is resolved afresh: Bind asks LibraryPath for the current file, opens it if the
 * open handle came from another path, looks the name up, and the caller casts the symbol and
 * forwards its arguments. One process-wide record, reached through State, carries the override
 * path and the open handle between calls. SetLibraryPath opens nothing itself, so a relative path
 * is refused only at the next bound call.
 */
#include "baking/front/native_image_load.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/platform/device.h"

namespace Quillmore::Vorn::Core {
namespace {

struct Library {
  std::optional<std::string> path;
  void* handle = nullptr;
  std::string openedFrom;
};

Library& State() {
  static Library library;
  // The static initializer registers the listener once, at the first State call. A reset drops the
  // override and keeps the handle; the next Bind reopens if the default path differs from
  // openedFrom.
  static const bool registered = (engine::Engine::AddResetListener([] { State().path.reset(); }), true);
  (void)registered;
  return library;
}

// The entry point `name`, the library opened first when it is not (or was opened from another path).
void* Bind(const char* name) {
  Library& lib = State();
  const std::string path = NativeImageLoad::LibraryPath();
  // A bare or relative name would be searched for on the library path: only the file named is opened.
  if (!std::filesystem::path(path).is_absolute())
    throw engine::ArgumentError(
        fmt::format("The native library '{}' is opened from an absolute path only, not '{}'",
                    NativeImageLoad::DllName, path));
  if (!lib.handle || lib.openedFrom != path) {
    // RTLD_NOW makes unresolved symbols fail here rather than inside a later call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror clears its message when read, so it is read once and kept; it can be null.
      const char* why = dlerror();
      throw engine::FileNotFoundError(fmt::format("Unable to load native library '{}' ({}) from",
                                                  NativeImageLoad::DllName, why ? why : "not found"),
                                      path);
    }
    // Reached only after a successful open, so a failed one leaves the earlier handle paired with
    // its own path.
    lib.handle = handle;
    lib.openedFrom = path;
  }
  void* symbol = dlsym(lib.handle, name);
  if (!symbol)
    throw engine::NotSupportedError(fmt::format(
        "Unable to find an entry point named '{}' in native library '{}'", name, NativeImageLoad::DllName));
  return symbol;
}

}  // namespace

std::string NativeImageLoad::LibraryPath() {
  Library& lib = State();
  if (lib.path) return *lib.path;
  std::error_code ec;
  // With ec, a failure gives an empty path instead of throwing; the result is then the relative
  // "lib/libnativeimage.so", which Bind rejects.
  const std::filesystem::path package = std::filesystem::absolute(engine::Device::Facts().dataPath, ec);
  return (package / "lib" / (std::string("lib") + DllName + ".so")).string();
}

void NativeImageLoad::SetLibraryPath(std::string absolutePath) {
  State().path = std::move(absolutePath);
}

void NativeImageLoad::LoadPixels(const std::uint8_t* inBuffer, std::int32_t inSize, std::intptr_t& outBuffer,
                                 std::uint32_t imageType, std::int32_t& outWidth, std::int32_t& outHeight,
                                 std::int32_t& outSize) {
  using Fn = void (*)(const std::uint8_t*, std::int32_t, std::intptr_t*, std::uint32_t, std::int32_t*,
                      std::int32_t*, std::int32_t*);
  // The cast is unchecked: Fn must match the library's own signature. Bind throws before the call,
  // leaving the outputs untouched.
  reinterpret_cast<Fn>(Bind("LoadPixels"))(inBuffer, inSize, &outBuffer, imageType, &outWidth, &outHeight,
                                           &outSize);
}

void NativeImageLoad::LoadPixels1(const char16_t* file, std::intptr_t& outBuffer, std::uint32_t imageType,
                                  std::int32_t& outWidth, std::int32_t& outHeight, std::int32_t& outSize) {
  using Fn =
      void (*)(const char16_t*, std::intptr_t*, std::uint32_t, std::int32_t*, std::int32_t*, std::int32_t*);
  reinterpret_cast<Fn>(Bind("LoadPixels1"))(file, &outBuffer, imageType, &outWidth, &outHeight, &outSize);
}

void NativeImageLoad::Destory() {
  using Fn = void (*)();
  reinterpret_cast<Fn>(Bind("Destory"))();
}

void NativeImageLoad::GetPixelColor(std::int32_t x, std::int32_t y, std::uint8_t& r, std::uint8_t& g,
                                    std::uint8_t& b) {
  using Fn = void (*)(std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*, std::uint8_t*);
  reinterpret_cast<Fn>(Bind("GetPixelColor"))(x, y, &r, &g, &b);
}

}  // namespace Quillmore::Vorn::Core
