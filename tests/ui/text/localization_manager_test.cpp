/*
 * Checks how the language is chosen and how the table of texts is rebuilt from the sheet in the
 * bundles. The language, the sheet and the table are static members, so the tests read them
 * directly after each call. A test writes its sheet, calls InitLanguage or OnUpdateLanguage, and
 * then looks ids up; a missing id gives no value, which differs from an empty text.
 */
#include "ui/text/localization_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "ui/text/localization_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using Language = LocalizationManager::LanguageType;
using Json = nlohmann::json;

// Starts without a sheet, so each test writes its own with Bundles before it builds the table.
class LocalizationManagerTest : public zr5::test::LocalizationFixture {};

// The language and the table are run-wide; an engine reset starts them afresh.
class LocalizationManagerStartTest : public ::testing::Test {
 protected:
  // Resetting before the test as well as after it keeps a language left by an earlier test in the
  // same process from showing up as the starting one.
  void SetUp() override { engine::Engine::Reset(); }
  void TearDown() override { engine::Engine::Reset(); }
};

// Nothing here builds the table, and the lookup does not do so either: the sheet is still null
// after GetLocalText.
TEST_F(LocalizationManagerStartTest, BeforeAnyLanguageIsSetTheLanguageIsZhCnAndTheTableEmpty) {
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "ZH_CN");
  EXPECT_FALSE(LocalizationManager::IsAvalibleLanguage());
  EXPECT_EQ(LocalizationManager::GetLocalText("A"), std::nullopt);
  EXPECT_EQ(LocalizationManager::m_MultiLanguage, nullptr);
}

TEST_F(LocalizationManagerStartTest, SetLanguageTakesOnlyTheExactNames) {
  for (const auto& [name, language] : {std::pair{"EN", Language::EN}, std::pair{"Default", Language::Default},
                                       std::pair{"TC", Language::TC}, std::pair{"ZH_CN", Language::ZH_CN}}) {
    LocalizationManager::SetLanguage(name);
    EXPECT_EQ(LocalizationManager::curLanguage, language) << name;
    EXPECT_EQ(LocalizationManager::GetCurLanguage(), name);
  }
  // TC is neither the starting language nor the last one set by the loop, so a refused name that
  // fell back to a default would be noticed.
  LocalizationManager::SetLanguage("TC");
  // Besides wrong case and stray spaces, the list has a number and a comma-separated pair, forms
  // that a lenient enum parser would accept.
  for (const char* bad : {"", "zh_cn", "en", " EN", "EN ", "1", "ZH_CN,EN", "English"}) {
    EXPECT_THROW(LocalizationManager::SetLanguage(bad), engine::ArgumentError) << '"' << bad << '"';
    EXPECT_EQ(LocalizationManager::curLanguage, Language::TC) << "unchanged after \"" << bad << '"';
  }
}

// Traced by rows: A is added, the empty and null ids are skipped, B is added, and the second A
// ends the rebuild. The table holds 2 entries, A keeps its first text and C is never reached.
TEST_F(LocalizationManagerTest, TheRebuildSkipsEmptyIdsBreaksLinesAndStopsAtARepeatedId) {
  Bundles({SheetBundle(Json::array({{"A", "alpha"},
                                    {"", "no id"},
                                    {nullptr, "null id"},
                                    {"B", "a\\nb"},
                                    {"A", "alpha again"},
                                    {"C", "never added"}}))});
  LogCapture log;
  LocalizationManager::InitLanguage();
  EXPECT_EQ(LocalizationManager::m_LanguageTextDic.size(), 2u);
  EXPECT_EQ(LocalizationManager::GetLocalText("A"), "alpha");
  EXPECT_EQ(LocalizationManager::GetLocalText("B"), "a\nb") << "two lines";
  EXPECT_EQ(LocalizationManager::GetLocalText("C"), std::nullopt) << "rows after the repeat are not read";
  // The message carries a text from the sheet, not the id "A".
  EXPECT_TRUE(log.Contains(LogLevel::Error, "重复ID: alpha"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "empty ids are skipped silently";
  EXPECT_TRUE(LocalizationManager::IsAvalibleLanguage());
}

// A backslash followed by n is replaced wherever it stands, with no way to escape it: two
// backslashes and an n become one backslash and a line break. A lone backslash at the end, a real
// line break, and the pairs with t or N stay as they are.
TEST_F(LocalizationManagerTest, OnlyTheTwoCharacterSequenceBecomesALineBreak) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\\nb\\nc", "a\nb\nc"}, {"\\n", "\n"},        {"end\\", "end\\"}, {"\\\\n", "\\\n"},
      {"a\nb", "a\nb"},         {"\\t\\N", "\\t\\N"}, {"", ""},
  };
  Json rows = Json::array();
  // The index serves as the id, so each case has its own row and the empty text can be looked up
  // as well.
  for (std::size_t i = 0; i < cases.size(); ++i) rows.push_back({std::to_string(i), cases[i].first});
  Bundles({SheetBundle(rows)});
  // No InitLanguage came before, so this call has to load the sheet by itself.
  LocalizationManager::OnUpdateLanguage();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(LocalizationManager::GetLocalText(std::to_string(i)), cases[i].second) << cases[i].first;
}

TEST_F(LocalizationManagerTest, EachLanguageRebuildsTheTableFromTheSheetLoadedOnce) {
  Bundles({SheetBundle(Json::array({{"A", "alpha"}, {"B", "beta"}}))});
  LocalizationManager::InitLanguage();
  // Holding the pointer keeps the first sheet alive, so a reloaded one could not have the same
  // address and pass the comparison below.
  const std::shared_ptr<MultiLanguage> sheet = LocalizationManager::m_MultiLanguage;
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->SheetName, "MultiLanguage");
  EXPECT_EQ(sheet->WorksheetName, "Sheet1");
  // The table is full when the loop starts. TC has to empty it, EN leaves it empty, and Default
  // has to fill it again.
  for (Language language : {Language::TC, Language::EN, Language::Default, Language::ZH_CN}) {
    LocalizationManager::curLanguage = language;
    LocalizationManager::OnUpdateLanguage();
    const bool filled = language == Language::Default || language == Language::ZH_CN;
    EXPECT_EQ(LocalizationManager::IsAvalibleLanguage(), filled) << LocalizationManager::GetCurLanguage();
    EXPECT_EQ(LocalizationManager::GetLocalText("A"),
              filled ? std::optional<std::string>("alpha") : std::nullopt);
    EXPECT_EQ(LocalizationManager::m_MultiLanguage, sheet) << "the sheet is kept";
  }
}

// An id that is in the sheet always gives a value here, even when its cell is empty or null; a
// caller can tell that from an id with no row.
TEST_F(LocalizationManagerTest, LookupsOfEmptyAndMissingIdsGiveNoneAndAnEmptyCellGivesEmptyText) {
  Bundles({SheetBundle(Json::array({{"A", "alpha"}, {"EMPTY", ""}, {"NULL", nullptr}}))});
  LocalizationManager::InitLanguage();
  EXPECT_EQ(LocalizationManager::GetLocalText(""), std::nullopt);
  EXPECT_EQ(LocalizationManager::GetLocalText("missing"), std::nullopt);
  EXPECT_EQ(LocalizationManager::GetLocalText("a"), std::nullopt) << "ids keep their case";
  EXPECT_EQ(LocalizationManager::GetLocalText("EMPTY"), "");
  EXPECT_EQ(LocalizationManager::GetLocalText("NULL"), "");
}

// A null array loads as a sheet without rows, so the sheet pointer is set while the table stays
// empty.
TEST_F(LocalizationManagerTest, ASheetStoredWithANullArrayHasNoRows) {
  Bundles({SheetBundle(nullptr)});
  LocalizationManager::InitLanguage();
  ASSERT_NE(LocalizationManager::m_MultiLanguage, nullptr);
  EXPECT_TRUE(LocalizationManager::m_MultiLanguage->dataArray.empty());
  EXPECT_FALSE(LocalizationManager::IsAvalibleLanguage());
}

TEST_F(LocalizationManagerTest, ASheetThatCannotBeLoadedLeavesTheTableEmptyAndIsTriedAgain) {
  Bundles({SheetBundle(Json::array({{"A", "alpha"}}))});
  // The planted entry shows that the old table is cleared even when no sheet is there to replace
  // it.
  LocalizationManager::m_LanguageTextDic["stale"] = "from before";
  Brimwick::AppConst::AssetBundleMode = false;
  LogCapture log;
  LocalizationManager::InitLanguage();
  EXPECT_FALSE(LocalizationManager::IsAvalibleLanguage()) << "the table is cleared";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Language/MultiLanguage.asset"));

  // The failed load is not remembered: with bundle mode back on, the next InitLanguage loads the
  // sheet and fills the table.
  Brimwick::AppConst::AssetBundleMode = true;
  LocalizationManager::InitLanguage();
  EXPECT_EQ(LocalizationManager::GetLocalText("A"), "alpha");
}

}  // namespace
