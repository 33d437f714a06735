#include "engine/ui/text_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/address_space.h"
#include "support/fonts.h"

namespace engine {
namespace {

// Keeps just the text of each line, so that a whole wrapping can be compared with a list of
// strings in one expectation.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
  std::vector<std::string> texts;
  for (const TextLine& l : lines) texts.push_back(l.text);
  return texts;
}

class TextGeneratorTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  static TextGenerationSettings Settings(const Font* font, int size = 20, float wrap = 0) {
    TextGenerationSettings s;
    // The settings hold a bare pointer, so the font has to outlive them; the fixture's shared
    // pointer sees to that for its own font.
    s.font = font;
    s.fontSize = size;
    s.wrapWidth = wrap;
    return s;
  }
  std::shared_ptr<Font> font = zr5::test::TestFont();
};

TEST_F(TextGeneratorTest, WithoutAFontTheFixedTableMeasures) {
  const TextGenerationSettings s = Settings(nullptr);
  struct Case {
    const char* text;
    float width;
  };
  // The table's advances in ems: 0.54 for a, b and x, 0.28 for a space or i, 0.6 for an angle
  // bracket and 1.0 for a CJK character. "a<x>" is therefore 2.28 x 20 = 45.6 wide, while the
  // known tags in the second case add nothing.
  const Case cases[] = {
      {"ab", 2 * 0.54f * 20},
      {"<b>a</b><color=#ff0000>b</color><material=1></material><i></i>", 2 * 0.54f * 20},
      {"<size=40>a</size>b", 0.54f * 40 + 0.54f * 20},
      {"a<x>", (0.54f + 0.6f + 0.54f + 0.6f) * 20},  // an unknown tag is text
      {"\xe4\xbd\xa0 i", (1.0f + 0.28f + 0.28f) * 20},
  };
  for (const Case& c : cases) EXPECT_NEAR(TextGenerator::PreferredWidth(c.text, s), c.width, 1e-3f) << c.text;
  EXPECT_NEAR(TextGenerator::PreferredHeight("ab", s), 1.16f * 20, 1e-4f);
  EXPECT_NEAR(TextGenerator::PreferredHeight("<size=40>a</size>b", s), 1.16f * 40, 1e-4f)
      << "a line is as tall as its largest glyphs";
  TextGenerationSettings plain = s;
  plain.richText = false;
  // With rich text off all eight characters of "<b>a</b>" are measured, so the result is well over
  // three times the width of "a".
  EXPECT_GT(TextGenerator::PreferredWidth("<b>a</b>", plain), TextGenerator::PreferredWidth("a", plain) * 3);
  EXPECT_EQ(TextGenerator::StripTags("<size=30>x</size><b>y</b>"), "xy");
}

TEST_F(TextGeneratorTest, TheFontsOwnAdvancesAndLineHeightAreUsed) {
  const TextGenerationSettings s = Settings(font.get());
  const float a = TextGenerator::PreferredWidth("a", s);
  // The bounds are loose so that the test asks for a plausible advance and not for one exact
  // figure of the font.
  EXPECT_GT(a, 0.5f * 20);
  EXPECT_LT(a, 0.7f * 20);
  EXPECT_NE(a, 0.54f * 20) << "not the fallback table";
  EXPECT_NEAR(TextGenerator::PreferredWidth("aaaa", s), 4 * a, 1e-3f);
  EXPECT_LT(TextGenerator::PreferredWidth("iiii", s), TextGenerator::PreferredWidth("WWWW", s) / 2);
  EXPECT_NEAR(TextGenerator::PreferredWidth("<b>a</b>a", s), 2 * a, 1e-3f) << "tags cost no width";

  const float line = TextGenerator::PreferredHeight("a", s);
  EXPECT_GT(line, 20.0f);
  EXPECT_LT(line, 26.0f);
  EXPECT_NEAR(TextGenerator::PreferredHeight("a\nb\nc", s), 3 * line, 1e-3f);
  TextGenerationSettings spaced = s;
  spaced.lineSpacing = 2.0f;
  // The spacing stretches the step from one line to the next but not the last line: 2 + 2 + 1 = 5
  // line heights.
  EXPECT_NEAR(TextGenerator::PreferredHeight("a\nb\nc", spaced), 5 * line, 1e-3f);
  EXPECT_NEAR(TextGenerator::PreferredHeight("", s), line, 1e-3f) << "an empty text is one empty line";
}

TEST_F(TextGeneratorTest, LinesWrapAfterSpacesAroundWideCharactersAndInsideLongWords) {
  const TextGenerationSettings s = Settings(font.get());
  // Wrap widths are measured with the same font, so the cases do not depend on its actual
  // advances. The extra unit keeps rounding from breaking a line that should just fit.
  const float oneTwo = TextGenerator::PreferredWidth("one two", s);
  struct Case {
    const char* text;
    float wrap;
    std::vector<std::string> lines;
  };
  // Spaces at a break are dropped, be it one or three, and a newline breaks without regard to the
  // width. A word too long for a line is cut where the line is full, and wide characters may part
  // without a space between them. Tags do not show up in the text of a line.
  const Case cases[] = {
      {"one two three", oneTwo + 1, {"one two", "three"}},
      {"one two   three", oneTwo + 1, {"one two", "three"}},
      {"one two\nthree", oneTwo + 1, {"one two", "three"}},
      {"abcdefgh", TextGenerator::PreferredWidth("abc", s) + 1, {"abc", "def", "gh"}},
      {"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c",
       TextGenerator::PreferredWidth("\xe4\xbd\xa0\xe5\xa5\xbd", s) + 1,
       {"\xe4\xbd\xa0\xe5\xa5\xbd", "\xe4\xb8\x96\xe7\x95\x8c"}},
      {"<b>one two</b> three", oneTwo + 1, {"one two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<TextLine> lines = TextGenerator::Lines(c.text, Settings(font.get(), 20, c.wrap));
    EXPECT_EQ(LineTexts(lines), c.lines);
    for (const TextLine& l : lines) EXPECT_LE(l.width, c.wrap);
  }
  EXPECT_NEAR(TextGenerator::Lines("one two three", Settings(font.get(), 20, oneTwo + 1))[0].width, oneTwo,
              1e-3f)
      << "the space it broke at is not part of the line";
}

TEST_F(TextGeneratorTest, BrokenUtf8AndAnUnreadableFontDoNotStopMeasuring) {
  const TextGenerationSettings s = Settings(font.get());
  // The byte 0xFF never occurs in UTF-8, and the last two bytes begin a three-byte character that
  // is cut short. Just a positive width is asked for, since the test does not fix how such bytes
  // are measured.
  EXPECT_GT(TextGenerator::PreferredWidth("a\xff\xe4\xbd", s), 0.0f);
  const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5, 6, 7, 8};
  Font broken(junk);
  // The capture starts after the font is built and still sees the warning, so the bytes are judged
  // when the font is first measured and not in its constructor.
  LogCapture log;
  EXPECT_NEAR(TextGenerator::PreferredWidth("ab", Settings(&broken)), 2 * 0.54f * 20, 1e-3f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be read"));
}

// A table of a font file: where its record is in the directory, and where its data is.
struct FontTable {
  // Both members are byte positions from the start of the file.
  std::size_t record;
  std::size_t offset;
};

// Puts together size bytes with the most significant first: 0x2C, 0x00 gives 0x2C00 = 11,264. The
// size may be 4 at most, or the first bytes are shifted out, and the caller has to keep at + size
// within the vector.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | b[at + i];
  return v;
}

// Fills the bytes from the last to the first, taking the low byte of v each time, so BigEndian
// reads the same value back. Bits of v that do not fit in size bytes are dropped.
void PutBigEndian(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int size) {
  for (int i = size - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v);
}

// Walks the font's directory: the number of tables is at byte 4, and 16-byte records follow the
// 12-byte header, each with its tag first, the table's offset at byte 8 and its length at byte 12.
// A missing tag throws, so an edit cannot land on unrelated bytes.
FontTable Table(const std::vector<std::uint8_t>& font, std::string_view tag) {
  const std::uint32_t count = BigEndian(font, 4, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::string_view(reinterpret_cast<const char*>(font.data() + record), 4) == tag)
      return {record, BigEndian(font, record + 8, 4)};
  }
  throw std::runtime_error("no such table");
}

// Changes the real font, or replaces it by a few bytes, and measures the same text with each
// result. Either the font is refused with a warning and the fixed table measures, or it is used;
// in both cases the sizes must be finite and not negative.
TEST_F(TextGeneratorTest, HostileFontsAreRefusedOrReadWithinTheirBytesNeverTrusted) {
  const std::vector<std::uint8_t> real = zr5::test::TestFontBytes();
  // Works on a copy, so each case starts from the unchanged font and carries its own edit alone.
  auto edited = [&](auto edit) {
    std::vector<std::uint8_t> b = real;
    edit(b);
    return b;
  };
  // Taken from the unchanged font, so the loops below stay within its real directory.
  const std::uint32_t tables = BigEndian(real, 4, 2);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool refused;  // or read within its bytes: either way measuring goes on
  };
  // The edits write to fixed places of the format: byte 8 of a directory record is the table's
  // offset and byte 12 its length, byte 34 of hhea is the number of advances, and byte 18 of head
  // the units per em.
  const Case cases[] = {
      // Six bytes that claim 11,264 tables: stb_truetype read the directory past the end.
      {"six bytes", {0x00, 0x01, 0x00, 0x00, 0x2C, 0x00}, true},
      {"the sample's stand-in",
       {'O', 'T', 'T', 'O', 0, 1, 0, 0, ' ', 'a', ' ', 's', 't', 'a', 'n', 'd'},
       true},
      {"every table past the end", edited([&](auto& b) {
         for (std::uint32_t i = 0; i < tables; ++i) PutBigEndian(b, 12 + 16 * i + 8, 0xFFFFFF00u, 4);
       }),
       true},
      {"every table 2 GiB long", edited([&](auto& b) {
         for (std::uint32_t i = 0; i < tables; ++i) PutBigEndian(b, 12 + 16 * i + 12, 0x7FFFFFFFu, 4);
       }),
       true},
      {"65,535 tables", edited([&](auto& b) { PutBigEndian(b, 4, 0xFFFF, 2); }), false},
      {"cut after the directory", std::vector<std::uint8_t>(real.begin(), real.begin() + 12 + 16 * tables),
       true},
      {"65,535 advances in hhea",
       edited([&](auto& b) { PutBigEndian(b, Table(b, "hhea").offset + 34, 0xFFFF, 2); }), false},
      {"cmap subtables far out", edited([&](auto& b) {
         // The cmap table has its number of subtables at byte 2 and 8-byte records from byte 4,
         // with the subtable's offset in the second half of each. The loop changes these offsets
         // and not the count it reads on each pass.
         const std::size_t cmap = Table(b, "cmap").offset;
         for (std::uint32_t i = 0; i < BigEndian(b, cmap + 2, 2); ++i)
           PutBigEndian(b, cmap + 4 + 8 * i + 4, 0xFFFFFFF0u, 4);
       }),
       false},
      {"no units per em", edited([&](auto& b) { PutBigEndian(b, Table(b, "head").offset + 18, 0, 2); }),
       true},
  };
  const std::string text = "ab\xe4\xbd\xa0\xf4\x8f\xbf\xbf";  // a, b, a CJK character, U+10FFFF
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Font hostile(c.bytes);
    // A new capture for each case, so a warning from one font cannot count for the next.
    LogCapture log;
    const float width = TextGenerator::PreferredWidth(text, Settings(&hostile));
    const float height = TextGenerator::PreferredHeight(text, Settings(&hostile));
    // Infinity and NaN have to be ruled out by name: an infinite width would pass a plain check
    // for zero or more.
    EXPECT_TRUE(std::isfinite(width) && width >= 0.0f) << width;
    EXPECT_TRUE(std::isfinite(height) && height >= 0.0f) << height;
    EXPECT_EQ(log.Contains(LogLevel::Warning, "cannot be read"), c.refused);
    if (c.refused) {
      // Two letters at 0.54 and two characters at a full em make 3.08 x 20 = 61.6, so U+10FFFF
      // counts as a wide character here.
      EXPECT_NEAR(width, (2 * 0.54f + 2 * 1.0f) * 20, 1e-3f) << "the fixed table";
    }
  }
}

TEST_F(TextGeneratorTest, AFontsMetricsGoWithTheFont) {
  // Two hundred fonts of 750 KB, each measured once and dropped, as bundles come and go: their metrics,
  // which copy the font's bytes, would hold 150 MB were they kept for the run.
  const std::vector<std::uint8_t> bytes = zr5::test::TestFontBytes();
  // Measured before the loop with the fixture's own font, which was made from the same sample.
  const float expected = TextGenerator::PreferredWidth("abc", Settings(font.get()));
  // 64 << 20 bytes are 64 MiB, less than half of those 150 MB, so metrics that outlived their
  // fonts would not fit.
  zr5::test::WithAddressSpace(std::uint64_t{64} << 20, [&] {
    for (int i = 0; i < 200; ++i) {
      auto face = std::make_shared<Font>(std::span<const std::uint8_t>(bytes));
      // A failed ASSERT returns from the lambda, so the first wrong width ends the loop.
      ASSERT_FLOAT_EQ(TextGenerator::PreferredWidth("abc", Settings(face.get())), expected) << i;
    }
  });
}

TEST_F(TextGeneratorTest, ATextElementWrapsAtItsRectangleUnlessItOverflows) {
  SceneObject* o = SceneObject::Create("label");
  auto* rect = o->AddComponent<RectTransform>();
  auto* text = o->AddComponent<Text>();
  text->font = font.get();
  text->fontSize = 20;
  text->text = "one two three";
  const TextGenerationSettings s = Settings(font.get());
  // One unit wider than "one two", which sends "three" to a second line. The height of 30 does not
  // limit the preferred height, which comes to two lines of more than 20 each.
  rect->sizeDelta = Vector2(TextGenerator::PreferredWidth("one two", s) + 1, 30);
  const float line = TextGenerator::PreferredHeight("x", s);
  EXPECT_NEAR(text->preferredHeight(), 2 * line, 1e-3f);
  EXPECT_NEAR(text->preferredWidth(), TextGenerator::PreferredWidth("one two three", s), 1e-3f)
      << "the preferred width is unwrapped";
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  // With overflow the rectangle's width no longer matters and the text stays on one line.
  EXPECT_NEAR(text->preferredHeight(), line, 1e-3f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class TextVerticesTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // The fallback table at size 10 in a 200 x 100 rectangle with its pivot at the top left, so x counts from
  // the left edge and y down from the top.
  static TextGenerationSettings Placed(float wrap = 0) {
    TextGenerationSettings s;
    s.fontSize = 10;
    s.wrapWidth = wrap;
    s.generationExtents = Vector2(200, 100);
    s.pivot = Vector2(0, 1);
    return s;
  }
  // Each character owns four vertices in a row, starting at 4 * c. The first corner gives left and
  // top, the second the right side and the fourth the bottom.
  static float Left(const TextGenerator& g, int c) { return g.verts()[4 * c].position.x; }
  static float Right(const TextGenerator& g, int c) { return g.verts()[4 * c + 1].position.x; }
  static float Top(const TextGenerator& g, int c) { return g.verts()[4 * c].position.y; }
  static float Bottom(const TextGenerator& g, int c) { return g.verts()[4 * c + 3].position.y; }
};

TEST_F(TextVerticesTest, EveryCharacterHasAQuadTagsIncludedAndFourMoreAtTheEnd) {
  TextGenerator g;
  g.Populate("a<b>b</b>", Placed());
  // The nine characters of "a<b>b</b>" include the seven of the two tags. Quads 1 to 3 belong to
  // the opening tag, 4 to the visible b, 5 to 8 to the closing tag, and 9 is the extra one at the
  // end.
  ASSERT_EQ(g.vertexCount(), 4 * (9 + 1));
  EXPECT_EQ(g.characterCount(), 10);
  EXPECT_NEAR(Left(g, 0), 0.0f, 1e-4f);
  EXPECT_NEAR(Right(g, 0), 5.4f, 1e-4f);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_NEAR(Left(g, c), 5.4f, 1e-4f) << "a tag has no width and stands where the next character does";
    EXPECT_NEAR(Right(g, c), 5.4f, 1e-4f);
  }
  EXPECT_NEAR(Left(g, 4), 5.4f, 1e-4f);
  EXPECT_NEAR(Right(g, 4), 10.8f, 1e-4f);
  EXPECT_NEAR(Left(g, 9), 10.8f, 1e-4f) << "the end quad follows the last character";
  EXPECT_NEAR(Right(g, 9), 10.8f, 1e-4f);
  // The glyph box is the size tall, centred in a line of 1.16 x size.
  EXPECT_NEAR(Top(g, 0), -0.8f, 1e-4f);
  EXPECT_NEAR(Bottom(g, 0), -10.8f, 1e-4f);
  // Quads go top left, top right, bottom right, bottom left.
  const auto& v = g.verts();
  EXPECT_EQ(v[1].position.y, v[0].position.y);
  EXPECT_EQ(v[2].position.x, v[1].position.x);
  EXPECT_EQ(v[3].position.x, v[0].position.x);
}

TEST_F(TextVerticesTest, LinesStartWhereTheyBreakAndStackDownwards) {
  TextGenerator g;
  // "ab cd" wraps after the space at a width that holds "ab " but not "ab c".
  g.Populate("ab cd\nx", Placed(14));
  // "ab " is 5.4 + 5.4 + 2.8 = 13.6 wide and fits in 14; with the c it would be 19.0.
  ASSERT_EQ(g.lineCount(), 3);
  // Starts are indices into the whole text and count the space and the newline, hence 0, 3 for the
  // c and 6 for the x.
  EXPECT_EQ(g.lines()[0].startCharIdx, 0);
  EXPECT_EQ(g.lines()[1].startCharIdx, 3);
  EXPECT_EQ(g.lines()[2].startCharIdx, 6);
  EXPECT_NEAR(g.lines()[0].width, 10.8f, 1e-4f) << "the space it broke at is not measured";
  EXPECT_NEAR(g.lines()[1].topY, -11.6f, 1e-4f);
  EXPECT_NEAR(Left(g, 3), 0.0f, 1e-4f) << "c starts the second line";
  EXPECT_NEAR(Top(g, 3), -11.6f - 0.8f, 1e-4f);
  EXPECT_NEAR(Left(g, 6), 0.0f, 1e-4f);
  EXPECT_NEAR(Top(g, 6), -2 * 11.6f - 0.8f, 1e-4f);
}

TEST_F(TextVerticesTest, AlignmentAndPivotPlaceTheBlock) {
  struct Case {
    TextAlignment anchor;
    Vector2 pivot;
    float left, top;
  };
  const float w = 10.8f, h = 11.6f;  // "ab" at size 10
  // The anchor shares out the room left over in the 200 x 100 rectangle: centred, "ab" starts at
  // (200 - 10.8) / 2 = 94.6 and its glyphs at -44.2 - 0.8 = -45. The pivot moves the origin
  // instead, so with a centred pivot the upper left corner is at (-100, 50).
  const Case cases[] = {
      {TextAlignment::UpperLeft, {0, 1}, 0, -0.8f},
      {TextAlignment::UpperRight, {0, 1}, 200 - w, -0.8f},
      {TextAlignment::MiddleCenter, {0, 1}, (200 - w) / 2, -(100 - h) / 2 - 0.8f},
      {TextAlignment::LowerLeft, {0, 1}, 0, -(100 - h) - 0.8f},
      {TextAlignment::UpperLeft, {0.5f, 0.5f}, -100, 50 - 0.8f},
  };
  for (const Case& c : cases) {
    TextGenerationSettings s = Placed();
    s.textAnchor = c.anchor;
    s.pivot = c.pivot;
    TextGenerator g;
    g.Populate("ab", s);
    EXPECT_NEAR(Left(g, 0), c.left, 1e-3f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(Top(g, 0), c.top, 1e-3f) << static_cast<int>(c.anchor);
  }
}

TEST_F(TextVerticesTest, SizeTagsAreClampedAndLongOrUnclosedTagsAreText) {
  const TextGenerationSettings s = Placed();
  EXPECT_NEAR(TextGenerator::PreferredWidth("<size=99999>a</size>", s), 0.54f * TextGenerator::kMaxTagSize,
              1e-2f);
  // The tag is 208 characters long. Read as a tag it would measure 0, so a width above 100 shows
  // that it was taken as text.
  const std::string longColor = "<color=" + std::string(200, 'f') + ">";
  EXPECT_GT(TextGenerator::PreferredWidth(longColor, s), 100.0f) << "a tag beyond the look-ahead is text";
  // A thousand unclosed "<" measure as text, in linear time.
  EXPECT_NEAR(TextGenerator::PreferredWidth(std::string(1000, '<'), s), 1000 * 0.6f * 10, 1e-1f);
  // These are U+200B and U+FEFF.
  EXPECT_EQ(TextGenerator::PreferredWidth("\xe2\x80\x8b\xef\xbb\xbf", s), 0.0f) << "zero-width characters";
}

TEST_F(TextVerticesTest, AMeasureBuiltPieceByPieceAgreesWithTheWholeText) {
  // Pieces as the chat layout appends them: single characters, spacer runs, tags whole.
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           " ",
                                           "<color=#00000000>-</color>",
                                           "c",
                                           "d",
                                           "e",
                                           "\n",
                                           "<size=30>",
                                           "W",
                                           "</size>",
                                           ".",
                                           ".",
                                           ".",
                                           "\xe4\xbd\xa0",
                                           " ",
                                           "f",
                                           "g",
                                           "h",
                                           "i",
                                           "j",
                                           "k"};
  const std::shared_ptr<Font> real = zr5::test::TestFont();
  // Runs once with the fixed table and once with a real font. Both casts are needed because a
  // braced list in a range loop must have elements of one type.
  for (const Font* f : {static_cast<const Font*>(nullptr), static_cast<const Font*>(real.get())}) {
    TextGenerationSettings s;
    s.font = f;
    s.fontSize = 14;
    s.lineSpacing = 1.1f;
    s.wrapWidth = 40;
    TextMeasure measure(s);
    std::string whole;
    for (const std::string& piece : pieces) {
      measure.Append(piece);
      whole += piece;
      // Compared exactly and after every piece, so also while the size tag is still open and just
      // after the newline. Appending has to add up the same numbers in the same order as measuring
      // the whole text.
      EXPECT_EQ(measure.PreferredWidth(), TextGenerator::PreferredWidth(whole, s)) << whole;
      EXPECT_EQ(measure.PreferredHeight(), TextGenerator::PreferredHeight(whole, s)) << whole;
    }
    // A copy is a full checkpoint: text appended to the original must leave it unchanged, and
    // assigning it back undoes the append.
    TextMeasure checkpoint = measure;
    measure.Append("more text that wraps");
    measure = checkpoint;
    EXPECT_EQ(measure.PreferredHeight(), TextGenerator::PreferredHeight(whole, s))
        << "back to the checkpoint";
    // Clearing goes back to the empty text, one line tall, and keeps the font and the other
    // settings.
    measure.Clear();
    EXPECT_EQ(measure.PreferredHeight(), TextGenerator::PreferredHeight("", s));
  }
}

}  // namespace
}  // namespace engine
