// The digest records (custom_prefs.json in the data folder): any file loads as its records or, when it is
// not a JSON object, as none; every record reads as text and numbers, and the saved file loads again as
// the same records.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/platform/device.h"
#include "fuzz/fuzz_support.h"
#include "resources/file_manager.h"
#include "resources/update/custom_prefs.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // On a memory-backed folder when there is one: every load saves the file again.
  std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                   : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("zr5-fuzz-digests-" + std::to_string(::getpid()));
  engine::Device::Facts().persistentDataPath = folder.string();
  std::filesystem::create_directories(std::filesystem::path(CustomPrefs::PREFS_PATH()).parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  const std::string path = CustomPrefs::PREFS_PATH();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CustomPrefs::Unload();
  CustomPrefs::Init();
  if (!CustomPrefs::IsInitialized()) zr5::fuzz::Fail("the records did not load");
  const nlohmann::json parsed = engine::ParseOutsideJson(input.Text()).value_or(nlohmann::json());
  if (parsed.is_object()) {
    for (const auto& [key, value] : parsed.items()) {
      (void)CustomPrefs::GetString(key);
      (void)CustomPrefs::GetInt(key);
      (void)CustomPrefs::GetFloat(key);
    }
  }
  // What Init saved loads again as the same file.
  const std::string saved = ReadAll(path);
  CustomPrefs::Unload();
  CustomPrefs::Init();
  CustomPrefs::Save();
  if (ReadAll(path) != saved) zr5::fuzz::Fail("the saved records do not load as the same records");
  CustomPrefs::Unload();
  return 0;
}
