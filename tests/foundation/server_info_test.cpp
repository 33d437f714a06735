/*
 * Checks that a default-constructed ServerInfo has the listed numbers at zero and the listed texts
 * absent.
 */
#include "foundation/server_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerInfoTest, ANewRecordHasZeroNumbersAndNoTexts) {
  const ServerInfo info;
  for (std::int32_t number :
       {info.serverNo, info.status, info.isNew, info.openTime, info.playerLevel, info.isOpen}) {
    EXPECT_EQ(number, 0);
  }
  // An empty string would fail here: a text must hold no value.
  for (const auto* text :
       {&info.serverName, &info.serverIp, &info.serverPort, &info.other, &info.hostId, &info.corpId,
        &info.tips, &info.closeTip, &info.openTip, &info.enter_status, &info.serverNickName}) {
    EXPECT_FALSE(text->has_value());
  }
}

}  // namespace
