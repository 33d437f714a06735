/*
 * Drives the sensitive word filter through its load, its matching and its list edits, first from
 * C++ and then from Lua. A test writes the word files as resources, asks for the shared instance
 * and steps the engine, since the lists arrive over frames and not at the first call. Two matching
 * styles are covered: plain substring search for the sensitive and risk lists, and order-free
 * character search for the highest and pinyin lists. The pinyin list is matched against the
 * initials that GetSpellCode derives, so the spell code cases also explain the pinyin results.
 */
#include "ui/filter/sensitive_word_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "support/lua_eval.h"
#include "ui/script_host.h"

namespace {

using zr5::test::Eval;

// A text in the "Z" range of GB2312 (D4D1), and one in the codes between "X" and "Y" (D1B8).
const std::string kZ = "\xe5\x8c\x9d";
const std::string kGap = "\xe8\xbf\x85";

class SensitiveWordLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stubs stand for the Lua functions that the loader calls on its way. Each leaves a note,
    // so the text from Notes() shows both that they ran and in which order.
    host = std::make_unique<zr5::test::ScriptHost>(R"(
      COMMONCTRL = {}
      function COMMONCTRL.DealSensitiveWord() note("sensitive+risk") end
      function COMMONCTRL.DealWithSensitiveWord() note("all") end
    )");
  }
  void TearDown() override { host.reset(); }

  // A null text writes no file at all, while "" writes an empty one, so a test can tell a missing
  // list from an empty list.
  void Files(const char* sensitive, const char* risk, const char* special, const char* pinyin) const {
    // The first entry names std::pair because the element type of the list is deduced from it; the
    // plain braces after it are converted to that type.
    for (auto [name, text] : {std::pair{"sensitivewordtable", sensitive},
                              {"risklibtable", risk},
                              {"specialsensitivewordtable", special},
                              {"pinyinsensitivewordtable", pinyin}})
      if (text) host->package.WriteResource(std::string(name) + ".txt", text);
  }
  // The filter with its four files read.
  static SensitiveWordLogic* Loaded() {
    // Files() has to run before this, because the steps below read whatever resources exist at
    // that time. Six frames are enough for the four files.
    SensitiveWordLogic* logic = SensitiveWordLogic::Instance();
    for (int i = 0; i < 6; ++i) engine::Engine::Get().Step(0.02f);
    return logic;
  }

  std::unique_ptr<zr5::test::ScriptHost> host;
};

TEST_F(SensitiveWordLogicTest, ReadsTheFourListsOverFramesAndTellsTheScriptsInOrder) {
  // The repeats and the doubled comma are deliberate: "ab,b,ab" must shrink to two words, and
  // "abc,,abc" to "abc" and one empty word.
  Files("ab,b,ab", "risk,", "abc,,abc", "ABZ");
  SensitiveWordLogic* logic = SensitiveWordLogic::Instance();
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->filter("xaby", "*"), "xaby") << "before the list is in, the text passes unchanged";
  EXPECT_FALSE(logic->isSensitive("ab"));
  EXPECT_FALSE(logic->SensitiveWord.has_value());
  EXPECT_TRUE(logic->HighestSensitiveWord.empty());
  Loaded();
  EXPECT_EQ(host->Notes(), "sensitive+risk all");
  EXPECT_EQ(logic->SensitiveWord, (std::vector<std::string>{"ab", "b"})) << "repeats within a file dropped";
  EXPECT_EQ(logic->RiskWord, (std::vector<std::string>{"risk", ""})) << "a trailing comma is an empty word";
  EXPECT_EQ(logic->HighestSensitiveWord, (std::vector<std::u32string>{U"abc", U""}));
  EXPECT_EQ(logic->HighestPYSensitiveWord, (std::vector<std::u32string>{U"ABZ"}));
  // Words are replaced in list order. Taking "ab" first turns "xaby" into "x*y"; taking "b" first
  // would have given "xa*y".
  EXPECT_EQ(logic->filter("xaby", "*"), "x*y") << "ab goes first; b no longer occurs";
  // Removing "ab" from "abba" leaves "ba", and removing "b" from that leaves "a".
  EXPECT_EQ(logic->filter("abba", std::nullopt), "a") << "a missing replacement removes the words";
  EXPECT_FALSE(logic->isRiskLib("nothing here")) << "the empty word never matches";
  EXPECT_TRUE(logic->isRiskLib("a risky text"));
  EXPECT_EQ(SensitiveWordLogic::Instance(), logic);
}

TEST_F(SensitiveWordLogicTest, MissingOrEmptyFilesLeaveEmptyListsAndTheLoadingGoesOn) {
  // The risk file exists but is empty, the other three are absent. Neither case may yield a list
  // holding one empty word, as the trailing comma in "risk," does.
  Files(nullptr, "", nullptr, nullptr);
  SensitiveWordLogic* logic = Loaded();
  EXPECT_EQ(host->Notes(), "sensitive+risk all");
  // SensitiveWord is an optional, so equality with an empty vector also proves that it has been
  // set and is no longer nullopt.
  EXPECT_EQ(logic->SensitiveWord, std::vector<std::string>{});
  EXPECT_EQ(logic->RiskWord, std::vector<std::string>{});
  EXPECT_EQ(logic->filter("anything", "*"), "anything");
}

TEST_F(SensitiveWordLogicTest, WordsAScriptAddsBeforeTheFileIsReadAreKept) {
  Files("ab", nullptr, nullptr, nullptr);
  SensitiveWordLogic* logic = SensitiveWordLogic::Instance();
  // The file's "ab" comes first in the result and the script's "cd" follows; the "ab" that both
  // supply appears once.
  logic->AddSensitiveWord({"cd", "ab"});
  Loaded();
  EXPECT_EQ(logic->SensitiveWord, (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(SensitiveWordLogicTest, CharacterChecksMatchInAnyOrderAtAnyDistance) {
  // The empty entry between the commas must not match, or "ab" and "" would count as highest
  // sensitive below.
  Files("", "", "abc,,\xe4\xbd\xa0\xe5\xa5\xbd", "ABZ,W?");
  SensitiveWordLogic* logic = Loaded();
  struct Case {
    std::string text;
    bool highest;
    bool pinyin;
  };
  // A word matches when each of its characters occurs somewhere in the text. "c-b-a" holds a, b
  // and c, while "ab" lacks the c. For the pinyin column the text is first turned into initials,
  // so "ab" followed by kZ becomes "ABZ".
  const Case cases[] = {
      {"c-b-a", true, false},
      {"ab", false, false},
      {"xx\xe5\xa5\xbd yy \xe4\xbd\xa0", true, false},
      {"ab" + kZ, false, true},
      {"z?b-a", false, true},                // initials upper-case a letter: "Z?B-A" holds A, B and Z
      {"\xe8\xaf\xaf" + kGap, false, true},  // W, and "?" for a code of no initial
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logic->isHighestSensitive(c.text), c.highest) << c.text;
    EXPECT_EQ(logic->isPinYinSensitive(c.text), c.pinyin) << c.text;
  }
}

TEST_F(SensitiveWordLogicTest, ChineseCharacterTests) {
  struct Case {
    std::string text;
    bool any;
    bool all;
  };
  // The literal around "b" is split because a hex escape takes in every hex digit that follows,
  // and b is one. The empty text fails both tests, so "all" needs at least one Chinese character.
  const Case cases[] = {
      {"latin", false, false},
      {"a\xe4\xb8\xad"
       "b",
       true, false},
      {"\xe4\xb8\xad\xe6\x96\x87", true, true},
      {"\xe4\xb8\xad\xe6\x96\x87\n", true, true},  // one final line break is allowed
      {"\xe4\xb8\xad\n\n", true, false},
      {"", false, false},
      {"\xe9\xbe\xa6", false, false},  // U+9FA6, just past the range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SensitiveWordLogic::isChineseCharacters(c.text), c.any) << c.text;
    EXPECT_EQ(SensitiveWordLogic::isAllChineseCharacters(c.text), c.all) << c.text;
  }
}

TEST_F(SensitiveWordLogicTest, SpellCodesComeFromGb2312Codes) {
  struct Case {
    std::string text;
    std::string code;
  };
  // Two outcomes look alike but differ: a character with a two-byte GB2312 code outside the
  // initial ranges becomes "?", while one that GB2312 cannot encode is passed on as it is.
  const Case cases[] = {
      {"ab" + kZ, "ABZ"},
      {"\xe5\x95\x8a", "A"},                       // B0A1, the first code
      {"\xe5\xba\xa7", "Z"},                       // D7F9, the last code
      {"\xe6\x98\x94\xe5\x8e\x8b", "XY"},          // CEF4 and D1B9 around the gap
      {kGap, "?"},                                 // in the gap between "X" and "Y"
      {"\xef\xbc\x8c", "?"},                       // a full-width comma: two bytes, no initial
      {"5-x", "5-X"},                              // one-byte characters as themselves, letters upper-cased
      {"\xe2\x82\xac", "\xe2\x82\xac"},            // the euro sign: GB2312 cannot encode it, so no bytes
      {"x\xf0\x9f\x98\x80", "X\xf0\x9f\x98\x80"},  // beyond U+FFFF: two halves, neither encoded
      {"a\xff"
       "b",
       "A\xef\xbf\xbd"
       "B"},  // a malformed byte reads as the replacement character, which GB2312 lacks
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SensitiveWordLogic::GetSpellCode(c.text), c.code) << c.text;
}

TEST_F(SensitiveWordLogicTest, ListEditsAddOnceAndRemoveOnlyTheirOwnList) {
  Files("ab,both", "both", "", "");
  SensitiveWordLogic* logic = Loaded();
  logic->AddHighestSensitiveWord({"xyz"});
  logic->AddHighestSensitiveWord({"xyz"});
  // "zyx" matches the same texts as "xyz", yet it is a separate entry: lists compare words in
  // order, although matching ignores order. Removing "xyz" must therefore leave it.
  logic->AddHighestSensitiveWord({"zyx"});
  EXPECT_EQ(logic->HighestSensitiveWord, (std::vector<std::u32string>{U"xyz", U"zyx"}));
  logic->RemoveHighestSensitiveWord({"xyz"});
  EXPECT_EQ(logic->HighestSensitiveWord, (std::vector<std::u32string>{U"zyx"}))
      << "the same characters in order";
  logic->RemoveRiskLib({"both"});
  EXPECT_FALSE(logic->isRiskLib("both"));
  EXPECT_TRUE(logic->isSensitive("both")) << "the risk list only";
  // A word that is not in the list is skipped without disturbing the removal of the others.
  logic->RemoveSensitiveWord({"ab", "missing"});
  EXPECT_EQ(logic->SensitiveWord, (std::vector<std::string>{"both"}));
  // One "q" is enough for "QQ", because matching asks whether each character is present and not
  // how often.
  logic->AddPinYinSensitiveWord({"QQ"});
  EXPECT_TRUE(logic->isPinYinSensitive("q"));
  logic->RemovePinYinSensitiveWord({"QQ"});
  EXPECT_FALSE(logic->isPinYinSensitive("q"));
  // Malformed text from a script is normalised as it enters.
  logic->AddRiskLib({"r\xff"});
  EXPECT_TRUE(logic->isRiskLib("xr\xef\xbf\xbdx"));
}

TEST_F(SensitiveWordLogicTest, ScriptsReachEveryMember) {
  Files("ab", "risk", "abc", "ABZ");
  Loaded();
  host->Notes();
  engine::LuaState& lua = *host->lua;
  // The result tables are globals on purpose, so that Eval can read them after the chunk ends.
  // "\228\184\173" is the decimal spelling of the UTF-8 bytes E4 B8 AD, one Chinese character. The
  // call with nil must leave the lists as they are.
  lua.DoString(R"(
    local w = SensitiveWordLogic.Instance
    assert(w == SensitiveWordLogic.GetInstance())
    results = {
      w:filter("xaby", "*"), tostring(w:isSensitive("cab")), tostring(w:isRiskLib("risky")),
      tostring(w:isHighestSensitive("c b a")), tostring(w:isPinYinSensitive("zab")),
      tostring(w:isChineseCharacters("a\228\184\173")), tostring(w:isAllChineseCharacters("ab")),
      SensitiveWordLogic.GetSpellCode("ab"), w:filter("xabx"),
    }
    w:AddSensitiveWord({5, "cd"})
    w:AddRiskLib({"danger"})
    w:AddHighestSensitiveWord({"mn"})
    w:AddPinYinSensitiveWord({"QQ"})
    w:AddSensitiveWord(nil)
    after = { w:filter("5cd", "#"), tostring(w:isRiskLib("danger")), tostring(w:isHighestSensitive("nm")),
              tostring(w:isPinYinSensitive("qq")) }
    w:RemoveSensitiveWord({5})
    w:RemoveRiskLib({"danger"})
    w:RemoveHighestSensitiveWord({"mn"})
    w:RemovePinYinSensitiveWord({"QQ"})
    removed = { w:filter("5cd", "#"), tostring(w:isRiskLib("danger")), tostring(w:isHighestSensitive("nm")),
                tostring(w:isPinYinSensitive("qq")) }
  )");
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(results, ' ')"), "x*y true true true true true false AB xx");
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(after, ' ')"), "## true true true")
      << "the number 5 as \"5\"";
  // Only 5 was taken out of the sensitive list, so "cd" is still replaced and "5cd" gives "5#".
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(removed, ' ')"), "5# false false false");
  // The check follows one more frame, so it does not tell what Instance holds between the call and
  // that frame.
  lua.DoString("SensitiveWordLogic.DestroySelf()");
  engine::Engine::Get().Step(0.02f);
  EXPECT_TRUE(Eval<bool>(lua, "SensitiveWordLogic.Instance == nil"));
}

TEST(SensitiveWordTest, TheFixedTwoWordFilter) {
  // The words are read from the filter itself, so the test holds whatever they are. A whole word
  // gives way to a single "*", not one per character.
  const std::string place = Quillmore::SensitiveWord::_words()[0];
  EXPECT_EQ(Quillmore::SensitiveWord::filter("a" + place + "b", "*"), "a*b");
  EXPECT_TRUE(Quillmore::SensitiveWord::isSensitive(Quillmore::SensitiveWord::_words()[1]));
  EXPECT_FALSE(Quillmore::SensitiveWord::isSensitive("plain"));
}

}  // namespace
