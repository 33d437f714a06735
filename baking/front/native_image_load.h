#pragma once
// The binding of the native image library "nativeimage": two loads that decode an image (from memory or a
// file) into a pixel buffer the library holds, a pixel read, and the release of what it holds. Nothing in
// the system calls it. The library is opened from an absolute path only, never by a bare name searched
// for, and each entry point is bound at its first call: a missing library or entry point is an engine
// error at that call.

#include <cstdint>
#include <string>

namespace Quillmore::Vorn::Core {

class NativeImageLoad {
 public:
  static constexpr const char* DllName = "nativeimage";

  // The library file: "<package folder>/lib/libnativeimage.so" by default (the device facts' dataPath made
  // absolute), or the path set here. An engine reset returns to the default.
  static std::string LibraryPath();
  static void SetLibraryPath(std::string absolutePath);

  static void LoadPixels(const std::uint8_t* inBuffer, std::int32_t inSize, std::intptr_t& outBuffer,
                         std::uint32_t imageType, std::int32_t& outWidth, std::int32_t& outHeight,
                         std::int32_t& outSize);
  // `file`: a NUL-terminated UTF-16 path, or none.
  static void LoadPixels1(const char16_t* file, std::intptr_t& outBuffer, std::uint32_t imageType,
                          std::int32_t& outWidth, std::int32_t& outHeight, std::int32_t& outSize);
  static void Destory();
  static void GetPixelColor(std::int32_t x, std::int32_t y, std::uint8_t& r, std::uint8_t& g,
                            std::uint8_t& b);
};

}  // namespace Quillmore::Vorn::Core
