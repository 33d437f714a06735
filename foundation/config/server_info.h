#pragma once
// One game server, as the start-up server information and the login reply's server lists describe it.
// A plain record that the scripts create, read and write member by member.

#include <cstdint>
#include <optional>
#include <string>

struct ServerInfo {
  std::int32_t serverNo = 0;
  std::optional<std::string> serverName;
  std::optional<std::string> serverIp;
  // The game-server port, kept as the text it arrived as.
  std::optional<std::string> serverPort;
  std::int32_t status = 0;
  std::int32_t isNew = 0;
  std::int32_t openTime = 0;
  std::int32_t playerLevel = 0;
  std::int32_t isOpen = 0;
  std::optional<std::string> other;
  std::optional<std::string> hostId;
  std::optional<std::string> corpId;
  std::optional<std::string> tips;
  std::optional<std::string> closeTip;
  std::optional<std::string> openTip;
  std::optional<std::string> enter_status;
  // White space trimmed at both ends by the list reader.
  std::optional<std::string> serverNickName;
};
