// The character part texture file reader (TextureCombiner::LoadTextureDataArray) on a file of any bytes:
// no crash, a bounded log, and each part slot either left as it was or holding exactly S * S * 3 bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baking/texture/texture_combiner.h"
#include "engine/log/error.h"
#include "engine/platform/device.h"
#include "engine/render/material.h"
#include "fuzz/fuzz_support.h"

namespace {

using Quillmore::Vorn::Core::ShaderTextureProperty;
using Quillmore::Vorn::Core::ShaderTexturePropertyList;
using Quillmore::Vorn::Core::TextureCombiner;

// The face part (128 pixels): small images keep the runs fast.
constexpr const char* kMaterial = "abcdefg_face";
constexpr std::size_t kFacePart = 1;
// 128 * 128 * 3 = 49152 bytes.
constexpr std::size_t kSlotBytes = 128 * 128 * 3;

struct Setup {
  std::filesystem::path file;
  ShaderTexturePropertyList props;
  std::shared_ptr<engine::Material> material;
};

// Builds the set-up on the first call and returns the same object afterwards; between inputs the
// target rewrites just the file's contents.
const Setup& Once() {
  static const Setup setup = [] {
    // mkdtemp replaces the six X's in place, so from here on pattern holds the real folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zr5-fuzz-part-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    engine::Device::Facts().persistentDataPath = pattern;
    Setup s;
    s.file =
        std::filesystem::path(pattern) / "zr5" / "combinedtextures" / (std::string(kMaterial) + ".bytes");
    std::filesystem::create_directories(s.file.parent_path());
    // Two properties, hence the two slots and two entries the target checks by index.
    s.props = {std::make_shared<ShaderTextureProperty>("_MainTex", false),
               std::make_shared<ShaderTextureProperty>("_BumpMap", true)};
    s.material = std::make_shared<engine::Material>();
    s.material->SetName(kMaterial);
    TextureCombiner::initPartTexs();
    return s;
  }();
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Setup& setup = Once();
  zr5::fuzz::InputScope input(data, size);
  {
    // The inner block closes the stream, so the bytes are written out before the load opens the
    // file; trunc drops the rest of a longer earlier input.
    std::ofstream out(setup.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The slots are shared and keep their data between inputs. The reference sees what the load
  // changes, while before holds copies to compare with.
  const auto& slots = TextureCombiner::tempPartTex[kFacePart]->datas;
  const std::vector<std::uint8_t> before[2] = {slots[0]->data, slots[1]->data};

  TextureCombiner combiner;
  std::vector<std::shared_ptr<TextureCombiner::TextureData>> tds;
  bool loaded = false;
  try {
    loaded = combiner.LoadTextureDataArray(setup.props, *setup.material, tds);
  } catch (const engine::Error&) {
  }
  // Checked even after an Error, and ahead of the loop, which indexes both entries.
  if (tds.size() != 2) zr5::fuzz::Fail("the texture-data array does not have one entry per property");
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& slot = *slots[i];
    // Unchanged data passes at any length, even empty; changed data must be 49152 bytes, so a slot
    // left with 100 new bytes fails.
    if (slot.data != before[i] && slot.data.size() != kSlotBytes)
      zr5::fuzz::Fail("a slot holds other than S * S * 3 bytes");
    if (slot.width != 128 || slot.height != 128 || slot.size != static_cast<int>(kSlotBytes))
      zr5::fuzz::Fail("a slot's size changed");
    // Compares pointers: an entry has to be the shared slot itself, not a copy. An empty entry is
    // accepted here and refused below if the load returned true.
    if (tds[i] && tds[i] != slots[i]) zr5::fuzz::Fail("an entry is not the part's slot");
  }
  if (loaded && (!tds[0] || !tds[1])) zr5::fuzz::Fail("a load that was taken left an entry empty");
  return 0;
}
