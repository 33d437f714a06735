// The account server's JSON: the login reply's server, last-server and role lists (each all or nothing),
// and the text form its single fields are read through.
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"
#include "foundation/config/user_config.h"
#include "fuzz/fuzz_support.h"

using Config::User_Config;

namespace {

// Gives one list to the three setters in turn, whatever it was meant for. Each has its own try, so
// a refusal by one does not keep the next from running.
void Apply(const nlohmann::json& list) {
  const std::size_t servers = User_Config::serverList ? User_Config::serverList->size() : 0;
  try {
    User_Config::SetServerList(list);
  } catch (const engine::FormatError&) {
    // A missing list counts as 0 entries, and the check compares the entry count, not the
    // contents.
    if ((User_Config::serverList ? User_Config::serverList->size() : 0) != servers)
      zr5::fuzz::Fail("a refused server list changed the stored list");
  }
  try {
    User_Config::SetLastServerList(list);
  } catch (const engine::FormatError&) {
  }
  try {
    User_Config::SetRoleInfoList(list);
  } catch (const engine::FormatError&) {
  }
  if (User_Config::serverList) User_Config::SetServerListLevel(*User_Config::serverList);
  (void)User_Config::GetCurServerName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(input.Text());
  if (!parsed) return 0;
  const nlohmann::json& reply = *parsed;
  if (reply.is_object()) {
    // Keys are ignored: {"a":[],"b":[]} runs Apply twice, the second time over the lists the first
    // one left.
    for (const auto& [key, value] : reply.items()) {
      (void)engine::JsonTextForm(value);
      if (value.is_array()) Apply(value);
    }
  } else {
    Apply(reply);
  }
  // The lists are static; dropping them lets the next input start without any, so a failure does
  // not depend on earlier inputs.
  User_Config::serverList.reset();
  User_Config::lastServerList.reset();
  User_Config::roleInfoList.reset();
  return 0;
}
