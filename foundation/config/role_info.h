#pragma once
// One role of the login reply. A plain record that the scripts read.

#include <cstdint>
#include <optional>
#include <string>

struct RoleInfo {
  std::int32_t id = 0;
  // Number of the server the role lives on.
  std::int32_t sid = 0;
  std::int32_t pid = 0;
  std::optional<std::string> accountName;
  std::optional<std::string> roleName;
  std::int32_t roleLevel = 0;
  std::int32_t vipLevel = 0;
};
