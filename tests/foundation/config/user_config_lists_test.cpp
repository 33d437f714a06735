/*
 * Checks how login replies in JSON become the static server and role lists of the user
 * configuration. A call converts all entries before it touches the stored list, so a bad entry
 * throws and leaves the list as it was. The server list grows and stays sorted across calls, and
 * the role list later supplies player levels. Because the lists are static, calls within a test
 * build on one another, and several tests rely on finding no list at their start.
 */
#include "foundation/config/user_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log/error.h"

namespace Config {
namespace {

using nlohmann::json;

// Reduces the records to their numbers, so that the order of a list can be compared in one check.
std::vector<std::int32_t> Numbers(const std::vector<ServerInfo>& servers) {
  std::vector<std::int32_t> numbers;
  for (const ServerInfo& s : servers) numbers.push_back(s.serverNo);
  return numbers;
}

// Builds a minimal reply: 3 becomes an entry with sid 3 and name "S3".
json Servers(std::initializer_list<int> numbers) {
  json list = json::array();
  for (int n : numbers) list.push_back({{"sid", n}, {"name", "S" + std::to_string(n)}});
  return list;
}

TEST(UserConfigListsTest, ServerListsSortHighestFirstAcrossCalls) {
  EXPECT_FALSE(User_Config::serverList.has_value());
  User_Config::SetServerList(Servers({3, 10, 7}));
  EXPECT_EQ(Numbers(*User_Config::serverList), (std::vector<std::int32_t>{10, 7, 3}));
  // A second call adds to the list and sorts the whole again, so 5 lands between 7 and 3 instead
  // of replacing them.
  User_Config::SetServerList(Servers({5}));
  EXPECT_EQ(Numbers(*User_Config::serverList), (std::vector<std::int32_t>{10, 7, 5, 3}));
  // An empty reply is valid and adds nothing; it does not clear the four entries.
  User_Config::SetServerList(json::array());
  EXPECT_EQ(User_Config::serverList->size(), 4u);

  // The last-played list keeps the reply's order.
  User_Config::SetLastServerList(Servers({3, 10, 7}));
  EXPECT_EQ(Numbers(*User_Config::lastServerList), (std::vector<std::int32_t>{3, 10, 7}));
}

TEST(UserConfigListsTest, EntryKeysFillTheirFieldsAndAbsentKeysLeaveDefaults) {
  User_Config::SetLastServerList(json::parse(R"([
    {"sid": 12, "name": "Dragon", "nickname": "  Red Dragon \t", "addr": "10.0.0.7", "port": 8801,
     "status": "2", "isNew": 1, "openTime": 1700000000, "playerLevel": 33, "tips": "t", "closeTip": "c",
     "openTip": "o", "enter_status": 1, "isOpen": 1, "other": "x", "hostId": "h", "corpId": "k"},
    {"sid": 13, "name": null}
  ])"));
  const ServerInfo& full = User_Config::lastServerList->at(0);
  EXPECT_EQ(full.serverNo, 12);
  EXPECT_EQ(full.serverName, "Dragon");
  // The nickname is trimmed at both ends, while its inner blank stays.
  EXPECT_EQ(full.serverNickName, "Red Dragon");
  EXPECT_EQ(full.serverIp, "10.0.0.7");
  // Types cross over here: the port came as a number and is held as text, and the status came as
  // the text "2" and is held as a number.
  EXPECT_EQ(full.serverPort, "8801");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.isNew, 1);
  EXPECT_EQ(full.openTime, 1700000000);
  EXPECT_EQ(full.playerLevel, 33);
  EXPECT_EQ(full.tips, "t");
  EXPECT_EQ(full.closeTip, "c");
  EXPECT_EQ(full.openTip, "o");
  EXPECT_EQ(full.enter_status, "1");
  // The start-up server information fills these; the login lists never do.
  EXPECT_EQ(full.isOpen, 0);
  EXPECT_EQ(full.other, std::nullopt);
  EXPECT_EQ(full.hostId, std::nullopt);
  EXPECT_EQ(full.corpId, std::nullopt);

  const ServerInfo& bare = User_Config::lastServerList->at(1);
  EXPECT_EQ(bare.serverNo, 13);
  // A null name gives the same result as a missing one: no value, not an empty text.
  EXPECT_EQ(bare.serverName, std::nullopt);
  EXPECT_EQ(bare.serverPort, std::nullopt);
  EXPECT_EQ(bare.status, 0);

  User_Config::SetRoleInfoList(json::parse(R"([
    {"id": 501, "sid": "12", "pid": 3, "accountName": "acc", "roleName": "Hero", "roleLv": 44.0, "vipLv": 2},
    {}
  ])"));
  const RoleInfo& role = User_Config::roleInfoList->at(0);
  EXPECT_EQ(role.id, 501);
  EXPECT_EQ(role.sid, 12);
  EXPECT_EQ(role.pid, 3);
  EXPECT_EQ(role.accountName, "acc");
  EXPECT_EQ(role.roleName, "Hero");
  EXPECT_EQ(role.roleLevel, 44);
  EXPECT_EQ(role.vipLevel, 2);
  const RoleInfo& empty = User_Config::roleInfoList->at(1);
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.roleName, std::nullopt);
  EXPECT_EQ(empty.roleLevel, 0);
}

TEST(UserConfigListsTest, IntegerFieldsReadTheTextFormOfAnyValue) {
  struct Case {
    json value;
    std::optional<std::int32_t> number;  // none: a format error
  };
  // A value is first turned into text and that text must then be a 32-bit integer. The number 12.0
  // has the text form "12" and passes, whereas the string "12.0" keeps its fraction and fails;
  // 3000000000.0 is whole but out of range.
  const Case cases[] = {
      {12, 12},
      {12.0, 12},
      {"12", 12},
      {" +12 ", 12},
      {-7, -7},
      {"-2147483648", INT32_MIN},
      {2147483647.0, INT32_MAX},
      {12.5, std::nullopt},
      {"12.0", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {true, std::nullopt},
      {3000000000.0, std::nullopt},
      {json::array({1}), std::nullopt},
      {json::parse(std::string(65, '[') + std::string(65, ']')), std::nullopt},  // too deep for a text form
  };
  for (const Case& c : cases) {
    json list = json::array({json{{"sid", c.value}}});
    if (c.number) {
      // SetServerList adds to what is there, so the list is dropped first to make entry 0 the one
      // from this case.
      User_Config::serverList.reset();
      User_Config::SetServerList(list);
      EXPECT_EQ(User_Config::serverList->at(0).serverNo, *c.number) << c.value.dump();
    } else {
      EXPECT_THROW(User_Config::SetServerList(list), engine::FormatError) << c.value.dump();
    }
  }
  // Text fields take numbers in the same text form.
  User_Config::serverList.reset();
  User_Config::SetServerList(json::parse(R"([{"port": 8801.0, "name": 1.5, "tips": true}])"));
  EXPECT_EQ(User_Config::serverList->at(0).serverPort, "8801");
  EXPECT_EQ(User_Config::serverList->at(0).serverName, "1.5");
  EXPECT_EQ(User_Config::serverList->at(0).tips, "true");
  // A value nested too deeply to render is unusable: it leaves a text field without a value.
  User_Config::serverList.reset();
  User_Config::SetServerList(
      json::array({json{{"name", json::parse(std::string(65, '[') + std::string(65, ']'))}}}));
  EXPECT_EQ(User_Config::serverList->at(0).serverName, std::nullopt);
}

TEST(UserConfigListsTest, AFailedCallLeavesEachStoredListAsItWas) {
  // The good entry comes first on purpose: if entries were stored as they were read, sid 1 would
  // remain after the throw.
  const json badEntry = json::parse(R"([{"sid": 1}, {"sid": "x"}])");
  const json notAnObject = json::parse(R"([{"sid": 1}, 5])");
  const json notAList = json::parse(R"({"sid": 1})");

  for (const json* bad : {&badEntry, &notAnObject, &notAList}) {
    EXPECT_THROW(User_Config::SetServerList(*bad), engine::FormatError) << bad->dump();
    EXPECT_THROW(User_Config::SetLastServerList(*bad), engine::FormatError) << bad->dump();
  }
  EXPECT_FALSE(User_Config::serverList.has_value());  // none stays none
  EXPECT_FALSE(User_Config::lastServerList.has_value());

  // Repeats the bad calls with lists in place, to show that existing entries survive as well as
  // the state of having no list.
  User_Config::SetServerList(Servers({5}));
  User_Config::SetLastServerList(Servers({5}));
  User_Config::SetRoleInfoList(json::parse(R"([{"sid": 5, "roleLv": 9}])"));
  for (const json* bad : {&badEntry, &notAnObject, &notAList}) {
    EXPECT_THROW(User_Config::SetServerList(*bad), engine::FormatError);
    EXPECT_THROW(User_Config::SetLastServerList(*bad), engine::FormatError);
  }
  EXPECT_THROW(User_Config::SetRoleInfoList(json::parse(R"([{"sid": 6}, {"roleLv": "high"}])")),
               engine::FormatError);
  // A default-made json is null, which is refused like any other value that is not a list.
  EXPECT_THROW(User_Config::SetRoleInfoList(json()), engine::FormatError);
  EXPECT_EQ(Numbers(*User_Config::serverList), std::vector<std::int32_t>{5});
  EXPECT_EQ(Numbers(*User_Config::lastServerList), std::vector<std::int32_t>{5});
  ASSERT_EQ(User_Config::roleInfoList->size(), 1u);
  EXPECT_EQ(User_Config::roleInfoList->at(0).sid, 5);
}

TEST(UserConfigListsTest, RoleLevelsGoToTheFirstServerOfTheirNumber) {
  std::vector<ServerInfo> servers(3);
  servers[0].serverNo = 7;
  servers[1].serverNo = 7;
  servers[2].serverNo = 8;
  servers[2].playerLevel = 5;

  User_Config::SetServerListLevel(servers);  // no role list: nothing
  EXPECT_EQ(servers[2].playerLevel, 5);

  User_Config::SetRoleInfoList(json::parse(R"([
    {"sid": 7, "roleLv": 30}, {"sid": 99, "roleLv": 60}, {"sid": 7, "roleLv": 44}
  ])"));
  User_Config::SetServerListLevel(servers);
  // Both roles with sid 7 write to the first server 7: 30, then 44. The second server 7 is never
  // reached, the role for 99 finds no server, and server 8 keeps its 5 because no role names it.
  EXPECT_EQ(servers[0].playerLevel, 44);  // the later role of the same server wins
  EXPECT_EQ(servers[1].playerLevel, 0);
  EXPECT_EQ(servers[2].playerLevel, 5);
}

TEST(UserConfigListsTest, TheCurrentServerNameIsItsNicknameElseItsName) {
  EXPECT_EQ(User_Config::GetCurServerName(), "");  // no list yet

  User_Config::SetServerList(json::parse(R"([
    {"sid": 1, "name": "One", "nickname": "   "},
    {"sid": 2, "name": "Two", "nickname": " Second "},
    {"sid": 3},
    {"sid": 4, "name": "Four"}
  ])"));
  struct Case {
    std::int32_t server;
    const char* name;
  };
  // Server 1 has a nickname of blanks only, which counts as none, so its name is used. Server 3
  // has neither, and 9 is not in the list; both give an empty text.
  for (const Case& c : {Case{1, "One"}, Case{2, "Second"}, Case{3, ""}, Case{4, "Four"}, Case{9, ""}}) {
    // The current server is looked up by this number at each call, so changing it is enough to
    // change the name.
    User_Config::default_server = c.server;
    EXPECT_EQ(User_Config::GetCurServerName(), c.name) << c.server;
  }
}

}  // namespace
}  // namespace Config
