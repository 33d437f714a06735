// The bundle container: header, index and entries of any file are checked before use, and a manifest
// entry's JSON reads as names and dependencies (whose walks end, whatever cycles the file names).
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  const std::span<const std::uint8_t> file = input.Bytes();
  (void)engine::HasBundleMagic(file);
  engine::BundleIndex index;
  try {
    index = engine::ReadBundleIndex(file, true);
  } catch (const engine::FormatError&) {
    return 0;
  }
  if (!engine::IsValidBundleName(index.name)) zr5::fuzz::Fail("a bundle name the format refuses was read");
  for (const engine::BundleEntry& entry : index.entries) {
    if (!engine::IsValidBundleName(entry.name)) zr5::fuzz::Fail("an entry name the format refuses was read");
    if (entry.offset > file.size() || entry.size > file.size() - entry.offset)
      zr5::fuzz::Fail("an entry lies outside the file");
    if (entry.type != engine::AssetType::Manifest) continue;
    const std::string_view json(reinterpret_cast<const char*>(file.data() + entry.offset), entry.size);
    try {
      const std::shared_ptr<engine::BundleManifest> manifest = engine::BundleManifest::FromText(json, "fuzz");
      for (const std::string& bundle : manifest->GetAllAssetBundles()) {
        (void)manifest->GetDirectDependencies(bundle);
        (void)manifest->GetAllDependencies(bundle);
      }
    } catch (const engine::FormatError&) {
    }
  }
  return 0;
}
