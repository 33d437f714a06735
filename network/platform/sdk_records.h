#pragma once
// The records of the platform SDK bridge: the login and payment answers the SDK sends back, and the payment
// request the scripts fill. Texts that were never set are none (written as null in the pay JSON).

#include <cstdint>
#include <optional>
#include <string>

struct LoginResult {
  bool isSuc = false;
  bool isSwitchAccount = false;
  std::optional<std::string> userID;
  std::optional<std::string> sdkUserID;
  std::optional<std::string> username;
  std::optional<std::string> sdkUsername;
  // Secret: never logged.
  std::optional<std::string> token;
  std::optional<std::string> tokenId;
  std::optional<std::string> extension;
};

struct PayResult {
  std::optional<std::string> productID;
  std::optional<std::string> productName;
  std::optional<std::string> extension;
};

// Written as the pay JSON in this member order.
struct PayParams {
  std::optional<std::string> productId;
  std::optional<std::string> productName;
  std::optional<std::string> productDesc;
  std::int32_t price = 0;
  std::int32_t ratio = 0;
  std::int32_t buyNum = 0;
  std::int32_t coinNum = 0;
  std::optional<std::string> serverId;
  std::optional<std::string> serverName;
  std::optional<std::string> roleId;
  std::optional<std::string> roleName;
  std::int32_t roleLevel = 0;
  std::optional<std::string> payNotifyUrl;
  std::optional<std::string> vip;
  std::optional<std::string> extension;
  std::optional<std::string> union_;  // "union" in the pay JSON and to the scripts; a C++ keyword here
  std::optional<std::string> gameSign;
  std::optional<std::string> gameGuid;
  std::optional<std::string> rechangeId;
  std::optional<std::string> roleCreateTime;
  std::int32_t appId = 0;
  std::optional<std::string> notifyUrl;
};
