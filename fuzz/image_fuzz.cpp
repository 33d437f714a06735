// Textures of bundles: PNG and JPEG files (libpng, libjpeg-turbo under limits). Any bytes are a texture
// whose pixels are exactly its size, or a FormatError; the run's memory limit (tools/fuzz.sh) catches a
// decoder that spends more than a small multiple of what a header states.
#include <cstddef>

#include "engine/log/error.h"
#include "engine/render/texture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  try {
    const auto texture = engine::Texture2D::Decode(input.Bytes(), "fuzz");
    const std::size_t expected = static_cast<std::size_t>(texture->Width()) *
                                 static_cast<std::size_t>(texture->Height()) *
                                 static_cast<std::size_t>(engine::BytesPerPixel(texture->Format()));
    if (texture->Pixels().size() != expected) zr5::fuzz::Fail("the pixels are not the texture's size");
  } catch (const engine::FormatError&) {
  }
  return 0;
}
