#pragma once
// Watches every log entry of a test program for the account client's secrets: the test signing keys, the
// signatures they make, the test tokens (each holds "SECRET"), and any value of a secret name that is not
// masked. Included by one source file of each program that drives the account client; the check runs when
// the program ends, over the whole run.

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "foundation/crypto/md5.h"

namespace zr5::test {

// The keys the account tests sign with (24 and 16 characters); no real key is in the repository.
inline constexpr const char* kAccountTestKey = "test-signing-key-24chars";
inline constexpr const char* kGmTestKey = "gm-test-key-16ch";

class SecretLogWatch : public ::testing::Environment {
 public:
  void SetUp() override {
    token_ = engine::Log::AddListener([this](const engine::LogEntry& entry) {
      std::lock_guard lock(mutex_);
      entries_.push_back(entry.message);
    });
  }
  void TearDown() override {
    engine::Log::RemoveListener(token_);
    std::vector<std::string> secrets = {kAccountTestKey, kGmTestKey, "SECRET"};
    for (int pid = 0; pid <= 20; ++pid)
      for (const char* method : {"", "m"})
        secrets.push_back(Quillmore::MD5::ComputeString(std::to_string(pid) + method + kAccountTestKey));
    // A secret name with a value that is not the mask, in query and JSON form.
    static const std::regex unmasked(
        R"re((^|[^A-Za-z0-9_])(token|token_id|tokenId|access_token|sign|game_sign|key)(=[^*&\s]|\\?"\s*:\s*\\?"?[^*\\"\s]))re");
    std::lock_guard lock(mutex_);
    for (const std::string& entry : entries_) {
      for (const std::string& secret : secrets)
        EXPECT_EQ(entry.find(secret), std::string::npos) << "a secret reached the log: " << entry;
      EXPECT_FALSE(std::regex_search(entry, unmasked)) << "an unmasked value reached the log: " << entry;
    }
  }

 private:
  std::uint64_t token_ = 0;
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace zr5::test
