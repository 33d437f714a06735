/*
 * Feeds JSON timelines to ReadSkills and checks the records that come out. The tests separate
 * three outcomes: a text that can't be used gives null, an object without skills gives an empty
 * list, and a single bad value keeps its default while the rest still maps. Defects are gathered
 * into one warning that names the hero passed as second argument. The last tests read from an
 * asset instead of a plain text, where heroes share one set of records for as long as someone
 * holds it.
 */
#include "skill/skill_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/asset/asset.h"
#include "engine/log/log.h"

namespace Zal::Skill {
namespace {

using engine::LogCapture;
using engine::LogLevel;

constexpr const char* kTimeline = R"({
  "Comment": { "deep": [ { "nested": { "keys": [1, 2, {"x": null}] } } ] },
  "SkillList": [
    { "Id": 1, "Blocks": [
      { "AniName": "attack1.QVAni", "Extra": [[{"a": 1}]], "Events": [
        { "FrameId": 3, "EventName": "UseSkill", "DoubleParams0": 2, "Unknown": {"k": [1]} },
        { "FrameId": 3, "EventName": "PlayEffect", "StrParam0": "Effect/hit", "BoolParams0": false,
          "BoolParams3": true, "DoubleParams1": 0.5, "Vec4Params0": {"x": 1, "w": 4.5, "q": 9},
          "JsonObjectParam": "{}" } ] },
      { "AniName": "ExtenFrame", "Events": [ { "FrameId": 10, "EventName": "Trajectory" } ] } ] },
    { "Id": 1, "Blocks": [] },
    { "Id": 2 }
  ]
})";

TEST(SkillDataTest, ATimelineMapsByFieldNameAndSkipsKeysThatNameNoField) {
  LogCapture log;
  const auto skills = ReadSkills(kTimeline, "1001");
  ASSERT_TRUE(skills);
  EXPECT_TRUE(log.Entries().empty()) << "unknown keys, however nested, are no defect";
  ASSERT_EQ(skills->SkillList.size(), 3u);
  // Find returns a pointer to the element inside SkillList, not a copy, which is why the record is
  // reached through (*first)-> and why the pointer is good only while the list is alive and
  // unchanged.
  const auto* first = skills->Find(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &skills->SkillList[0]) << "a duplicate id: the first in list order wins";
  ASSERT_EQ((*first)->Blocks.size(), 2u);
  const G_SkillBlock& block = *(*first)->Blocks[0];
  EXPECT_EQ(block.AniName, "attack1.QVAni");
  ASSERT_EQ(block.Events.size(), 2u);
  const G_SkillEvent& use = *block.Events[0];
  EXPECT_EQ(use.FrameId, 3);
  EXPECT_EQ(use.EventName, "UseSkill");
  EXPECT_TRUE(use.BoolParams0) << "a missing BoolParams0 reads true";
  EXPECT_FALSE(use.BoolParams1);
  EXPECT_EQ(use.DoubleParams0, 2);
  EXPECT_EQ(use.StrParam0, "");
  const G_SkillEvent& effect = *block.Events[1];
  EXPECT_FALSE(effect.BoolParams0);
  EXPECT_TRUE(effect.BoolParams3);
  EXPECT_EQ(effect.StrParam0, "Effect/hit");
  EXPECT_EQ(effect.DoubleParams1, 0.5);
  // The vector in the text gives only x and w plus an unknown q: x and w are taken, y stays 0 and
  // q is skipped like other unknown keys.
  EXPECT_EQ(effect.Vec4Params0.x, 1);
  EXPECT_EQ(effect.Vec4Params0.y, 0);
  EXPECT_EQ(effect.Vec4Params0.w, 4.5);
  EXPECT_EQ(effect.Vec4Params1.w, 0) << "a fresh vector per event";
  // The field keeps the JSON as text; it is not parsed into an object.
  EXPECT_EQ(effect.JsonObjectParam, "{}");
  EXPECT_EQ((*first)->Blocks[1]->AniName, "ExtenFrame");
  EXPECT_EQ(skills->Find(2)->get()->Blocks.size(), 0u) << "a missing list is empty";
  EXPECT_EQ(skills->Find(3), nullptr);

  // The defaults belong to the records themselves, so a key that is missing and a value of the
  // wrong type end up with the same result.
  G_SkillEvent fresh;
  EXPECT_EQ(fresh.FrameId, -1);
  EXPECT_EQ(fresh.EventName, "null");
  EXPECT_EQ(G_SkillBlock().AniName, "null");
  EXPECT_EQ(G_Skill().Id, -1);
}

TEST(SkillDataTest, ByteOrderMarksAndTextsWithoutSkillsReadAsHeroesWithoutSkills) {
  const auto marked = ReadSkills("\xEF\xBB\xBF{\"SkillList\": [{\"Id\": 5}]}", "1001");
  ASSERT_TRUE(marked) << "a leading byte-order mark is honoured";
  EXPECT_NE(marked->Find(5), nullptr);
  // An object without SkillList is a valid hero with no skills, so the result is non-null and
  // empty. The loop below holds the texts that give null: a root that is no object, or text that
  // is no complete JSON.
  const auto none = ReadSkills(R"({"Other": 1})", "1001");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->SkillList.empty());
  for (const char* bad : {"null", "[]", "3", "{", "", "\"text\""})
    EXPECT_EQ(ReadSkills(bad, "1001"), nullptr) << bad;
  // The brackets are balanced, so only the depth can make this text fail. They sit under an
  // unknown key, which shows that the limit also holds for values that are skipped.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_EQ(ReadSkills("{\"x\": " + deep + "}", "1001"), nullptr) << "nesting is bounded";
}

TEST(SkillDataTest, ValuesOfTheWrongTypeKeepTheirDefaultsAndAreReportedOnceNamingTheHero) {
  LogCapture log;
  // The ten defects are the string Id, the number as AniName, five values in the first event
  // (FrameId, BoolParams0, DoubleParams0, Vec4Params0 and the null StrParam1), the string among
  // the events, the oversized FrameId and the 5 in SkillList.
  const auto skills = ReadSkills(R"({"SkillList": [
      { "Id": "7", "Blocks": [ { "AniName": 4, "Events": [
          { "FrameId": 2.5, "EventName": "UseSkill", "BoolParams0": 1, "DoubleParams0": "x",
            "Vec4Params0": [1, 2], "StrParam1": null },
          "not an event",
          { "FrameId": 4294967296, "DoubleParams2": 3 } ] } ] },
      5 ]})",
                                 "1001");
  ASSERT_TRUE(skills) << "the rest of the document still maps";
  ASSERT_EQ(skills->SkillList.size(), 1u) << "an element that is no object is left out";
  const G_Skill& skill = *skills->SkillList[0];
  EXPECT_EQ(skill.Id, -1);
  EXPECT_EQ(skill.Blocks[0]->AniName, "null");
  ASSERT_EQ(skill.Blocks[0]->Events.size(), 2u);
  const G_SkillEvent& e = *skill.Blocks[0]->Events[0];
  EXPECT_EQ(e.FrameId, -1);
  EXPECT_EQ(e.EventName, "UseSkill");
  EXPECT_TRUE(e.BoolParams0);
  EXPECT_EQ(e.DoubleParams0, 0);
  EXPECT_EQ(e.StrParam1, "");
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits. The default of -1 shows that the
  // value is refused and not truncated.
  EXPECT_EQ(skill.Blocks[0]->Events[1]->FrameId, -1) << "beyond 32 bits";
  EXPECT_EQ(skill.Blocks[0]->Events[1]->DoubleParams2, 3);
  ASSERT_EQ(log.Count(LogLevel::Warning), 1u) << "one line for the document";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "英雄id:1001"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "SkillList[0].Blocks[0].AniName wants a string; 10 value(s)"));
}

// The view carries its length, so the terminating zero of a literal is not part of the asset's
// bytes.
engine::TextAsset Asset(std::string_view text) {
  return engine::TextAsset(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(SkillDataTest, HeroesOfOneTimelineAssetShareItsRecordsWhileAnyHoldsThem) {
  const engine::TextAsset asset = Asset(kTimeline);
  const engine::TextAsset twin = Asset(kTimeline);
  std::shared_ptr<G_Skills> first = ReadSkills(asset, "1001");
  ASSERT_TRUE(first);
  EXPECT_EQ(ReadSkills(asset, "1002"), first) << "one copy of the records for one asset";
  // Sharing goes by the asset and not by its content, so equal text in two assets still gives two
  // sets of records.
  EXPECT_NE(ReadSkills(twin, "1003"), first) << "another asset of the same text reads its own";
  // This was the last holder, because the result of the 1002 read was a temporary. The shared
  // entry must therefore not keep the records alive itself, and a later read has to cope with an
  // entry that has expired.
  first.reset();
  const std::shared_ptr<G_Skills> again = ReadSkills(asset, "1001");
  ASSERT_TRUE(again) << "released records are read again";
  EXPECT_EQ(again->SkillList[0]->Blocks[0]->Events[0]->EventName, "UseSkill");
}

TEST(SkillDataTest, ATimelineAssetWithDefectsWarnsEachHeroThatReadsIt) {
  const engine::TextAsset asset = Asset(R"({"SkillList": [{"Id": "7"}]})");
  LogCapture log;
  const auto first = ReadSkills(asset, "1001");
  // The first result is still held, so this read gets the shared records. The defects must be
  // reported again all the same, or hero 1002 would go without a warning.
  const auto second = ReadSkills(asset, "1002");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "英雄id:1001"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "英雄id:1002"));
  EXPECT_FALSE(ReadSkills(Asset("not json"), "1003"))
      << "a text that is no JSON yields none, as its text does";
}

}  // namespace
}  // namespace Zal::Skill
