// The login reply's server and role lists of User_Config.

#include "foundation/config/user_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"
#include "foundation/text/text_read.h"

namespace Config {
namespace {

using nlohmann::json;

class EntryReader {
 public:
  EntryReader(const json& entry, std::string_view list, std::size_t index)
      : entry_(entry), list_(list), index_(index) {
    if (!entry.is_object()) {
      throw engine::FormatError(fmt::format("{} entry {} is not a table", list_, index_));
    }
  }

  void Text(const char* key, std::optional<std::string>& field) const {
    // Every value of the reply is read through its text form.
    if (const json* value = Find(key)) field = engine::JsonTextForm(*value);
  }

  void Int(const char* key, std::int32_t& field) const {
    const json* value = Find(key);
    if (!value) return;
    // A value nested too deeply to render has no text form and is no integer either.
    const std::string text = engine::JsonTextForm(*value).value_or("(nested too deeply)");
    const std::optional<std::int32_t> parsed = foundation::ParseDecimal<std::int32_t>(text);
    if (!parsed) {
      throw engine::FormatError(fmt::format("{} entry {}: value \"{}\" of key \"{}\" is not a 32-bit integer",
                                            list_, index_, text, key));
    }
    field = *parsed;
  }

 private:
  // An absent key and a null value both leave the field alone.
  const json* Find(const char* key) const {
    auto it = entry_.find(key);
    return it == entry_.end() || it->is_null() ? nullptr : &*it;
  }

  const json& entry_;
  std::string_view list_;
  std::size_t index_;
};

const json& CheckedList(const json& list, std::string_view name) {
  if (!list.is_array()) throw engine::FormatError(fmt::format("{} is not a list", name));
  return list;
}

std::vector<ServerInfo> ParseServers(const json& list, std::string_view name) {
  std::vector<ServerInfo> servers;
  for (const json& entry : CheckedList(list, name)) {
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
  Append(serverList, ParseServers(list, "server list"));
  std::sort(serverList->begin(), serverList->end(),
            [](const ServerInfo& a, const ServerInfo& b) { return a.serverNo > b.serverNo; });
}

void User_Config::SetLastServerList(const nlohmann::json& list) {
  Append(lastServerList, ParseServers(list, "last server list"));
}

void User_Config::SetRoleInfoList(const nlohmann::json& list) {
  std::vector<RoleInfo> roles;
  for (const json& entry : CheckedList(list, "role list")) {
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
  Append(roleInfoList, std::move(roles));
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
