/*
 * Checks that the script binding joins each server record member to the field of the same name, in
 * both directions. Two tables pair script names with member pointers, one for optional texts and
 * one for integers, and the tests loop over them to write on one side and read on the other. Each
 * member gets a value of its own, so two swapped bindings cannot go unnoticed.
 */
#include "foundation/config/server_info.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/lua/lua_state.h"
#include "foundation/foundation_lua.h"
#include "support/lua_eval.h"

namespace {

using zr5::test::Eval;

using Text = std::optional<std::string> ServerInfo::*;
using Number = std::int32_t ServerInfo::*;

// Every member under the name scripts use for it.
constexpr std::pair<const char*, Text> kTexts[] = {
    {"serverName", &ServerInfo::serverName},
    {"serverIp", &ServerInfo::serverIp},
    {"serverPort", &ServerInfo::serverPort},
    {"other", &ServerInfo::other},
    {"hostId", &ServerInfo::hostId},
    {"corpId", &ServerInfo::corpId},
    {"tips", &ServerInfo::tips},
    {"closeTip", &ServerInfo::closeTip},
    {"openTip", &ServerInfo::openTip},
    {"enter_status", &ServerInfo::enter_status},
    {"serverNickName", &ServerInfo::serverNickName},
};
// Walked after kTexts with the same running counter, so the numbers continue from 12 once the
// eleven texts are done; a new text entry shifts them all.
constexpr std::pair<const char*, Number> kNumbers[] = {
    {"serverNo", &ServerInfo::serverNo},
    {"status", &ServerInfo::status},
    {"isNew", &ServerInfo::isNew},
    {"openTime", &ServerInfo::openTime},
    {"playerLevel", &ServerInfo::playerLevel},
    {"isOpen", &ServerInfo::isOpen},
};

// Scripts make server records and fill them member by member; the host reads what they wrote, and they
// read what the host wrote, each value in its own member.
class ServerInfoTest : public ::testing::Test {
 protected:
  ServerInfoTest() {
    // The bindings must be in place before a record is passed in, since scripts reach its members
    // through them.
    Brimwick::BindFoundation(lua);
    // Keeps the passed record in a global, so that later script lines can address it as server.
    lua.DoString("function take(s) server = s end");
  }
  engine::LuaState lua;
};

TEST_F(ServerInfoTest, EachMemberWrittenByAScriptLandsInItsOwnField) {
  ServerInfo info;
  // Passes a pointer, so scripts work on info itself and their writes show up in it without
  // copying back.
  lua.GetFunction("take").Call(&info);
  int value = 0;
  for (auto [name, member] : kTexts) lua.DoString(fmt::format("server.{} = 'text{}'", name, ++value));
  for (auto [name, member] : kNumbers) lua.DoString(fmt::format("server.{} = {}", name, ++value));
  // Restarts the counter; the checks must walk the tables in the writing order to arrive at the
  // same values.
  value = 0;
  for (auto [name, member] : kTexts) EXPECT_EQ(info.*member, fmt::format("text{}", ++value)) << name;
  for (auto [name, member] : kNumbers) EXPECT_EQ(info.*member, ++value) << name;

  // nil clears a text again; the other texts stay.
  lua.DoString("server.tips = nil");
  EXPECT_EQ(info.tips, std::nullopt);
  EXPECT_EQ(info.closeTip, "text8");
}

TEST_F(ServerInfoTest, EachMemberTheHostWroteReadsBackInScriptsUnderItsOwnName) {
  ServerInfo info;
  int value = 0;
  for (auto [name, member] : kTexts) info.*member = fmt::format("text{}", ++value);
  for (auto [name, member] : kNumbers) info.*member = ++value;
  lua.GetFunction("take").Call(&info);
  value = 0;
  for (auto [name, member] : kTexts)
    EXPECT_EQ(Eval<std::string>(lua, fmt::format("server.{}", name)), fmt::format("text{}", ++value)) << name;
  for (auto [name, member] : kNumbers)
    EXPECT_EQ(Eval<int>(lua, fmt::format("server.{}", name)), ++value) << name;
}

}  // namespace
