// The login reply's server and role lists of User_Config.

#include "foundation/config/user_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log/error.h"
#include "foundation/text/json_entry.h"
#include "foundation/text/text_read.h"

namespace Config {
namespace {

using nlohmann::json;

// One entry of a list, read through the JSON-entry reader; a value that does not read refuses the list.
class EntryReader {
 public:
  EntryReader(const json& entry, std::string_view list, std::size_t index)
      : entry_(entry), list_(list), index_(index) {
    if (!entry_.IsObject()) {
      throw engine::FormatError(fmt::format("{} entry {} is not a table", list_, index_));
    }
  }

  void Text(const char* key, std::optional<std::string>& field) const {
    // An absent or null key leaves the field alone.
    if (std::optional<std::string> text = entry_.Text(key)) field = std::move(text);
  }

  void Int(const char* key, std::int32_t& field) const {
    try {
      if (const std::optional<std::int32_t> value = entry_.Int(key)) field = *value;
    } catch (const Quillmore::JsonEntryError& e) {
      throw engine::FormatError(fmt::format("{} entry {}: value \"{}\" of key \"{}\" is not a 32-bit integer",
                                            list_, index_, e.Text(), key));
    }
  }

 private:
  const Quillmore::JsonEntry entry_;
  std::string_view list_;
  std::size_t index_;
};

const json& CheckedList(const json& list, std::string_view name) {
  if (!list.is_array()) throw engine::FormatError(fmt::format("{} is not a list", name));
  return list;
}

std::vector<ServerInfo> ParseServers(const json& list, std::string_view name) {
  std::vector<ServerInfo> servers;
  servers.reserve(CheckedList(list, name).size());
  for (const json& entry : list) {
    const EntryReader read(entry, name, servers.size());
    ServerInfo& server = servers.emplace_back();
    read.Int("sid", server.serverNo);
    read.Text("name", server.serverName);
    read.Text("nickname", server.serverNickName);
    if (server.serverNickName) {
      server.serverNickName = std::string(foundation::TrimWhite(*server.serverNickName));
    }
    read.Text("addr", server.serverIp);
    read.Text("port", server.serverPort);
    read.Int("status", server.status);
    read.Int("isNew", server.isNew);
    read.Int("openTime", server.openTime);
    read.Int("playerLevel", server.playerLevel);
    read.Text("tips", server.tips);
    read.Text("closeTip", server.closeTip);
    read.Text("openTip", server.openTip);
    read.Text("enter_status", server.enter_status);
  }
  return servers;
}

template <typename T>
void Append(std::optional<std::vector<T>>& stored, std::vector<T> parsed) {
  if (!stored) stored.emplace();
  stored->insert(stored->end(), std::make_move_iterator(parsed.begin()),
                 std::make_move_iterator(parsed.end()));
}

}  // namespace

void User_Config::SetServerList(const nlohmann::json& list) {
  SetServerList(ReadServers(list, "server list"));
}

void User_Config::SetServerList(std::vector<ServerInfo> servers) {
  Append(serverList, std::move(servers));
  // Records sorted where they were read (SortServers) cost the main thread one pass here.
  const auto byNumber = [](const ServerInfo& a, const ServerInfo& b) { return a.serverNo > b.serverNo; };
  if (!std::is_sorted(serverList->begin(), serverList->end(), byNumber))
    std::sort(serverList->begin(), serverList->end(), byNumber);
}

void User_Config::SortServers(std::vector<ServerInfo>& servers) {
  std::sort(servers.begin(), servers.end(),
            [](const ServerInfo& a, const ServerInfo& b) { return a.serverNo > b.serverNo; });
}

void User_Config::SetLastServerList(const nlohmann::json& list) {
  SetLastServerList(ReadServers(list, "last server list"));
}

void User_Config::SetLastServerList(std::vector<ServerInfo> servers) {
  Append(lastServerList, std::move(servers));
}

void User_Config::SetRoleInfoList(const nlohmann::json& list) {
  SetRoleInfoList(ReadRoles(list));
}

void User_Config::SetRoleInfoList(std::vector<RoleInfo> roles) {
  Append(roleInfoList, std::move(roles));
}

std::vector<ServerInfo> User_Config::ReadServers(const nlohmann::json& list, std::string_view name) {
  return ParseServers(list, name);
}

std::vector<RoleInfo> User_Config::ReadRoles(const nlohmann::json& list) {
  std::vector<RoleInfo> roles;
  roles.reserve(CheckedList(list, "role list").size());
  for (const json& entry : list) {
    const EntryReader read(entry, "role list", roles.size());
    RoleInfo& role = roles.emplace_back();
    read.Int("id", role.id);
    read.Int("sid", role.sid);
    read.Int("pid", role.pid);
    read.Text("accountName", role.accountName);
    read.Text("roleName", role.roleName);
    read.Int("roleLv", role.roleLevel);
    read.Int("vipLv", role.vipLevel);
  }
  return roles;
}

void User_Config::SetServerListLevel(std::vector<ServerInfo>& list) {
  if (!roleInfoList) return;
  for (const RoleInfo& role : *roleInfoList) {
    auto server =
        std::find_if(list.begin(), list.end(), [&](const ServerInfo& s) { return s.serverNo == role.sid; });
    if (server != list.end()) server->playerLevel = role.roleLevel;
  }
}

std::string User_Config::GetCurServerName() {
  if (!serverList) return {};
  for (const ServerInfo& server : *serverList) {
    if (server.serverNo != default_server) continue;
    if (server.serverNickName && !server.serverNickName->empty()) return *server.serverNickName;
    return server.serverName.value_or("");
  }
  return {};
}

}  // namespace Config
