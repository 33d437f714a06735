/*
 * Drives the packing tool through its command line entry, Run, in the same process and checks the
 * exit code, the two output streams and the files left behind. Code 0 is success, 1 a failure
 * while working on the files, and 2 a wrong command line, which also prints the usage. Tests that
 * write use temporary folders, with inputs taken from the test data or written on the spot.
 * Several feed a result back into the tool or its read functions, so the steps in them depend on
 * order.
 */
#include "tools/pack/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/asset/bundle_format.h"
#include "support/temp_package.h"
#include "tools/pack/pack.h"

namespace zr5::pack {
namespace {

namespace fs = std::filesystem;
using zr5::test::TempFolder;

// Input shared by the tests and only read by them; the build supplies the folder through the
// macro.
const fs::path kData = fs::path(ZR5_TEST_DATA_DIR) / "pack";

// What a shell would see of one run: the exit code and the text of both streams.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The views point into args, which outlives the call to Run, so no text is copied for them. Each
// call has fresh streams, so output never mixes between runs.
Outcome Call(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int code = Run(views, out, err);
  return {code, out.str(), err.str()};
}

// Each case pairs arguments with a part of the expected message; only a part, because the error
// stream holds the usage too.
TEST(PackCliTest, UsageErrorsExitWithTwoAndTheUsage) {
  const std::string folder = (kData / "folder").string();
  // Names such as m.txt and walk.QVAni.json are not created here. Code 2 instead of 1 shows that
  // the arguments are judged before a file is opened. The two wrong --ext values lack the leading
  // dot and the =TYPE half.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no input given"},
      {{folder}, "no output given"},
      {{folder, "-o"}, "-o needs a value"},
      {{folder, "-o", "x.ab", "--frobnicate"}, "unknown option --frobnicate"},
      {{folder, "other", "-o", "x.ab"}, "more than one input"},
      {{folder, "-o", "x.ab", "--type", "sound"}, "unknown type \"sound\""},
      {{folder, "-o", "x.ab", "--ext", "png=texture"}, "--ext wants .EXT=TYPE"},
      {{folder, "-o", "x.ab", "--ext", ".png"}, "--ext wants .EXT=TYPE"},
      {{folder, "-o", "x.ab", "--plain"}, "--plain is for --scripts"},
      {{"--list", "x.ab", "-o", "y"}, "--list takes only the bundle file"},
      {{"--scripts", folder, "-o", "out", "--name", "n"}, "are for folder bundles"},
      {{"--scripts", "--list", folder}, "cannot be combined"},
      {{"--manifest", "m.txt", "-o", "android.ab", "--ext", ".x=text"}, "--manifest takes only --name"},
      {{"--manifest", "m.txt", "--scripts"}, "cannot be combined"},
      {{"--archive", folder}, "no output given"},
      {{"--archive", folder, "-o", "x.bin", "--name", "n"}, "take no options"},
      {{"--lists", folder, "-o", "x"}, "takes no -o"},
      {{"--lists", folder, "--archive"}, "cannot be combined"},
      {{"--clip", "walk.QVAni.json"}, "no output given"},
      {{"--clip", "walk.QVAni.json", "-o", "walk.QVAni", "--type", "text"}, "take no options"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome o = Call(args);
    EXPECT_EQ(o.code, 2) << message;
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("usage:"), std::string::npos);
  }
  // Asked for, the usage is a result: it goes to the normal output with code 0.
  const Outcome help = Call({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, Usage());
}

TEST(PackCliTest, PacksListsAndRefuses) {
  TempFolder out;
  // The test does not create the folder made/, so packing has to do it.
  const std::string bundle = (out.Path() / "made/ui.ab").string();
  Outcome o = Call({(kData / "folder").string(), "-o", bundle, "--ext", ".NOTE=template"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("bundle \"ui.ab\""), std::string::npos) << o.out;  // named after the file by default

  o = Call({"--list", bundle});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("bundle \"ui.ab\": format 1, 5 entries"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("template"), std::string::npos) << o.out;

  // Overwrites the first bundle under the same path, so the listing below proves that --name wins
  // over the name taken from the file.
  o = Call({(kData / "folder").string(), "-o", bundle, "--name", "shader.ab", "--scramble"});
  ASSERT_EQ(o.code, 0) << o.err;
  o = Call({"--list", bundle});
  EXPECT_NE(o.out.find("bundle \"shader.ab\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("scrambled with the script mask"), std::string::npos) << o.out;

  std::vector<std::uint8_t> bytes = ReadFile(bundle);
  // Dropping a single byte is enough: the listing must notice that the file is shorter than it
  // claims, not just that it cannot be read.
  bytes.resize(bytes.size() - 1);
  WriteFile(bundle, bytes);
  o = Call({"--list", bundle});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("truncated"), std::string::npos) << o.err;

  // The error has to name the file, so a user can tell which path was wrong.
  o = Call({"--list", (out.Path() / "absent.ab").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("absent.ab"), std::string::npos) << o.err;
}

// An output inside the input would be picked up as input by the next run. The folder holds a text
// and a Lua file, so both modes have something to pack and the refusal is due to the place alone.
TEST(PackCliTest, OutputsInsideTheInputFolderAreRefused) {
  TempFolder src;
  src.Write("a.txt", "a");
  src.Write("Main.lua", "--");
  Outcome o = Call({src.Path().string(), "-o", (src.Path() / "self.ab").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("lies inside the input folder"), std::string::npos) << o.err;
  o = Call({"--scripts", src.Path().string(), "-o", src.Path().string()});
  EXPECT_EQ(o.code, 1);
  // The refusal comes before any writing, so the input folder is left as it was.
  EXPECT_FALSE(fs::exists(src.Path() / "md5.txt"));
}

TEST(PackCliTest, PacksTheManifest) {
  TempFolder out;
  // Each line names a bundle, with the bundles it depends on after a colon. common.ab needs a line
  // of its own although it depends on nothing, as the failing case below shows.
  const fs::path description = out.Write("bundles.txt", "ui.ab: common.ab\ncommon.ab\n");
  Outcome o = Call({"--manifest", description.string(), "-o", (out.Path() / "android.ab").string()});
  ASSERT_EQ(o.code, 0) << o.err;
  // Unlike a folder bundle, the manifest does not take its default name from the file: android.ab
  // gives "Android".
  EXPECT_NE(o.out.find("manifest bundle \"Android\""), std::string::npos) << o.out;
  o = Call({"--list", (out.Path() / "android.ab").string()});
  EXPECT_NE(o.out.find("manifest"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("AssetBundleManifest"), std::string::npos) << o.out;

  out.Write("bad.txt", "ui.ab: missing.ab\n");
  o = Call({"--manifest", (out.Path() / "bad.txt").string(), "-o", (out.Path() / "x.ab").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("\"missing.ab\" is not listed"), std::string::npos) << o.err;
  // A description that fails its check must leave no output file behind.
  EXPECT_FALSE(fs::exists(out.Path() / "x.ab"));
}

// The scripts mode writes a folder instead of one file: bundles, md5.txt and the handler list
// under protocol/.
TEST(PackCliTest, PacksScripts) {
  TempFolder out;
  const Outcome o = Call({"--scripts", (kData / "scripts").string(), "-o", (out.Path() / "lua").string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("bundle \"lua_logic.ormbund\", 2 scripts"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("4 bundles named"), std::string::npos) << o.out;
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "lua/md5.txt"));
  EXPECT_TRUE(fs::is_regular_file(out.Path() / "lua/protocol/handlers.txt"));
}

TEST(PackCliTest, PacksArchivesAndWritesTheLists) {
  TempFolder content;
  content.Write("lua/md5.txt", "names");
  TempFolder package;
  package.Write("version.txt", "7");
  // The archive goes straight into the package folder, because the --lists call further down has
  // to find it there.
  const std::string archive = (package.Path() / "lua.bin").string();
  Outcome o = Call({"--archive", content.Path().string(), "-o", archive});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("archive"), std::string::npos);
  EXPECT_EQ(ReadArchive(ReadFile(archive)).size(), 1u);
  // An archive inside its own folder would pack itself the next time.
  o = Call({"--archive", content.Path().string(), "-o", (content.Path() / "x.bin").string()});
  EXPECT_EQ(o.code, 1);

  o = Call({"--lists", package.Path().string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const std::vector<std::uint8_t> files = ReadFile(package.Path() / "files.txt");
  const std::vector<std::uint8_t> packlist = ReadFile(package.Path() / "packlist.txt");
  EXPECT_NE(std::string(files.begin(), files.end()).find("lua/md5.txt|"), std::string::npos);
  EXPECT_NE(std::string(packlist.begin(), packlist.end()).find("lua.bin|"), std::string::npos);
  // Listing again gives the same lists: they never list themselves.
  ASSERT_EQ(Call({"--lists", package.Path().string()}).code, 0);
  // On this second run files.txt and packlist.txt already exist in the folder, so an entry for
  // either would make the result differ.
  EXPECT_EQ(ReadFile(package.Path() / "files.txt"), files);
}

TEST(PackCliTest, WritesAPoseClipFromItsTextForm) {
  TempFolder dir;
  // The smallest clip: one bone and one frame with one pose. The pose is empty, so its values are
  // optional and take defaults.
  const fs::path text = dir.Write("idle.QVAni.json", R"({"bones": ["Bip001"], "frames": [{"poses": [{}]}]})");
  const std::string output = (dir.Path() / "out/idle.QVAni").string();
  Outcome o = Call({"--clip", text.string(), "-o", output});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("pose clip, 75 bytes"), std::string::npos) << o.out;  // 20 + 8 + 5 + 42
  EXPECT_EQ(ReadFile(output).size(), 75u);

  // One bone but no pose in the frame: the number of poses has to match the bones. The error names
  // the input file, not the output.
  dir.Write("bad.QVAni.json", R"({"bones": ["Bip001"], "frames": [{"poses": []}]})");
  o = Call({"--clip", (dir.Path() / "bad.QVAni.json").string(), "-o", output});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("bad.QVAni.json"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace zr5::pack
