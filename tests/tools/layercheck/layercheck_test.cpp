/*
 * Runs the layer checker on small source trees written to a temporary folder and compares its
 * findings with the expected text. The fixture keeps the tree on disk and its description as a
 * string; a test changes either one and calls Run, which parses the description afresh and checks
 * the files as they are then. Tests at the end of the chain of changes still see earlier ones, so
 * the order of steps inside a test matters. Ranks and description errors are tested without a
 * tree, through ReadDescription alone.
 */
#include "tools/layercheck/layercheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr5::layers {
namespace {

namespace fs = std::filesystem;

// A small tree of three layers: low/ (0), mid/ (1, links low) and top/ (2, links mid), each with a header
// and a source, and a tool outside the layers that links mid.
class LayerCheckTest : public ::testing::Test {
 protected:
  // Writes the tree and then the description that matches it. The base tree has to be free of
  // findings, since several tests expect an empty list or an exact number after adding their own
  // files.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zr5-layers-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable string, which
    // afterwards holds the real path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    Write("low/low.h", "#pragma once\n#include <vector>\n");
    Write("low/low.cpp", "#include \"low/low.h\"\n#include \"low/detail/bits.h\"\n");
    Write("low/detail/bits.h", "#pragma once\n");
    Write("mid/mid.h", "#pragma once\n#include \"low/low.h\"\n");
    Write("mid/mid.cpp", "#include \"mid/mid.h\"\n#include \"generated/version.h\"\n");
    Write("top/top.h", "#pragma once\n#include \"mid/mid.h\"\n");
    Write("top/top.cpp", "#include \"top/top.h\"\n#include \"low/low.h\"\n");
    Write("tool/main.cpp", "#include \"mid/mid.h\"\n");
    // One record per line: a library with its layer, its folder, its sources and its links. The
    // dash stands where an executable has no layer, and the alias lets zr5_mid link zr5_low under
    // the name zr5::low. fmt::fmt is declared nowhere and must not disturb the check.
    description = "root " + root.string() +
                  "\n"
                  "library zr5_low 0\nfolder zr5_low low\nsource zr5_low low/low.cpp\n"
                  "library zr5_mid 1\nfolder zr5_mid mid\nsource zr5_mid mid/mid.cpp\n"
                  "dep zr5_mid zr5::low fmt::fmt\n"
                  "alias zr5::low zr5_low\n"
                  "library zr5_top 2\nfolder zr5_top top\nsource zr5_top top/top.cpp\ndep zr5_top zr5_mid\n"
                  "executable zr5-tool -\nsource zr5-tool tool/main.cpp\nfolder zr5-tool tool\n"
                  "dep zr5-tool zr5_mid\n";
  }
  void TearDown() override { fs::remove_all(root); }

  // Creates missing folders and replaces a file that exists. The temporary stream closes at the
  // end of the statement, so a Run that follows reads the full content.
  void Write(const std::string& relative, const std::string& content) {
    const fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }
  // Nothing is carried over from an earlier run, so a test can alter files or description and run
  // again.
  Report Run(const Options& options = {}) {
    std::istringstream in(description);
    return Check(ReadDescription(in), options);
  }

  fs::path root;
  std::string description;
};

TEST_F(LayerCheckTest, ATreeThatKeepsItsLayersHasNoFindings) {
  const Report report = Run({.privateDetail = true});
  EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(report.findings);
  // Two files in low/, one in low/detail/, two each in mid/ and top/, and the tool's main.cpp.
  // Headers count although no source record names them.
  EXPECT_EQ(report.files, 8u);
  // Through its links top/ reaches low/; the missing generated header is not the check's business.
  EXPECT_EQ(report.includes, 8u);
}

// Each planted fault is found on its own, named by the file, the line and the header.
TEST_F(LayerCheckTest, EachPlantedFaultIsAFinding) {
  // One fault: the content to put into a file, records to add to the description, and the finding
  // that must come out.
  struct Case {
    const char* what;
    std::string file;
    std::string content;
    std::string extraDescription;
    std::string finding;
  };
  // The first case also shows that blanks around the # do not hide an include. The unused link is
  // reported as zr5_low although the record says zr5::low, so aliases are resolved before the
  // finding is worded.
  const std::vector<Case> cases = {
      {"a lower layer includes a higher one", "low/low.cpp",
       "#include \"low/low.h\"\n  #  include \"mid/mid.h\"\n", "",
       "wrong way: low/low.cpp:2 includes mid/mid.h of zr5_mid (layer 1) from zr5_low (layer 0)"},
      {"a library includes a higher one it does not link", "mid/extra.cpp", "#include \"top/top.h\"\n", "",
       "wrong way: mid/extra.cpp:1 includes top/top.h of zr5_top (layer 2) from zr5_mid (layer 1)"},
      {"a tool reaches past its links", "tool/main.cpp", "#include \"top/top.h\"\n", "",
       "undeclared: tool/main.cpp:1 includes top/top.h of zr5_top, which zr5-tool does not link"},
      {"a header of no library", "mid/mid.cpp", "#include \"mid/mid.h\"\n#include \"loose/x.h\"\n", "",
       "undeclared: mid/mid.cpp:2 includes loose/x.h, which belongs to no library"},
      {"a link to a higher layer", "low/low.cpp", "#include \"low/low.h\"\n", "dep zr5_low zr5_top\n",
       "upward link: zr5_low (layer 0) links zr5_top (layer 2)"},
      {"a link nothing includes", "top/top.cpp", "#include \"top/top.h\"\n", "dep zr5_top zr5::low\n",
       "unused link: zr5_top links zr5_low but includes none of its headers"},
  };
  // The header has to exist for its case: an include of a missing file, like generated/version.h,
  // gives no finding.
  Write("loose/x.h", "#pragma once\n");
  const std::string base = description;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the old content so that each case starts from the same tree. For mid/extra.cpp, which
    // does not exist yet, this reads nothing.
    std::ifstream in(root / c.file);
    std::stringstream before;
    before << in.rdbuf();
    Write(c.file, c.content);
    description = base + c.extraDescription;
    const Report report = Run();
    // Looks for the one finding rather than an exact list, because a planted fault may bring
    // others along: the upward link from zr5_low, for example, is also a link nothing includes.
    EXPECT_NE(std::find(report.findings.begin(), report.findings.end(), c.finding), report.findings.end())
        << ::testing::PrintToString(report.findings);
    Write(c.file, before.str());
    // Restoring a file that was not there leaves an empty one, which is removed to get the
    // original tree back.
    if (c.file == "mid/extra.cpp") fs::remove(root / c.file);
  }
  description = base;
  // Shows that the cases cleaned up after themselves, so no finding above came from a leftover of
  // another case.
  EXPECT_TRUE(Run().findings.empty());
}

TEST_F(LayerCheckTest, LinkCyclesAreFindingsAndLibrariesOfOneLayerMayUseEachOther) {
  // Both libraries are in layer 1 and link each other. A target may have several dep records, as
  // zr5_mid does here.
  description +=
      "library zr5_side 1\nfolder zr5_side side\nsource zr5_side side/side.cpp\ndep zr5_side zr5_mid\n"
      "dep zr5_mid zr5_side\n";
  Write("side/side.cpp", "#include \"mid/mid.h\"\n");
  Write("mid/more.cpp", "#include \"side/side.h\"\n");
  Write("side/side.h", "#pragma once\n");
  const Report report = Run();
  EXPECT_NE(
      std::find(report.findings.begin(), report.findings.end(), "link cycle: zr5_mid -> zr5_side -> zr5_mid"),
      report.findings.end())
      << ::testing::PrintToString(report.findings);
  // rfind from position 0 tests for a prefix. Each library includes a header of the other, and
  // neither direction may count as the wrong way.
  for (const std::string& finding : report.findings)
    EXPECT_EQ(finding.rfind("wrong way", 0), std::string::npos);
}

// A layer declared as an ordered chain: its libraries use those below them in the chain, never those above,
// and a library of the layer without a place of its own stands below all of them.
TEST_F(LayerCheckTest, TheLibrariesOfAChainedLayerUseOnlyThoseBelowThem) {
  description +=
      "library zr5_first 3.1\nfolder zr5_first first\nsource zr5_first first/first.cpp\ndep zr5_first "
      "zr5_top\n"
      "library zr5_second 3.2\nfolder zr5_second second\nsource zr5_second second/second.cpp\n"
      "dep zr5_second zr5_first\n";
  Write("first/first.h", "#pragma once\n");
  Write("first/first.cpp", "#include \"first/first.h\"\n#include \"top/top.h\"\n");
  Write("second/second.cpp", "#include \"first/first.h\"\n");
  // zr5_second (3.2) uses zr5_first (3.1), which uses zr5_top (2): each step goes down, so there
  // is nothing to report.
  EXPECT_TRUE(Run().findings.empty()) << ::testing::PrintToString(Run().findings);

  // The first reaches up the chain to the second.
  Write("second/second.h", "#pragma once\n");
  Write("first/more.cpp", "#include \"second/second.h\"\n");
  // The link is declared, yet it excuses nothing: both the link and the include that uses it are
  // findings.
  description += "dep zr5_first zr5_second\n";
  const Report up = Run();
  const auto has = [](const Report& r, const std::string& start) {
    return std::any_of(r.findings.begin(), r.findings.end(),
                       [&](const std::string& f) { return f.starts_with(start); });
  };
  EXPECT_TRUE(has(up, "upward link: zr5_first (layer 3.1) links zr5_second (layer 3.2)"))
      << ::testing::PrintToString(up.findings);
  EXPECT_TRUE(has(up,
                  "wrong way: first/more.cpp:1 includes second/second.h of zr5_second (layer 3.2) from "
                  "zr5_first (layer 3.1)"))
      << ::testing::PrintToString(up.findings);
}

// A rank is a layer and a place within it, compared in that order, so 3.9 is below 4. Place 0
// means no place was given and is left out of the text.
TEST(LayerRankTest, RanksAreLayersAndPlacesInOrder) {
  EXPECT_LT((Rank{3, 0}), (Rank{3, 1}));
  EXPECT_LT((Rank{3, 9}), (Rank{4, 0}));
  EXPECT_EQ((Rank{6, 0}).Text(), "6");
  EXPECT_EQ((Rank{6, 11}).Text(), "6.11");
  // Malformed ranks have to be refused rather than read in part: a missing half, a third part, a
  // sign, a letter or too many digits.
  for (const char* text : {"6.", ".3", "6.3.1", "-1", "6.x", "1234567"}) {
    std::istringstream in(std::string("root /r\nlibrary a ") + text + "\n");
    EXPECT_THROW(ReadDescription(in), std::runtime_error) << text;
  }
  std::istringstream in("root /r\nlibrary a 6.10\nlibrary b 6\n");
  const Description d = ReadDescription(in);
  // The place is a whole number, not a decimal fraction: 6.10 is place 10, above 6.9.
  EXPECT_EQ(d.targets[0].rank, (Rank{6, 10}));
  EXPECT_EQ(d.targets[1].rank, (Rank{6, 0}));
}

// mid links low, so the include is allowed as far as layers go and only the option makes it a
// finding. The include of the same header by low/low.cpp is not reported, since it stays inside
// its library.
TEST_F(LayerCheckTest, PrivateHelpersStayInTheirLibraryWhenAsked) {
  Write("mid/mid.cpp", "#include \"mid/mid.h\"\n#include \"low/detail/bits.h\"\n");
  EXPECT_TRUE(Run().findings.empty());
  const Report report = Run({.privateDetail = true});
  ASSERT_EQ(report.findings.size(), 1u);
  EXPECT_EQ(report.findings[0], "private: mid/mid.cpp:2 includes low/detail/bits.h, a detail of zr5_low");
}

// The longest folder owns a file: a library inside another's folder. A folder that so holds the files of
// two layers is a finding of its own; libraries of one layer may share a folder.
TEST_F(LayerCheckTest, TheLongestFolderOwnsAFile) {
  description += "library zr5_upper 3\nfolder zr5_upper low/upper\ndep zr5_upper zr5_top\n";
  Write("low/upper/upper.cpp", "#include \"top/top.h\"\n");
  const std::string mixed = "mixed folder: low holds files of zr5_low (layer 0), zr5_upper (layer 3)";
  // upper.cpp lies under both low and low/upper. Were it counted for zr5_low, its include of
  // top/top.h would be a wrong way finding as well, so the single finding proves the longer folder
  // won.
  EXPECT_EQ(Run().findings, std::vector<std::string>{mixed});
  // The same rule for the included side: the header belongs to zr5_upper, so low may not reach it
  // although it lies under its own folder.
  Write("low/low.cpp", "#include \"low/upper/upper.h\"\n");
  Write("low/upper/upper.h", "#pragma once\n");
  const Report report = Run();
  ASSERT_EQ(report.findings.size(), 2u) << ::testing::PrintToString(report.findings);
  EXPECT_EQ(report.findings[0], mixed);
  EXPECT_EQ(report.findings[1].rfind("wrong way: low/low.cpp:1 includes low/upper/upper.h", 0), 0u);
}

// zr5_inner has the same layer as zr5_low, so its folder inside low/ is no mixed folder.
TEST_F(LayerCheckTest, TheLibrariesOfOneLayerMayShareAFolder) {
  description += "library zr5_inner 0\nfolder zr5_inner low/inner\n";
  Write("low/inner/inner.cpp", "#include <vector>\n");
  EXPECT_TRUE(Run().findings.empty()) << ::testing::PrintToString(Run().findings);
}

// Messages are compared whole, including the line, which counts from 1. A missing root belongs to
// no single line, so that message has no number.
TEST(LayerDescriptionTest, RecordsItDoesNotKnowAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"root /r\nlibrary a 0\nfolder b x\n", "line 3: b was not declared before"},
      {"root /r\nlibrary a zero\n", "line 2: the layer is no number: zero"},
      {"root /r\nshelf a\n", "line 2: not a record: shelf a"},
      {"library a 0\n", "the description names no root"},
      {"root /r\nlibrary a 0\nlibrary a 1\n", "line 3: a twice"},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream in(text);
    try {
      ReadDescription(in);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error for " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace zr5::layers
