/*
 * Fills the table of tip texts from JSON strings, built-in resources and the sample package, then
 * looks keys up and counts what was logged. The two kinds of failure are kept apart by log level:
 * bad input to Initialize gives an error, and looking up a missing key gives an exception entry
 * together with an empty string. Tests read both the returned text and these counts, because an
 * empty text alone does not tell a missing key from an empty value. The table adds up over several
 * fills, so the fixture resets the engine on both sides of a test.
 */
#include "ui/text/language_tips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "support/temp_package.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// The tip table is run-wide: each case starts and leaves it empty.
class LanguageTipsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Reset(); }
  void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(LanguageTipsTest, AKeyInTheTableGivesItsTextAMissingOneGivesEmptyAndOneException) {
  LanguageTips::Initialize(R"([{"name": "OK", "value": "Fine"}])");
  LogCapture log;
  EXPECT_EQ(LanguageTips::GetValue("OK"), "Fine");
  // A key that is found logs nothing, so the counts below come from the failed lookups alone.
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(LanguageTips::GetValue("CANCEL"), "");
  EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "CANCEL"));
  // The empty key is handled like any other missing one and adds a second exception entry.
  EXPECT_EQ(LanguageTips::GetValue(""), "");
  EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
}

TEST_F(LanguageTipsTest, TextsThatAreNotATipArrayAddNothing) {
  // In order: nothing at all, text that is not JSON, valid JSON that is an object where an array
  // is needed, and an array that breaks off.
  for (const char* text : {"", "not json", "{\"name\": \"OK\", \"value\": \"Fine\"}", "[{\"name\": \"OK\""}) {
    // A new capture in each round keeps the count at one error per text.
    LogCapture log;
    LanguageTips::Initialize(text);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << text;
  }
  LogCapture log;
  // The third text did contain "OK", so the failed lookup shows that a single object outside an
  // array is not taken as an entry.
  EXPECT_EQ(LanguageTips::GetValue("OK"), "");
  EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
}

TEST_F(LanguageTipsTest, EntriesAreReadInOrderBadOnesAndRepeatsAreRefusedWithAnError) {
  LogCapture log;
  LanguageTips::Initialize(R"([
    {"name": "A", "value": "first"},
    {"name": 12, "value": 3.5},
    {"name": "N", "value": 7},
    {"name": "B"},
    {"value": "no name"},
    {"name": "C", "value": true},
    "just text",
    {"name": "A", "value": "second"},
    {"name": "D", "value": "", "extra": 1}
  ])");
  // The five refused are "B" without a value, the entry without a name, "C" with a boolean, the
  // bare string and the second "A". Numbers are accepted and turned into text on either side, so
  // 12 and 3.5 become "12" and "3.5", and the unknown field in "D" does no harm.
  EXPECT_EQ(log.Count(LogLevel::Error), 5u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "repeats the key \"A\""));
  EXPECT_EQ(LanguageTips::GetValue("A"), "first");
  EXPECT_EQ(LanguageTips::GetValue("12"), "3.5");
  EXPECT_EQ(LanguageTips::GetValue("N"), "7");
  // "D" is stored with an empty text. Only the exception count of 0 at the end tells it from a key
  // that is missing.
  EXPECT_EQ(LanguageTips::GetValue("D"), "");
  // A later fill adds to the table; nothing clears it.
  LanguageTips::Initialize(R"([{"name": "E", "value": "later"}])");
  EXPECT_EQ(LanguageTips::GetValue("E"), "later");
  EXPECT_EQ(LanguageTips::GetValue("A"), "first");
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(LanguageTipsTest, LoadsTheBuiltInResourceOfTheLocalization) {
  zr5::test::TempPackage package;
  package.WriteResource("Language/EN/language.json", R"([{"name": "YES", "value": "Yes"}])");
  package.WriteResource("Language/Default/language.json", R"([{"name": "YES", "value": "Default yes"}])");
  LogCapture log;
  // A localization without a resource of its own fails with an error. The Default text is there,
  // but it is not used as a fallback.
  EXPECT_FALSE(LanguageTips::LoadFromResources("TC"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Language/TC/language\""));
  EXPECT_TRUE(LanguageTips::LoadFromResources("EN"));
  // "Yes" and not "Default yes": the text comes from the folder that was asked for.
  EXPECT_EQ(LanguageTips::GetValue("YES"), "Yes");
}

TEST_F(LanguageTipsTest, TheSamplePackageHasATextForEveryKeyTheSystemLooksUp) {
  std::ifstream in(std::string(ZR5_SOURCE_DIR) + "/sample/resources/Language/Default/language.json");
  // Without this stop a missing file would read as an empty text, and the failures below would not
  // point to the cause.
  ASSERT_TRUE(in) << "sample tip texts missing";
  std::stringstream text;
  text << in.rdbuf();
  LogCapture log;
  LanguageTips::Initialize(text.str());
  // An empty log also means that the sample has no repeated key and no refused entry.
  EXPECT_TRUE(log.Entries().empty());
  // Keys are compared letter by letter, so the spellings here have to match those in the sample's
  // JSON exactly.
  std::vector<std::string> keys = {"OK",
                                   "CANCEL",
                                   "YES",
                                   "NO",
                                   "RETRY",
                                   "IGNORE",
                                   "ABORT",
                                   "EXIT_TITLE_TIPS",
                                   "EXIT_CONTENT_TIPS",
                                   "CONFIRM_TIPS",
                                   "NO_CONFIG_VIA_MOBLIEPLATFORM",
                                   "NETWORK_NOT_REACHABLE",
                                   "NO_WIFI_DOWNLOADING",
                                   "READ_FILES",
                                   "CONNECTINT_TO_SERVER",
                                   "READ_FILES_ERROR_QUIT",
                                   "EXTRACT_PACKAGE",
                                   "EXTRACT_FINISHED",
                                   "EXTRACT_ERROR",
                                   "DISK_FULL",
                                   "BACKGROUND_DOWNLOADING_ERROR",
                                   "CLICK_SCREEN_UPDATE",
                                   "DOWNLOAD_FILE_ING",
                                   "UPDATE_MD5_ERROR",
                                   "UPDATE_FINISHED",
                                   "UPDATE_FAILED",
                                   "UPDATE_CANCELLED",
                                   "LOADING_LUA_ING",
                                   "LOADING_GAME_ING",
                                   "LOADING_GAME_FINISHED",
                                   "MESSAGE_SERVER",
                                   "MESSAGE_SERVER_SUC",
                                   "VERSION_ERROR"};
  // Both ends are included, which makes 21 keys from ERROR_CODE_0 to ERROR_CODE_20.
  for (int i = 0; i <= 20; ++i) keys.push_back("ERROR_CODE_" + std::to_string(i));
  // Comparing with the empty string catches a key that is missing as well as one whose text was
  // left blank.
  for (const std::string& key : keys) EXPECT_NE(LanguageTips::GetValue(key), "") << key;
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

}  // namespace
