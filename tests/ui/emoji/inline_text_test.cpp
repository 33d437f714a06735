/*
 * Follows inline texts from their source string to the drawn sprites. The parser replaces each
 * known tag by a run of placeholder characters and keeps a record of it; layout then centres a
 * quad on that run, and the manager's renderer draws the quad from the tag's atlas. Tests set the
 * text, run two steps and compare the output text, the records and the meshes, with positions
 * checked against a separate run of the text generator. Parser order, script access and texts
 * without a manager are covered as well.
 */
#include "ui/emoji/inline_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/ui/text_generator.h"
#include "support/lua_eval.h"
#include "ui/emoji/emoji_render.h"
#include "ui/emoji/inline_manager.h"
#include "ui/inline_fixture.h"

namespace Glimmet {
namespace {

using engine::Vector2;
using engine::Vector3;

class InlineTextTest : public zr5::test::InlineFixture {
 protected:
  // A text under a manager that loaded the emoji, zero and minus atlases, shown after two frames (the tags
  // in the first, the sprites in the second).
  InlineText* Shown(const std::string& source, Vector2 size = Vector2(400, 40)) {
    // A test that needs other atlases assigns the manager itself beforehand, and this line then
    // keeps it. The three names here stand for the ids 1, 0 and -1.
    if (!manager) manager = AddManager({"emoji", "zero", "minus"});
    InlineText* text = AddText("t" + std::to_string(++made), size, 14, manager->GetTransform());
    text->text = source;
    Steps(2);
    return text;
  }
  // Returns a copy with shared ownership, so a record stays valid after the text is parsed again;
  // a text without records gives an empty list.
  static std::vector<std::shared_ptr<IFillData>> Records(const InlineText* text) {
    const auto* records = text->PopEmojiData();
    return records ? *records : std::vector<std::shared_ptr<IFillData>>{};
  }
  // The laid-out placeholder run's centre, from the generator itself.
  static Vector3 RunCentre(const InlineText* text, int first, int last) {
    engine::TextGenerator g;
    const engine::Rect r = text->rectTransform()->GetRect();
    g.Populate(text->OutputText(), text->GetGenerationSettings(Vector2(r.width, r.height)));
    // Four vertices per character: the first corner of the first character and the opposite corner
    // of the last span the run. For characters 2 to 3 these are vertices 8 and 14, and their mean
    // is the centre.
    return (g.verts()[static_cast<std::size_t>(4 * first)].position +
            g.verts()[static_cast<std::size_t>(4 * last + 2)].position) *
           0.5f;
  }
  std::vector<SpriteGraphic*> Graphics(const InlineText* text) const {
    return static_cast<UnitRender*>(manager->Render())->GraphicsOf(text);
  }

  InlineManager* manager = nullptr;
  int made = 0;
};

TEST_F(InlineTextTest, ATagBecomesAPlaceholderRunAndItsSpriteIsCentredOnIt) {
  InlineText* text = Shown("ab[1#smile]cd");
  // The font's "1" is 8.9 x 14 at size 14: d = min(12, 14) = 12, n = 12 / 8.9 rounded = 1.
  EXPECT_EQ(text->OutputText(), "ab1cd");
  const auto records = Records(text);
  ASSERT_EQ(records.size(), 1u);
  // The index names the last vertex of the placeholder: it is the third character, so 4 * 3 - 1 =
  // 11.
  EXPECT_EQ(records[0]->GetPositionIdx(), 4 * 3 - 1);
  EXPECT_EQ(records[0]->GetFillCnt(), 1);
  EXPECT_EQ(records[0]->GetTagIndex(), 0);
  EXPECT_EQ(records[0]->ID(), 1);
  EXPECT_EQ(records[0]->Tag(), "smile");
  const Vector3 c = RunCentre(text, 2, 2);
  const auto& pos = records[0]->pos();
  // Half the sprite's 12 units on each side of the centre; corner 0 is the top left and corner 2
  // the bottom right.
  EXPECT_EQ(pos[0], Vector3(c.x - 6, c.y + 6, 0));
  EXPECT_EQ(pos[2], Vector3(c.x + 6, c.y - 6, 0));
  EXPECT_FALSE(records[0]->ignore());
  EXPECT_EQ(text->GetMesh().VertexCount(), 4 * 4) << "a, b, c and d are drawn; the placeholder is not";

  const std::vector<SpriteGraphic*> graphics = Graphics(text);
  ASSERT_EQ(graphics.size(), 1u);
  const engine::Mesh& sprite = graphics[0]->GetMesh();
  ASSERT_EQ(sprite.VertexCount(), 4);
  EXPECT_EQ(sprite.vertices[0], pos[0]) << "the graphic is a child of the text at its origin";
  EXPECT_EQ(sprite.uv[0][0], Vector2(0, 1));
  EXPECT_EQ(sprite.uv[0][2], Vector2(0.25f, 0.5f));
  // Two triangles share the diagonal from corner 0 to corner 2.
  EXPECT_EQ(sprite.GetTriangles(0), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(graphics[0]->mainTexture(), manager->FindAtlas(1)->texSource.get());
  EXPECT_EQ(graphics[0]->GetSceneObject()->Name(), "pre_Sprite");
  EXPECT_FALSE(graphics[0]->raycastTarget);
}

// Text shaped like a tag is always taken out, even when its atlas or name is unknown and nothing
// replaces it. Text that does not match the shape stays as typed.
TEST_F(InlineTextTest, TagsByAtlasIdAndTagName) {
  struct Case {
    std::string source;
    std::string output;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"ab[2#smile]cd", "abcd", {}},                     // atlas 2 is not loaded
      {"ab[1#nosuch]cd", "abcd", {}},                    // an unknown tag
      {"[#star]", "1", {0}},                             // an empty id is atlas 0
      {"[-#moon]", "1", {-1}},                           // a lone minus sign is -1
      {"[99999999999#moon]", "1", {-1}},                 // not a 32-bit number: -1
      {"[x#smile] [1#smile", "[x#smile] [1#smile", {}},  // not tags
      {"[1#heart]][1#smile]", "1]1", {1, 1}},            // the tag ends at the first "]"
      {"x[1#heart]\n[1#heart]", "x1\n1", {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Every case adds another text under the same manager, so the loaded atlases are the same for
    // all of them.
    InlineText* text = Shown(c.source);
    EXPECT_EQ(text->OutputText(), c.output);
    std::vector<int> ids;
    for (const auto& r : Records(text)) ids.push_back(r->ID());
    EXPECT_EQ(ids, c.ids);
  }
}

// A dropped tag between stray bytes can join them into one character of the laid-out text: the run is
// still where its placeholder is laid out.
TEST_F(InlineTextTest, StrayBytesJoinedByADroppedTagLeaveTheRunOnItsPlaceholder) {
  struct Case {
    std::string source;
    std::string before;  // the laid-out text before the placeholder
    // Counts characters, not bytes, because the laid-out vertices follow characters.
    int characters;      // up to and with the placeholder
  };
  // CA 8C joins into one two-byte character, so the placeholder is the second and its index is 4 *
  // 2 - 1 = 7. In the fourth case the four-byte character is already complete and the extra 80
  // stands alone, which makes the placeholder third. A z cannot continue CA, so the last case also
  // gives three.
  const Case cases[] = {
      {"\xCA[1#nosuch]\x8C[1#smile]", "\xCA\x8C", 2},
      {"\xE0\x80[1#nosuch]\x80[1#smile]", "\xE0\x80\x80", 2},
      {"\xF0[1#nosuch]\x90\x80[2#smile]\x80[1#smile]", "\xF0\x90\x80\x80", 2},
      {"\xF0\x90\x80\x80[1#nosuch]\x80[1#smile]", "\xF0\x90\x80\x80\x80", 3},  // nothing left to join
      {"\xCA[1#nosuch]z[1#smile]", "\xCAz", 3},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the stray bytes, which keeps the trace readable.
    SCOPED_TRACE(testing::PrintToString(c.source));
    InlineText* text = Shown(c.source);
    EXPECT_EQ(text->OutputText(), c.before + "1");
    const auto records = Records(text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->GetPositionIdx(), 4 * c.characters - 1);
    EXPECT_EQ(records[0]->GetFillCnt(), 1);
  }
}

TEST_F(InlineTextTest, TheRunLengthIsTheSpriteOverThePlaceholderRoundedHalfToEven) {
  struct Case {
    float d, w, h;
    int n;
  };
  // Halves go to the even neighbour: 1.5 gives 2, 2.5 also gives 2 and 3.5 gives 4. A width of
  // zero yields no placeholders instead of a division by zero, and a huge sprite is capped at 256.
  const Case cases[] = {{14, 10, 14, 1}, {15, 10, 14, 2}, {25, 10, 14, 2},  {35, 10, 14, 4},
                        {12, 0, 14, 0},  {0, 10, 14, 0},  {1e9f, 1, 1, 256}};
  for (const Case& c : cases) EXPECT_EQ(EmojiParser::PlaceholderCount(c.d, c.w, c.h), c.n) << c.d;
}

// The atlases' groups at size 24.
class InlineTextLargeTest : public InlineTextTest {
 protected:
  // Set in the constructor because it runs before SetUp, so the size is in place for all of the
  // set-up.
  InlineTextLargeTest() { groupSize = 24; }
};

TEST_F(InlineTextLargeTest, ALargerSpriteTakesARunOfTwo) {
  // d = min(24, 14) = 14 and 14 / 8.9 rounds to 2.
  InlineText* text = Shown("ab[1#smile]cd");
  EXPECT_EQ(text->OutputText(), "ab11cd");
  const auto records = Records(text);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->GetFillCnt(), 2);
  const Vector3 c = RunCentre(text, 2, 3);
  // The quad is 14 wide, the limited size and not the group's 24, so corner 1, the top right, lies
  // 7 from the centre on both axes.
  EXPECT_EQ(records[0]->pos()[1], Vector3(c.x + 7, c.y + 7, 0)) << "centred on the run of two";
}

TEST_F(InlineTextTest, TheSameTextIsParsedOnceAndAChangeParsesAgain) {
  InlineText* text = Shown("a[1#heart]");
  // Holding the record keeps its address from being reused, so finding the same pointer later
  // really means the same record.
  const std::shared_ptr<IFillData> first = Records(text).at(0);
  // Asks for a new layout without changing the string, the case in which the parsed tags must be
  // kept.
  text->SetVerticesDirty();
  Steps(2);
  EXPECT_EQ(Records(text).at(0), first) << "not parsed again";
  text->text = "[1#heart][1#heart]b";
  Steps(2);
  EXPECT_EQ(Records(text).size(), 2u);
  EXPECT_EQ(Records(text)[1]->GetTagIndex(), 1);
  EXPECT_EQ(text->OutputText(), "11b");
}

TEST_F(InlineTextTest, ASpritePastTheRightEdgeIsLeftUndrawnInSafeMode) {
  // Aligned right, the run ends on the right edge; the 12-unit quad is wider than the 8.9-unit "1".
  manager = AddManager({"emoji"});
  // The alignment is set before the first step, so the text is never laid out on the left.
  auto rightAligned = [&](const char* name) {
    InlineText* text = AddText(name, Vector2(200, 40), 14, manager->GetTransform());
    text->alignment = engine::TextAlignment::UpperRight;
    text->text = "abcd[1#heart]";
    Steps(2);
    return text;
  };
  InlineText* text = rightAligned("safe");
  ASSERT_EQ(Records(text).size(), 1u);
  // Confirms the premise before the flag is checked: the quad reaches about (12 - 8.9) / 2 = 1.55
  // past the edge. Without that overhang the test would say nothing about safe mode.
  ASSERT_GT(Records(text)[0]->pos()[1].x, text->rectTransform()->GetRect().xMax());
  EXPECT_TRUE(Records(text)[0]->ignore());
  EXPECT_EQ(Graphics(text).size(), 0u) << "an ignored tag is not drawn";

  // The switch is static and not a setting of one text, so it is turned off before the second text
  // is made. The same layout then gives a drawn quad.
  InlineText::safeMode = false;
  InlineText* unsafe = rightAligned("unsafe");
  EXPECT_FALSE(Records(unsafe)[0]->ignore());
  ASSERT_EQ(Graphics(unsafe).size(), 1u);
  EXPECT_EQ(Graphics(unsafe)[0]->GetMesh().VertexCount(), 4);
}

TEST_F(InlineTextTest, LongTextsAndThousandsOfTagsArePlaced) {
  // Beyond 250 characters and 1,000 tags a packed position code would break; the fields do not.
  std::string source(300, 'x');
  source += "[1#heart]";
  for (int i = 0; i < 1100; ++i) source += "[1#heart]";
  // The great width keeps all 1,401 characters on one line; a wrap would send x back to the left
  // and break the ascending check below.
  InlineText* text = Shown(source, Vector2(200000, 40));
  const auto records = Records(text);
  ASSERT_EQ(records.size(), 1101u);
  // The 300 letters come first, so the first placeholder is character 301.
  EXPECT_EQ(records[0]->GetPositionIdx(), 4 * 301 - 1);
  EXPECT_EQ(records.back()->GetTagIndex(), 1100);
  for (std::size_t i = 1; i < records.size(); ++i)
    ASSERT_GT(records[i]->pos()[0].x, records[i - 1]->pos()[0].x) << i;
  const Vector3 c = RunCentre(text, 300, 300);
  EXPECT_EQ(records[0]->pos()[0], Vector3(c.x - 6, c.y + 6, 0));
  ASSERT_EQ(Graphics(text).size(), 1u);
  EXPECT_EQ(Graphics(text)[0]->GetMesh().VertexCount(), 4 * 1101);
}

TEST_F(InlineTextTest, ParsersReSortByTheirCountsAfterAHundredTags) {
  // A parser with a fixed answer that fills nothing, so the order of the list depends only on
  // which parser accepts tags.
  struct Counting : IParser {
    bool accepts;
    explicit Counting(bool a) : accepts(a) {}
    bool ParsetContent(InlineText&, TextFiller&, const TagMatch&, int) override { return accepts; }
  };
  ParserTransmit& transmit = ParserTransmit::mIns();
  const std::shared_ptr<IParser> emoji = transmit.Parsers().at(0);
  EXPECT_TRUE(transmit.RemoveParser(emoji));
  EXPECT_FALSE(transmit.RemoveParser(emoji));
  auto none = std::make_shared<Counting>(false);
  auto all = std::make_shared<Counting>(true);
  // The refusing parser is put in front on purpose: a later change of order can then only come
  // from the sort.
  transmit.AddParser(none);
  transmit.AddParser(all);
  std::string source;
  for (int i = 0; i < 100; ++i) source += "[1#x]";
  InlineText* text = Shown(source);
  EXPECT_EQ(transmit.Parsers().at(0), none) << "a hundred is not past the threshold";
  EXPECT_EQ(text->OutputText(), "") << "a tag no parser fills disappears";
  // One tag more makes 101, past the threshold. The accepting parser has the higher count and
  // moves to the front.
  text->text = source + "[1#x]";
  Steps(2);
  EXPECT_EQ(transmit.Parsers().at(0), all);
  EXPECT_EQ(all->Hot, 0u) << "the counters start again";
  // HrefParser throws instead of returning false. The temporary filler lives until the end of the
  // full expression, long enough for the call.
  EXPECT_THROW(HrefParser().ParsetContent(*text, *std::make_unique<TextFiller>(), {}, 0), engine::Error);
}

TEST_F(InlineTextTest, WithoutAManagerOrWhenInactiveTheTextShowsAsItIs) {
  // Without a canvas above it the text has nowhere to put a manager, so it does not parse at all
  // and the tag stays visible.
  engine::SceneObject* loose = engine::SceneObject::Create("loose");
  loose->AddComponent<engine::RectTransform>();
  auto* text = loose->AddComponent<InlineText>();
  text->font = font.get();
  text->text = "a[1#smile]";
  Steps(2);
  EXPECT_EQ(text->OutputText(), "a[1#smile]") << "no canvas, no manager";
  EXPECT_EQ(text->ManagerOrNone(), nullptr);

  // A text under a canvas without a manager adds one, which knows no tag.
  InlineText* bare = AddText("bare", Vector2(400, 40));
  bare->text = "a[1#smile]b";
  Steps(2);
  ASSERT_NE(bare->Manager(), nullptr);
  EXPECT_EQ(bare->Manager()->GetSceneObject(), scene->canvas->GetSceneObject());
  // Here a manager exists, so the tag is parsed, found unknown and dropped, unlike in the loose
  // text above.
  EXPECT_EQ(bare->OutputText(), "ab");
}

TEST_F(InlineTextTest, PreferredSizesComeFromTheLaidOutText) {
  InlineText* text = Shown("ab[1#heart]cd");
  // The expected sizes are measured on ab1cd, the text with its placeholder; measuring the source
  // would count the letters of the tag.
  const engine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(400, 40));
  EXPECT_NEAR(text->preferredWidth(), engine::TextGenerator::PreferredWidth("ab1cd", s), 1e-3f);
  EXPECT_NEAR(text->preferredHeight(), engine::TextGenerator::PreferredHeight("ab1cd", s), 1e-3f);
  // The reads above already fixed the width, so the longer text set next does not change it. Code
  // that needs the current width cannot rely on this property after a change.
  const float kept = text->preferredWidth();
  text->text = "a much longer text than before";
  Steps(2);
  EXPECT_EQ(text->preferredWidth(), kept) << "measured once for the widget's life";
}

TEST_F(InlineTextTest, ScriptsReachTheTextsMembers) {
  InlineText* text = Shown("x");
  // The script looks the object up by name, so it needs one that the script knows.
  text->GetSceneObject()->SetName("chat");
  engine::LuaState& lua = *host->lua;
  // Results are left in the globals seen and managed for the checks below. No step runs after the
  // script, so whatever is checked took effect within the script's own calls.
  lua.DoString(R"(
    local t = SceneObject.Find('chat'):GetComponent('Glimmet.InlineText')
    t.text = 'ab[1#smile]cd'
    t:SetVerticesDirty()
    seen = { manager = t.Manager ~= nil, init = t.Manager.HasInit, width = t.preferredWidth,
             height = t.preferredHeight, safe = Glimmet.InlineText.safeMode }
    Glimmet.InlineText.safeMode = false
    local m = t.Manager
    m.AnimationSpeed = 7
    m.RenderType = Glimmet.EmojiRenderType.RenderGroup
    managed = { m.AnimationSpeed, m.RenderType }
    m:ForceRebuild()
    m:ClearAllSprites()
  )");
  EXPECT_EQ(manager->AnimationSpeed(), 7.0f);
  EXPECT_EQ(manager->Render()->Speed(), 7.0f) << "the new renderer takes the speed";
  EXPECT_EQ(manager->Render()->renderType(), EmojiRenderType::RenderGroup);
  // Packs two values into one number: speed 7 times 10 plus 0 for RenderGroup gives 70.
  EXPECT_EQ(zr5::test::Eval<int>(lua, "managed[1] * 10 + managed[2]"), 70);
  EXPECT_TRUE(manager->Render()->GetAllRenders().empty()) << "ClearAllSprites forgot the texts";
  EXPECT_EQ(text->OutputText(), "ab1cd") << "the text property and SetVerticesDirty parse the tags";
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "seen.manager and seen.init and seen.safe"));
  EXPECT_GT(zr5::test::Eval<float>(lua, "seen.width"), 0.0f);
  EXPECT_GT(zr5::test::Eval<float>(lua, "seen.height"), 0.0f);
  EXPECT_FALSE(InlineText::safeMode);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "Glimmet.EmojiRenderType.RenderGroup"), 0);
}

}  // namespace
}  // namespace Glimmet
