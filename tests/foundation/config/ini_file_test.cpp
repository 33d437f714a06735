/*
 * Checks an INI model that parses text, files or built-in resources into ordered sections of
 * ordered keys, and writes them back with ToString. Reads and edits of keys act on one selected
 * section, chosen with goTo or SetSelctor; a parse leaves none selected, so a test must select
 * before it can see or change a key. Number getters and setters work on the stored text, which
 * makes the text form decide what survives. Most tests compare the whole output, since that also
 * shows order and leftovers.
 */
#include "foundation/config/ini_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/temp_package.h"

namespace Quillmore {
namespace {

TEST(IniFileTest, RepeatedHeaderContinuesItsSectionOnWriteBack) {
  for (std::string_view eol : {"\n", "\r\n"}) {
    std::string text;
    for (std::string_view line : {"[a]", "x=1", "[b]", "y=2", "[a]", "z=3"})
      text += std::string(line) + std::string(eol);
    IniFile ini(text, false);
    // Sections stand in the order of their first header, so z joins x ahead of [b], and either
    // line end comes out as a plain line feed.
    EXPECT_EQ(ini.ToString(), "[a]\nx=1\nz=3\n[b]\ny=2\n")
        << "line end " << (eol.size() == 2 ? "CRLF" : "LF");
    ASSERT_TRUE(ini.goTo("a"));
    EXPECT_EQ(ini.GetValue_String("z", "?"), "3");
  }
}

TEST(IniFileTest, DuplicateKeyStopsTheParseKeepingWhatCameBefore) {
  IniFile ini(false);
  // The second y in [b] stops the parse at that line: x, the first y and w stay, while v and the
  // section c are never reached.
  EXPECT_THROW(ini.Read_From_String("[a]\nx=1\n[b]\ny=2\nw=5\ny=3\nv=4\n[c]\nu=6"),
               engine::DuplicateKeyError);
  EXPECT_EQ(ini.ToString(), "[a]\nx=1\n[b]\ny=2\nw=5\n");
  // The failed parse leaves no section selected.
  ini.SetString("late", "1");
  EXPECT_EQ(ini.ToString(), "[a]\nx=1\n[b]\ny=2\nw=5\n");

  // A later parse adds to the model, so a key it repeats is a duplicate too.
  EXPECT_THROW(ini.Read_From_String("[a]\nx=9"), engine::DuplicateKeyError);
  // The selection is needed to read x, which still has its first value because the repeated 9 was
  // refused.
  ini.goTo("a");
  EXPECT_EQ(ini.GetValue_String("x", "?"), "1");
}

TEST(IniFileTest, EmptyValueIsTextButNotANumber) {
  IniFile ini("[s]\nkey=", false);
  ASSERT_TRUE(ini.goTo("s"));
  EXPECT_TRUE(ini.IsContainsName("key"));
  EXPECT_EQ(ini.GetValue_String("key", "default"), "");
  // The default stands in for an absent key only. This key exists with an empty text, so the 5 is
  // not used and the conversion fails.
  EXPECT_THROW(ini.GetValue_Int("key", 5), engine::FormatError);
  EXPECT_THROW(ini.GetValue_Float("key", 5.0f), engine::FormatError);
  EXPECT_EQ(ini.ToString(), "[s]\nkey=\n");
}

TEST(IniFileTest, NumbersParseWithSignAndBlanksOrFailWithFormatError) {
  struct Case {
    const char* text;
    // An empty optional means that the getter must throw. For example, 2147483648 is one above the
    // largest 32-bit integer, so it fails as an int but still reads as a float.
    std::optional<std::int32_t> asInt;
    std::optional<float> asFloat;
  };
  const Case cases[] = {
      {"42", 42, 42.0f},
      {" 42\t", 42, 42.0f},
      {"+7", 7, 7.0f},
      {"-3", -3, -3.0f},
      {"2147483647", 2147483647, 2147483647.0f},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), -2147483648.0f},
      {"2147483648", std::nullopt, 2147483648.0f},
      {"0.7", std::nullopt, 0.7f},
      {"-1.25", std::nullopt, -1.25f},
      {"1e3", std::nullopt, 1000.0f},
      {"abc", std::nullopt, std::nullopt},
      {"4 2", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    IniFile ini(false);
    ini.SetSelctor("s");
    // The text goes in through SetString because a parsed line is trimmed, and " 42\t" would lose
    // its tab before the number getters saw it.
    ini.SetString("v", c.text);
    if (c.asInt) {
      EXPECT_EQ(ini.GetValue_Int("v", 0), *c.asInt) << c.text;
    } else {
      EXPECT_THROW(ini.GetValue_Int("v", 0), engine::FormatError) << c.text;
    }
    if (c.asFloat) {
      EXPECT_EQ(ini.GetValue_Float("v", 0), *c.asFloat) << c.text;
    } else {
      EXPECT_THROW(ini.GetValue_Float("v", 0), engine::FormatError) << c.text;
    }
  }
}

TEST(IniFileTest, DefaultsApplyToMissingKeysAndToNoSelection) {
  IniFile ini("[s]\nk=v", false);
  EXPECT_EQ(ini.GetValue_String("k", "d"), "d");  // nothing selected after a parse
  EXPECT_FALSE(ini.IsContainsName("k"));
  ASSERT_TRUE(ini.goTo("s"));
  EXPECT_EQ(ini.GetValue_String("missing", "d"), "d");
  EXPECT_EQ(ini.GetValue_Int("missing", -17), -17);
  EXPECT_EQ(ini.GetValue_Float("missing", 0.7f), 0.7f);
  EXPECT_EQ(ini.GetValue_Float("missing", 1.0f / 3.0f), 0.3333333f);  // the default goes through its text
}

TEST(IniFileTest, CommentsBlanksStrayLinesAndPairsBeforeAHeaderLeaveNoTrace) {
  IniFile ini("early=1\n# comment\n\n   \nno equals here\n[s]\n#k=v\n a = b \nk==v=\n\t\n", false);
  EXPECT_EQ(ini.ToString(), "[s]\na = b\nk==v=\n");
  ASSERT_TRUE(ini.goTo("s"));
  // Key and value are taken as they stand inside the trimmed line; later "=" belong to the value.
  EXPECT_EQ(ini.GetValue_String("a ", "?"), " b");
  EXPECT_EQ(ini.GetValue_String("k", "?"), "=v=");
  EXPECT_FALSE(ini.IsContainsName("early"));
}

TEST(IniFileTest, HeaderFormsNameTheTrimmedTextBetweenTheBrackets) {
  struct Case {
    const char* header;
    const char* name;
  };
  // The name ends at the first closing bracket, or at the end of the line if there is none, and is
  // then trimmed. So "[a]b]" names "a", and "[]" names a section with an empty name that can still
  // be selected.
  const Case cases[] = {
      {"[ name ] trailing text", "name"},     {"[  open ended", "open ended"}, {"[a]b]", "a"}, {"[]", ""},
      {"[\xE3\x80\x80wide\xC2\xA0]", "wide"},  // ideographic and no-break spaces are white space too
  };
  for (const Case& c : cases) {
    IniFile ini(std::string(c.header) + "\nk=1", false);
    EXPECT_EQ(ini.ToString(), std::string("[") + c.name + "]\nk=1\n") << c.header;
    EXPECT_TRUE(ini.goTo(c.name)) << c.header;
  }
}

TEST(IniFileTest, GoToOfAMissingSectionKeepsTheCurrentOne) {
  IniFile ini("[a]\nk=1\n[b]\nk=2", false);
  ASSERT_TRUE(ini.goTo("a"));
  EXPECT_FALSE(ini.goTo("missing"));
  EXPECT_FALSE(ini.goTo("A"));  // names compare exactly
  EXPECT_EQ(ini.GetValue_String("k", "?"), "1");
  // Editing after the two failed calls proves that "a" is still selected: its k changes and the k
  // of [b] does not.
  ini.SetString("k", "changed");
  EXPECT_EQ(ini.ToString(), "[a]\nk=changed\n[b]\nk=2\n");
}

TEST(IniFileTest, EditsNeedASelectedSection) {
  IniFile ini("[a]\nk=1", false);
  // With nothing selected, setters drop the value silently instead of throwing or creating a
  // section.
  ini.SetString("k", "x");
  ini.SetInt("n", 3);
  EXPECT_EQ(ini.ToString(), "[a]\nk=1\n");

  ini.SetSelctor("new");  // created at the end and selected
  ini.SetInt("n", -3);
  ini.SetString("s", "text");
  ini.SetString("n", "4");  // replaced in place
  EXPECT_EQ(ini.ToString(), "[a]\nk=1\n[new]\nn=4\ns=text\n");

  // Clear also drops the selection; otherwise the next SetString would have a section to write to.
  ini.Clear();
  ini.SetString("k", "x");
  EXPECT_EQ(ini.ToString(), "");
}

TEST(IniFileTest, RemoveSelectorDropsTheSectionAndItsSelection) {
  IniFile ini("[a]\nk=1\n[b]\nk=2\n[c]", false);
  ini.goTo("b");
  ini.RemoveSelector("b");
  // The removed section was the selected one, so nothing is selected now and the default comes
  // back.
  EXPECT_EQ(ini.GetValue_String("k", "none"), "none");
  ini.RemoveSelector("missing");
  EXPECT_EQ(ini.ToString(), "[a]\nk=1\n[c]\n");
  // The remaining sections still resolve, and a removed name can come back at the end.
  ASSERT_TRUE(ini.goTo("a"));
  // Removing a section other than the selected one must leave the selection alone, so k of "a"
  // stays readable.
  ini.RemoveSelector("c");
  EXPECT_EQ(ini.GetValue_String("k", "?"), "1");
  ini.SetSelctor("b");
  EXPECT_EQ(ini.ToString(), "[a]\nk=1\n[b]\n");
}

TEST(IniFileTest, RemoveKeyDropsOneKeyOfTheSelectedSectionKeepingTheOrder) {
  IniFile ini("[a]\nx=1\n[b]\nx=2\ny=3\nz=4", false);
  ini.RemoveKey("x");  // no selection: nothing
  ASSERT_TRUE(ini.goTo("b"));
  ini.RemoveKey("x");
  ini.RemoveKey("missing");
  EXPECT_EQ(ini.ToString(), "[a]\nx=1\n[b]\ny=3\nz=4\n");
  // The keys after the removed one still resolve and edit in place; the removed one comes back last.
  EXPECT_EQ(ini.GetValue_String("z", "?"), "4");
  // Removing x moved y and z one place forward, so the lookup of z has to follow the shift, or
  // this edit would hit the wrong entry.
  ini.SetString("z", "5");
  ini.SetString("x", "6");
  EXPECT_FALSE(ini.IsContainsName("missing"));
  EXPECT_EQ(ini.ToString(), "[a]\nx=1\n[b]\ny=3\nz=5\nx=6\n");
  // A parse that repeats the removed key is no duplicate any more.
  ini.RemoveKey("y");
  // With y removed, the parse may add it again; it goes in as a new key after z and x instead of
  // returning to its old place.
  EXPECT_NO_THROW(ini.Read_From_String("[b]\ny=7"));
  EXPECT_EQ(ini.ToString(), "[a]\nx=1\n[b]\nz=5\nx=6\ny=7\n");
}

TEST(IniFileTest, FloatsAreStoredAsShortDecimalTextAndReadBack) {
  struct Case {
    float value;
    const char* text;
  };
  // The text keeps at most seven significant digits: 12345678 is rounded to 1.234568E+07, while
  // 1234567 fits and stays plain. Small values change to an exponent between 0.0001 and 1E-05.
  const Case cases[] = {
      {0.7f, "0.7"},
      {1.0f, "1"},
      {-2.5f, "-2.5"},
      {1.0f / 3.0f, "0.3333333"},
      {0.0001f, "0.0001"},
      {1e-5f, "1E-05"},
      {12345678.0f, "1.234568E+07"},
      {1234567.0f, "1234567"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    IniFile ini(false);
    ini.SetSelctor("s");
    ini.SetFloat("f", c.value);
    EXPECT_EQ(ini.GetValue_String("f", "?"), c.text);
    // Compared with the parsed text and not with the value put in, because rounding can lose
    // digits: 12345678 reads back as 12345680.
    EXPECT_EQ(ini.GetValue_Float("f", 0), std::strtof(c.text, nullptr)) << c.text;
  }
  IniFile ini(false);
  ini.SetSelctor("s");
  // NaN is tested apart from the table because it never equals itself, so an equality check would
  // fail.
  ini.SetFloat("nan", std::nanf(""));
  EXPECT_EQ(ini.GetValue_String("nan", "?"), "NaN");
  EXPECT_TRUE(std::isnan(ini.GetValue_Float("nan", 0)));
}

TEST(IniFileTest, ReadsFilesInTheEncodingOfTheirByteOrderMark) {
  zr5::test::TempFolder folder;
  const std::string expected = "[s]\nname=caf\xC3\xA9\n";
  std::string utf16le = "\xFF\xFE";
  // Writes each UTF-16 unit low byte first, to match the FF FE mark: U+00E9 becomes E9 00. The
  // reader must turn that into the two UTF-8 bytes C3 A9.
  for (char16_t c : std::u16string_view(u"[s]\nname=caf\u00E9")) {
    utf16le += static_cast<char>(c & 0xFF);
    utf16le += static_cast<char>(c >> 8);
  }
  const struct {
    const char* file;
    std::string bytes;
  } files[] = {
      {"plain.txt", "[s]\nname=caf\xC3\xA9"},
      {"utf8bom.txt", "\xEF\xBB\xBF[s]\nname=caf\xC3\xA9"},
      {"utf16le.txt", utf16le},
  };
  for (const auto& f : files) {
    IniFile ini(false);
    ini.Read_From_File(folder.Write(f.file, f.bytes).string());
    EXPECT_EQ(ini.ToString(), expected) << f.file;
  }
  IniFile ini(false);
  EXPECT_THROW(ini.Read_From_File((folder.Path() / "missing.txt").string()), engine::FileNotFoundError);
}

TEST(IniFileTest, ReadsBuiltInResourcesAndReportsAMissingOne) {
  zr5::test::TempPackage package;
  package.WriteResource("defaults.txt", "[net]\nport=8080\n");
  IniFile ini(false);
  // The resource is asked for by its name without the extension it was written with.
  ini.Read_From_Resource("defaults");
  ASSERT_TRUE(ini.goTo("net"));
  EXPECT_EQ(ini.GetValue_Int("port", 0), 8080);
  EXPECT_THROW(ini.Read_From_Resource("absent"), engine::FileNotFoundError);
}

TEST(IniFileTest, MovingTakesTheSelectionAlong) {
  IniFile source("[a]\nk=1", false);
  source.goTo("a");
  IniFile target = std::move(source);
  // No goTo is needed on the target, since the selection of "a" came along with the move.
  target.SetString("k", "2");
  EXPECT_EQ(target.ToString(), "[a]\nk=2\n");
  // The emptied source has nothing selected and touches nothing.
  source.SetString("k", "3");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.ToString(), "");
  EXPECT_EQ(target.ToString(), "[a]\nk=2\n");
}

TEST(IniFileTest, DebugLogsEachParseInput) {
  // Must exist before the two IniFile objects, because they parse, and possibly log, inside their
  // constructors.
  engine::LogCapture log;
  IniFile quiet("[a]\nk=1", false);
  EXPECT_EQ(log.Entries().size(), 0u);
  IniFile loud("[a]\nk=1", true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "IniFile Read String: [a]\nk=1"));
}

}  // namespace
}  // namespace Quillmore
