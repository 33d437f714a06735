// The server-list reply (start-up's first request): any text is applied or refused as unusable, the web
// URL rebuilt from its "update_url", the default server and the servers read field by field.
#include <string>

#include "foundation/config/user_config.h"
#include "fuzz/fuzz_support.h"
#include "startup/scenes/start_up_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  (void)Brimwick::StartUpController::ApplyServerList(std::string(input.Text()));
  (void)Config::User_Config::GetCurServerName();
  Config::User_Config::serverList.reset();
  return 0;
}
