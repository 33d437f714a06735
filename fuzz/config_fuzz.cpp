// The configuration (config.txt): any text is taken all or nothing; a refused text changes no setting.
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

#include "engine/log/error.h"
#include "engine/platform/device.h"
#include "foundation/config/user_config.h"
#include "fuzz/fuzz_support.h"

using Config::User_Config;

// libFuzzer calls this once before the first input, so the data path is set before any
// configuration is read. The process id in the folder name keeps parallel runs apart.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A data folder of its own: a legacy password moves into the secret store and the file is saved.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zr5-fuzz-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  engine::Device::Facts().persistentDataPath = folder.string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  // These settings are static and outlive a run, so a refused text is compared with whatever the
  // previous input left, not with defaults.
  const std::string before = User_Config::server_url + "|" + User_Config::localization + "|" +
                             std::to_string(User_Config::default_server);
  // A FormatError must leave the three settings as they were and ends the run. After a duplicate
  // key the run goes on to the reads below without that comparison.
  try {
    User_Config::ResetConfig(input.Text());
  } catch (const engine::DuplicateKeyError&) {
  } catch (const engine::FormatError&) {
    const std::string after = User_Config::server_url + "|" + User_Config::localization + "|" +
                              std::to_string(User_Config::default_server);
    if (after != before) zr5::fuzz::Fail("a refused configuration changed a setting");
    return 0;
  }
  try {
    User_Config::LoadGlobalSystemSetting();
  } catch (const engine::FormatError&) {
  }
  const std::pair<const char*, const char*> read[] = {{"download", "update_mode"},
                                                      {"download", "server_link"},
                                                      {"appsetting", "localization"},
                                                      {"gameSetting", "quality"},
                                                      {"net", "default_serverno"}};
  // GetString stands outside the try: an exception from it leaves the target and stops the run as
  // a crash. A value that is not a number may be refused with FormatError.
  for (const auto& [group, key] : read) {
    (void)User_Config::GetString(group, key);
    try {
      (void)User_Config::GetInt(group, key);
      (void)User_Config::GetFloat(group, key);
    } catch (const engine::FormatError&) {
    }
  }
  return 0;
}
