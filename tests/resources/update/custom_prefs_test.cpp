#include "resources/update/custom_prefs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace {

using zr5::test::ReadFile;

class CustomPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CustomPrefs::Unload();
    std::filesystem::create_directories(Folder());
  }
  void TearDown() override { CustomPrefs::Unload(); }

  std::filesystem::path Folder() const { return package_.PersistentPath() / "zr5"; }
  std::filesystem::path File() const { return Folder() / "custom_prefs.json"; }
  void WriteRecords(std::string_view text) const { std::ofstream(File(), std::ios::binary) << text; }
  nlohmann::json Stored() const { return nlohmann::json::parse(ReadFile(File())); }

  zr5::test::TempPackage package_;
};

TEST_F(CustomPrefsTest, RecordsAreKeyedByTheListedNameAndSurviveASave) {
  EXPECT_EQ(CustomPrefs::PREFS_PATH(), File().string());
  EXPECT_EQ(CustomPrefs::Md5Key("lua/lua_logic.ormbund"), "lua/lua_logic.ormbund_md5");
  CustomPrefs::Init();
  EXPECT_FALSE(std::filesystem::exists(File())) << "nothing is written before the first save";

  CustomPrefs::SetString(CustomPrefs::Md5Key("ui/panel.ab"), "0123456789abcdef0123456789abcdef");
  CustomPrefs::SetString(CustomPrefs::Md5Key("lang/ÿü.ab"), "fedcba9876543210fedcba9876543210");
  CustomPrefs::Save();
  EXPECT_EQ(Stored(), (nlohmann::json{{"ui/panel.ab_md5", "0123456789abcdef0123456789abcdef"},
                                      {"lang/ÿü.ab_md5", "fedcba9876543210fedcba9876543210"}}));
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".new"));

  // A new process loads what was saved, and only that.
  CustomPrefs::SetString("unsaved_md5", "lost");
  CustomPrefs::Unload();
  CustomPrefs::Init();
  EXPECT_EQ(CustomPrefs::GetString("ui/panel.ab_md5", ""), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(CustomPrefs::GetString("lang/ÿü.ab_md5"), "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(CustomPrefs::GetString("unsaved_md5", "default"), "default");
  EXPECT_EQ(CustomPrefs::GetString("unsaved_md5", ""), "");
  // Once loaded, the file is not read again.
  WriteRecords(R"({"ui/panel.ab_md5":"changed"})");
  CustomPrefs::Init();
  EXPECT_EQ(CustomPrefs::GetString("ui/panel.ab_md5"), "0123456789abcdef0123456789abcdef");

  CustomPrefs::DeleteKey("ui/panel.ab_md5");
  CustomPrefs::DeleteKey("never_there");
  EXPECT_EQ(CustomPrefs::GetString("ui/panel.ab_md5", "gone"), "gone");
  CustomPrefs::DeleteAll();
  EXPECT_EQ(Stored(), nlohmann::json::object());
}

// Whatever the file holds, the store starts; a file that is not an object is replaced by the (empty) table.
TEST_F(CustomPrefsTest, StoredFilesOfEveryShapeLoad) {
  struct Case {
    std::string text;
    nlohmann::json loaded;
    bool warned;
  };
  // Nested deeper than any reader should walk: unusable, like a torn file.
  const std::string deep = R"({"a_md5": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const Case& c :
       {Case{R"({"a_md5":"0123","n":5})", {{"a_md5", "0123"}, {"n", 5}}, false},
        Case{deep.c_str(), nlohmann::json::object(), true}, Case{"[]", nlohmann::json::object(), true},
        Case{R"({"a_md5":"0123456789ab)", nlohmann::json::object(), true},
        Case{"", nlohmann::json::object(), true}, Case{"42", nlohmann::json::object(), true},
        Case{"\xEF\xBB\xBF{\"b_md5\":\"x\"}", {{"b_md5", "x"}}, false}}) {
    SCOPED_TRACE(c.text);
    CustomPrefs::Unload();
    WriteRecords(c.text);
    engine::LogCapture log;
    CustomPrefs::Init();
    EXPECT_TRUE(CustomPrefs::IsInitialized());
    EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warned);
    EXPECT_EQ(Stored(), c.loaded);
    for (const auto& [key, value] : c.loaded.items()) {
      EXPECT_EQ(CustomPrefs::GetString(key), value.is_string() ? value.get<std::string>() : value.dump());
    }
  }
  EXPECT_EQ(CustomPrefs::GetInt("b_md5", -1), -1);
}

// Records files as the store writes them load by a quick path of their own; every text loads as the
// general JSON reader reads it, whichever path takes it (the general reader is the reference here).
TEST_F(CustomPrefsTest, EveryTextLoadsAsTheGeneralReaderReadsIt) {
  std::vector<std::string> texts = {
      R"({"a_md5":"0123","b/c.ab_md5":"4567"})",
      " \r\n\t{ \"a_md5\" : \"x\" ,\n \"b_md5\":\"\" }\n ",
      "{}",
      " { } ",
      R"({"a_md5":"first","a_md5":"second"})",
      R"({"q\"uote_md5":"x","back\\slash_md5":"y\u00e9"})",
      "{\"l\xC3\xA4nder_md5\":\"z\"}",
      R"({"a_md5":"x","n":5,"t":true})",
      R"({"a_md5":"x",})",
      R"({"a_md5":"x"} trailing)",
      R"({"a_md5":"x")",
      R"({"a_md5" "x"})",
      R"({"a_md5":"x"}{})",
      "{\"tab\there_md5\":\"x\"}",
      R"(["a_md5","x"])",
  };
  // Long keys and values are checked several bytes at a time: a control character, an escape, a byte
  // beyond ASCII and DEL (plain) at every place of a word and of the tail, in the key and in the value.
  for (const std::string_view odd : {"\x01", "\x1F", "\\u0041", "\xC3\xA4", "\x7F", "\\\""}) {
    for (std::size_t at = 0; at <= 20; ++at) {
      std::string text = "0123456789abcdefghij";
      text.insert(at, odd);
      texts.push_back(fmt::format(R"({{"files/long_{}_md5":"0123456789abcdef0123456789abcdef"}})", text));
      texts.push_back(fmt::format(R"({{"files/long_md5":"{}"}})", text));
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    nlohmann::json expected = nlohmann::json::object();
    try {
      nlohmann::json parsed = nlohmann::json::parse(text);
      if (parsed.is_object()) expected = parsed;
    } catch (const nlohmann::json::exception&) {
    }
    CustomPrefs::Unload();
    WriteRecords(text);
    engine::LogCapture log;
    CustomPrefs::Init();
    ASSERT_TRUE(CustomPrefs::IsInitialized());
    for (const auto& [key, value] : expected.items())
      EXPECT_EQ(CustomPrefs::GetString(key, "absent"),
                value.is_string() ? value.get<std::string>() : value.dump())
          << key;
    // Nothing else came in: a save writes exactly the expected object.
    CustomPrefs::SetString("probe_md5", "p");
    CustomPrefs::Save();
    expected["probe_md5"] = "p";
    EXPECT_EQ(Stored(), expected);
  }
}

TEST_F(CustomPrefsTest, AFailedSaveKeepsTheFileAndTheTable) {
  CustomPrefs::Init();
  CustomPrefs::SetString("a_md5", "old");
  CustomPrefs::Save();
  CustomPrefs::SetString("a_md5", "new");
  engine::InjectWriteFailure(ENOSPC);
  engine::LogCapture log;
  CustomPrefs::Save();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Disk full"));
  EXPECT_EQ(Stored(), (nlohmann::json{{"a_md5", "old"}}));
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".new"));
  EXPECT_EQ(CustomPrefs::GetString("a_md5"), "new");
  CustomPrefs::Save();
  EXPECT_EQ(Stored(), (nlohmann::json{{"a_md5", "new"}}));

  // Without a data folder the save fails the same way.
  std::filesystem::remove_all(Folder());
  CustomPrefs::Save();
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 2u);
}

int writes = 0;

void CountWrites(const char* step) {
  if (std::string_view(step) == "durable") ++writes;
}

// The records are written only when they change: a start that loads them, saves made with nothing new,
// and a value set again to what it holds write nothing and wait for no flush. A change, a removal, or a
// file gone from under an unchanged table is written at the next save.
TEST_F(CustomPrefsTest, OnlyAChangedTableIsWritten) {
  std::string large = "{";
  for (int i = 0; i < 10000; ++i)
    large += (i ? "," : "") + fmt::format(R"("files/f{}.bytes_md5":"{:032x}")", i, i);
  large += "}";
  WriteRecords(large);
  writes = 0;
  engine::SetCommitStepHook(CountWrites);
  struct Step {
    const char* what;
    std::function<void()> action;
    int writes;  // after it, counted from the start
  };
  const Step steps[] = {
      {"a start", [] { CustomPrefs::Init(); }, 0},
      {"a save with nothing new", [] { CustomPrefs::Save(); }, 0},
      {"a value set to what it holds",
       [] {
         CustomPrefs::SetString("files/f7.bytes_md5", fmt::format("{:032x}", 7));
         CustomPrefs::Save();
       },
       0},
      {"a removal of a key that is not there",
       [] {
         CustomPrefs::DeleteKey("never_md5");
         CustomPrefs::Save();
       },
       0},
      {"a new value",
       [] {
         CustomPrefs::SetString("files/f7.bytes_md5", "changed");
         CustomPrefs::Save();
         CustomPrefs::Save();
       },
       1},
      {"a removal",
       [] {
         CustomPrefs::DeleteKey("files/f8.bytes_md5");
         CustomPrefs::Save();
       },
       2},
      {"the file gone",
       [&] {
         std::filesystem::remove(File());
         CustomPrefs::Save();
       },
       3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.action();
    EXPECT_EQ(writes, step.writes);
  }
  engine::SetCommitStepHook(nullptr);
  const nlohmann::json stored = Stored();
  EXPECT_EQ(stored.size(), 9999u);
  EXPECT_EQ(stored["files/f7.bytes_md5"], "changed");
  EXPECT_FALSE(stored.contains("files/f8.bytes_md5"));
}

TEST_F(CustomPrefsTest, NumbersAreStoredAsText) {
  CustomPrefs::Init();
  CustomPrefs::SetInt("count", -42);
  CustomPrefs::SetFloat("ratio", 0.1f);
  CustomPrefs::SetString("word", "ten");
  EXPECT_EQ(CustomPrefs::GetString("count"), "-42");
  EXPECT_EQ(CustomPrefs::GetInt("count", 0), -42);
  EXPECT_EQ(CustomPrefs::GetFloat("ratio", 0.0f), 0.1f);
  EXPECT_EQ(CustomPrefs::GetInt("absent", 7), 7);
  EXPECT_EQ(CustomPrefs::GetFloat("absent", 2.5f), 2.5f);
  engine::LogCapture log;
  EXPECT_EQ(CustomPrefs::GetInt("word", 3), 3);
  EXPECT_EQ(CustomPrefs::GetInt("ratio", 3), 3);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 2u);
  CustomPrefs::Save();
  EXPECT_EQ(Stored(), (nlohmann::json{{"count", "-42"}, {"ratio", "0.1"}, {"word", "ten"}}));
}

}  // namespace
