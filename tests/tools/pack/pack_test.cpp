/*
 * Packs folders, pose clips, Lua scripts, manifests, archives and package lists, then checks the
 * results by reading them back. Bundles go through the engine's own readers, and script bundles go
 * through ScriptReader, which repeats the loader's lookup rules and so shows whether names, keys
 * and scrambling agree. Input comes from the test data folder, from temporary folders written by a
 * test, or from bundles packed at build time. Tests that use the data path create a TempPackage
 * before asking for it, and the script output must be in place before a ScriptReader is
 * constructed. Refusals are checked by error type and, where the message matters, by a fragment of
 * its text.
 */
#include "tools/pack/pack.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/pose_clip_format.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/crypto/crypto.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/util.h"
#include "support/temp_package.h"

namespace zr5::pack {
namespace {

namespace fs = std::filesystem;
using engine::AssetType;
using engine::Bundle;
using engine::Handle;
using engine::TextAsset;
using Bytes = std::vector<std::uint8_t>;
using zr5::test::TempFolder;
using zr5::test::TempPackage;

const fs::path kData = fs::path(ZR5_TEST_DATA_DIR) / "pack";

// Builds the string from the iterator range, so zero bytes are kept and a comparison covers the
// full length.
std::string Str(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Takes its argument by value because SimpleCrypto changes the buffer in place; the caller's bytes
// stay as they were. The mask works in both directions: the listing test passes a plain bundle
// through here to obtain a scrambled one.
Bytes Unscrambled(Bytes b) {
  Quillmore::Crypto::SimpleCrypto(b, Quillmore::Crypto::ScriptMask);
  return b;
}

class PackTest : public ::testing::Test {
 protected:
  // Loaded bundles and the engine outlive a test body, so both are cleared here to keep one test's
  // assets from being found by the next. The handles local to a test body are already destroyed
  // when this runs.
  void TearDown() override {
    Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }
};

// Pins the precedence of the three sources of a type: a forced type wins over the extension, the
// caller's extension map wins over the defaults, and an extension missing from the map falls back
// to its default.
TEST_F(PackTest, TypesComeFromTheExtensionOrTheOptions) {
  FolderOptions plain;
  FolderOptions mapped;
  mapped.extensionTypes = {{".png", AssetType::Texture}, {".txt", AssetType::Bytes}};
  FolderOptions forced;
  forced.type = AssetType::Scene;
  struct Case {
    std::string file;
    const FolderOptions* options;
    AssetType expected;
  };
  // Edge cases of finding the extension: only the last one counts, so "game.lua.bytes" is Bytes
  // although "x.lua" is Text; a dot in a folder name is no extension, so "dir.txt/file" is Bytes
  // like "noextension"; and upper case matches a lower-case key.
  const std::vector<Case> cases = {
      {"a/readme.txt", &plain, AssetType::Text},  {"CONFIG.JSON", &plain, AssetType::Text},
      {"x.lua", &plain, AssetType::Text},         {"game.lua.bytes", &plain, AssetType::Bytes},
      {"icon.png", &plain, AssetType::Texture},   {"noextension", &plain, AssetType::Bytes},
      {"dir.txt/file", &plain, AssetType::Bytes}, {"icon.PNG", &mapped, AssetType::Texture},
      {"readme.txt", &mapped, AssetType::Bytes},  {"x.json", &mapped, AssetType::Text},
      {"readme.txt", &forced, AssetType::Scene},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.file, *c.options), c.expected) << c.file;

  const std::vector<std::pair<std::string, AssetType>> defaults = {
      {".prefab", AssetType::Template},   {".jpeg", AssetType::Texture}, {".sprites", AssetType::Sprite},
      {".scene", AssetType::Scene},       {".otf", AssetType::Font},     {".shader", AssetType::Shader},
      {".mat", AssetType::Material},      {".wav", AssetType::Audio},    {".asset", AssetType::Data},
      {".skeleton", AssetType::Skeleton}, {".bytes", AssetType::Bytes},  {".ogg", AssetType::Audio},
      {".qvani", AssetType::PoseClip},
  };
  for (const auto& [ext, type] : defaults) EXPECT_EQ(DefaultType(ext), type) << ext;
  EXPECT_EQ(TypeOf("UI/Login.PREFAB", plain), AssetType::Template);
}

TEST_F(PackTest, PacksEveryFileBelowAFolderUnderItsRelativeName) {
  FolderOptions options;
  options.bundleName = "sample.ab";
  options.extensionTypes[".note"] = AssetType::Template;
  const Bytes file = PackFolder(kData / "folder", options);

  const engine::BundleIndex index = engine::ReadBundleIndex(file);
  EXPECT_EQ(index.name, "sample.ab");
  std::vector<std::pair<std::string, AssetType>> entries;
  for (const auto& e : index.entries) entries.emplace_back(e.name, e.type);
  // The order is part of the check. Names sort by character code, not alphabetically without case,
  // so "ui/Login.json" comes before "ui/icon.bytes" ('L' is 0x4c, 'i' is 0x69).
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, AssetType>>{{"deeper/a/b/c.dat", AssetType::Bytes},
                                                            {"notes/first.note", AssetType::Template},
                                                            {"readme.txt", AssetType::Text},
                                                            {"ui/Login.json", AssetType::Text},
                                                            {"ui/icon.bytes", AssetType::Bytes}}));

  Handle<Bundle> bundle = Bundle::LoadFromMemory(file);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("ui/Login.json")->Text(), "{\"title\":\"Login\"}\n");
  // The bare name "icon" finds "ui/icon.bytes", so neither folder nor extension is needed for a
  // lookup. The zero byte and 0xff show that content is stored as raw bytes and not cut or
  // converted as text.
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("icon")->Bytes(), (Bytes{0x00, 0x01, 0x02, 0xff}));
}

// Poses are matched to bones by position. Between the frames only the first bone's height changes,
// from 1 to 1.5, while the second bone's rotation is repeated; the tags expected in the next test
// depend on exactly this difference.
constexpr const char* kWalkClip = R"({
  "loop": true,
  "bones": ["Bip001", "Bip001/Spine"],
  "frames": [
    { "poses": [ { "t": [0, 1, 0] }, { "r": [0, 0.7071068, 0, 0.7071068] } ] },
    { "fid": 7, "key": false, "poses": [ { "t": [0, 1.5, 0] }, { "r": [0, 0.7071068, 0, 0.7071068] } ] }
  ]
})";

// Writes the clip and reads it back with the engine's reader. The first frame has nothing to
// compare with and is tagged kAll; in the second, the moved bone gets kTrans and the unchanged one
// kNoChange. Fields left out of the text take their defaults, here "fid", "key" and the missing
// parts of a pose.
TEST_F(PackTest, APoseClipsTextBecomesItsByteFormWithTheTagsOfRecording) {
  const engine::PoseClipFile clip = engine::ReadPoseClip(PackPoseClip(kWalkClip, "walk"), "walk");
  EXPECT_TRUE(clip.loop);
  EXPECT_EQ(clip.bones, (std::vector<std::string>{"Bip001", "Bip001/Spine"}));
  ASSERT_EQ(clip.frames.size(), 2u);
  EXPECT_EQ(clip.frames[0].fid, 0) << "a frame's id defaults to its index";
  EXPECT_TRUE(clip.frames[0].key);
  EXPECT_EQ(clip.frames[1].fid, 7);
  EXPECT_FALSE(clip.frames[1].key);
  EXPECT_EQ(clip.frames[0].bones[0].tag, engine::PoseTag::kAll);
  EXPECT_EQ(clip.frames[0].bones[1].s, engine::Vector3::One) << "defaults: origin, identity, one";
  EXPECT_EQ(clip.frames[1].bones[0].tag, engine::PoseTag::kTrans);
  EXPECT_EQ(clip.frames[1].bones[0].t, engine::Vector3(0, 1.5f, 0));
  EXPECT_EQ(clip.frames[1].bones[1].tag, engine::PoseTag::kNoChange);

  // Each text breaks one rule and is paired with a fragment that the message must contain. Unknown
  // keys such as "speed" are refused rather than ignored, and the "(1)" is the bone count that the
  // frame's empty pose list fails to match.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"[]", "a pose clip is a JSON object"},
      {R"({"bones": [], "frames": [], "speed": 1})", "unknown key \"speed\""},
      {R"({"frames": []})", "needs \"bones\""},
      {R"({"bones": ["a"], "frames": []})", "at least one frame"},
      {R"({"bones": ["a"], "frames": [{"poses": []}]})", "one pose per bone (1)"},
      {R"({"bones": ["a"], "frames": [{"poses": [{"t": [1, 2]}]}]})",
       "frame 0 pose 0: \"t\" must be 3 numbers"},
      {R"({"bones": [""], "frames": [{"poses": [{}]}]})", "a bone path is 1 to"},
      {R"({"bones": ["a"], "frames": [{"fid": 1.5, "poses": [{}]}]})", "\"fid\" must be a 32-bit integer"},
      {"{", "is not JSON"},
  };
  for (const auto& [text, says] : bad) {
    try {
      // Reached without an exception, the next line records a failure and the loop goes on to the
      // remaining texts. An exception of another type is not caught here and fails the test as a
      // whole. The name passed in must come back in the message, so a user can find the offending
      // file.
      PackPoseClip(text, "clips/bad.QVAni.json");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const engine::FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("clips/bad.QVAni.json"), std::string::npos) << what;
      EXPECT_NE(what.find(says), std::string::npos) << what;
    }
  }
}

TEST_F(PackTest, AFolderPacksPoseClipTextsAsClipsUnlessATypeIsForced) {
  TempFolder folder;
  folder.Write("hero/walk.QVAni.json", kWalkClip);
  // This file is already in byte form and is packed under its own name, whereas the ".json" text
  // beside it has to be converted first. Both end up with the type PoseClip.
  folder.Write("hero/run.qvani", Str(PackPoseClip(kWalkClip, "run")));
  FolderOptions options;
  options.bundleName = "hero.ab";
  const engine::BundleIndex index = engine::ReadBundleIndex(PackFolder(folder.Path(), options));
  ASSERT_EQ(index.entries.size(), 2u);
  EXPECT_EQ(index.entries[0].name, "hero/run.qvani");
  EXPECT_EQ(index.entries[0].type, AssetType::PoseClip);
  EXPECT_EQ(index.entries[1].name, "hero/walk.QVAni") << "the text form's name without \".json\"";
  EXPECT_EQ(index.entries[1].type, AssetType::PoseClip);

  // Forcing a type switches the conversion off along with the type detection, so the entry keeps
  // its full name including ".json".
  options.type = AssetType::Text;
  const engine::BundleIndex forced = engine::ReadBundleIndex(PackFolder(folder.Path(), options));
  EXPECT_EQ(forced.entries[1].name, "hero/walk.QVAni.json") << "a forced type packs the file as it is";

  folder.Write("hero/broken.QVAni.json", "{}");
  // The forced type has to go before the broken file is tried: with Text still set, "{}" would be
  // packed as ordinary text and never parsed as a clip.
  options.type.reset();
  try {
    PackFolder(folder.Path(), options);
    ADD_FAILURE() << "a broken clip text was packed";
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("broken.QVAni.json"), std::string::npos) << e.what();
  }
}

// Covers the two levels of scrambling. With scrambled entries the bundle itself still loads and
// only an asset's content needs unscrambling; with a scrambled file the loader does not recognise
// the bundle until the whole buffer is unscrambled.
TEST_F(PackTest, ScramblesEntriesOrTheWholeFile) {
  TempFolder folder;
  folder.Write("a.txt", "plain text");
  FolderOptions options;
  options.bundleName = "s.ab";

  options.scrambleEntries = true;
  Handle<Bundle> entries = Bundle::LoadFromMemory(PackFolder(folder.Path(), options));
  ASSERT_TRUE(entries);
  const Bytes stored = entries->LoadAsset<TextAsset>("a.txt")->Bytes();
  EXPECT_NE(Str(stored), "plain text");
  EXPECT_EQ(Str(Unscrambled(stored)), "plain text");
  // The bundle made next has the same name and holds the same asset, so this one is unloaded
  // before that is loaded.
  entries->Unload(true);

  options.scrambleEntries = false;
  options.scrambleFile = true;
  const Bytes whole = PackFolder(folder.Path(), options);
  {
    // The capture lives only in this block, around the one load that is meant to fail. That load
    // gives an empty handle and logs an error instead of throwing.
    engine::LogCapture log;
    EXPECT_FALSE(Bundle::LoadFromMemory(whole));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a bundle"));
  }
  Handle<Bundle> unscrambled = Bundle::LoadFromMemory(Unscrambled(whole));
  ASSERT_TRUE(unscrambled);
  EXPECT_EQ(unscrambled->LoadAsset<TextAsset>("a")->Text(), "plain text");
}

// The first folder needs a file system that tells "A.txt" from "a.txt", and the second one that
// allows a backslash inside a file name. Names that differ only in case count as duplicates in a
// bundle, and a backslash in a name is refused.
TEST_F(PackTest, FolderProblemsAreReportedWithTheFile) {
  TempFolder clash;
  clash.Write("Dir/A.txt", "1");
  clash.Write("Dir/a.txt", "2");
  TempFolder backslash;
  backslash.Write("back\\slash.txt", "x");
  FolderOptions options;
  options.bundleName = "b";
  EXPECT_THROW(PackFolder(clash.Path(), options), engine::DuplicateKeyError);
  EXPECT_THROW(PackFolder(backslash.Path(), options), engine::ArgumentError);
  EXPECT_THROW(PackFolder(clash.Path() / "absent", options), engine::FileNotFoundError);
  options.bundleName = "";
  EXPECT_THROW(PackFolder(clash.Path(), options), engine::ArgumentError);
}

// Bundle names are lower-cased and join the folder parts with underscores, while asset names keep
// their case. "Game" and "Game.lua" give the same asset name, since ".lua" is added only when
// missing.
TEST_F(PackTest, ScriptNamesFollowTheLoadersRules) {
  EXPECT_EQ(ScriptBundleName(""), "lua");
  EXPECT_EQ(ScriptBundleName("Logic"), "lua_logic");
  EXPECT_EQ(ScriptBundleName("Logic/Sub/UI"), "lua_logic_sub_ui");
  EXPECT_EQ(ScriptAssetName("Game.lua"), "Game.lua.bytes");
  EXPECT_EQ(ScriptAssetName("Game"), "Game.lua.bytes");
  // The list is compared as exact text: no spaces, and "md5" before "name" within an item. The key
  // goes under "md5" although it carries the ".ormbund" suffix, and the third field of a bundle
  // does not appear.
  EXPECT_EQ(
      ScriptNameList({{"lua.ormbund", "k1.ormbund", {}}, {"lua_a.ormbund", "k2.ormbund", {}}}),
      R"({"items":[{"md5":"k1.ormbund","name":"lua.ormbund"},{"md5":"k2.ormbund","name":"lua_a.ormbund"}]})");
}

// The script loader's side, step by step: read the scrambled name list from the data folder, load every
// "*.ormbund" below "lua/" whose key the list names, register it under the list's name without
// ".ormbund", and find a script as "lua_<folder>" / "<name>.lua.bytes".
class ScriptReader {
 public:
  // Does its whole work on construction, so the name list and bundles must already be below the
  // data path. The flag describes the bundles only; the name list is unscrambled in both cases.
  explicit ScriptReader(bool scrambledBundles) {
    const std::string lua = Brimwick::Util::DataPath() + "lua/";
    const Bytes list = Quillmore::Crypto::SimpleCrypto(lua + "md5.txt");
    const nlohmann::json json = nlohmann::json::parse(std::string(list.begin(), list.end()));
    for (const auto& item : json.at("items")) {
      const std::string key = item.at("md5").get<std::string>();
      // The list gives name and key, and the map turns this round because files on disk are found
      // by key. A key seen twice would leave one name unreachable, so it is reported as a failure.
      EXPECT_TRUE(names_.emplace(key, item.at("name").get<std::string>()).second) << "repeated key " << key;
    }
    for (const auto& f : fs::recursive_directory_iterator(lua)) {
      if (f.path().extension() != ".ormbund") continue;
      std::string name = f.path().generic_string();
      // Cutting by length works because the iterator's paths start with the data path's own text.
      // That path must end in a separator, as "lua/" is appended to it directly above.
      name.erase(0, Brimwick::Util::DataPath().size());  // "lua/<key>"
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string key = name;
      // Removes each "lua/" in the path, not just the leading one, until none is left. A file
      // "lua/<key>" therefore yields the bare key, with its ".ormbund", which is the form used in
      // the name list.
      for (std::size_t at; (at = key.find("lua/")) != std::string::npos;) key.erase(at, 4);
      auto it = names_.find(key);
      if (it == names_.end()) {
        ADD_FAILURE() << "no name for " << key;
        continue;
      }
      // Scrambled bundles have to be unscrambled into memory before the engine can read them;
      // plain ones are opened by path.
      Handle<Bundle> bundle = scrambledBundles
                                  ? Bundle::LoadFromMemory(Quillmore::Crypto::SimpleCrypto(f.path().string()))
                                  : Bundle::LoadFromFile(f.path().string());
      EXPECT_TRUE(bundle) << name;
      std::string registered = it->second;
      // The 8 is the length of ".ormbund". A listed "lua_logic.ormbund" is registered as
      // "lua_logic", the form that ReadScript builds from a folder.
      for (std::size_t at; (at = registered.find(".ormbund")) != std::string::npos;) registered.erase(at, 8);
      bundles_[registered] = bundle;
    }
  }

  // Splits at the last slash: "Logic/Sub/Deep" becomes the bundle "lua_logic_sub" and the asset
  // "Deep.lua.bytes", and a script without a folder is looked up in "lua". Only the folder part is
  // lower-cased. An unknown bundle, an empty handle and an absent asset all give nullopt, with no
  // fallback to another bundle.
  std::optional<std::string> ReadScript(const std::string& script) const {
    const std::size_t slash = script.rfind('/');
    std::string bundle = "lua";
    if (slash != std::string::npos) {
      std::string folder = script.substr(0, slash);
      for (char& c : folder)
        c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bundle += "_" + folder;
    }
    std::string asset = slash == std::string::npos ? script : script.substr(slash + 1);
    if (!asset.ends_with(".lua")) asset += ".lua";
    asset += ".bytes";
    auto it = bundles_.find(bundle);
    if (it == bundles_.end() || !it->second) return std::nullopt;
    auto text = it->second->LoadAsset<TextAsset>(asset);
    if (!text) return std::nullopt;
    return Str(text->Bytes());
  }

  const std::map<std::string, std::string>& Names() const { return names_; }
  std::size_t Registered() const { return bundles_.size(); }

 private:
  // Key, including ".ormbund", to the bundle name in the list.
  std::map<std::string, std::string> names_;
  // Bundle name without ".ormbund" to its handle. A handle is stored even if loading failed, so
  // users must test it before use.
  std::map<std::string, Handle<Bundle>> bundles_;
};

std::string Source(const std::string& relative) {
  return Str(ReadFile(kData / "scripts" / relative));
}

// Packs the sample scripts to where the reader looks, checks the files on disk first and then
// reads scripts back by name. A mistake in naming, key or scrambling would make a script
// unreachable even if each file looked right by itself.
TEST_F(PackTest, ScriptBundlesAreWhatTheScriptLoaderReads) {
  TempPackage package;
  const fs::path lua = fs::path(Brimwick::Util::DataPath()) / "lua";
  const ScriptPackResult result = PackScripts(kData / "scripts", lua);

  std::vector<std::string> names;
  for (const ScriptBundle& b : result.bundles) {
    names.push_back(b.name);
    // The hash is taken over the full name with ".ormbund", and the suffix is then added once more
    // to form the file name.
    EXPECT_EQ(b.key, Quillmore::MD5::ComputeString(b.name) + ".ormbund");
    EXPECT_TRUE(fs::is_regular_file(lua / b.key)) << b.key;
  }
  // One bundle per folder that holds scripts. The "protocol" folder gets none, because its only
  // result is the copied text file checked next.
  EXPECT_EQ(names, (std::vector<std::string>{"lua.ormbund", "lua_common.ormbund", "lua_logic.ormbund",
                                             "lua_logic_sub.ormbund"}));
  EXPECT_EQ(result.copied, std::vector<std::string>{"protocol/handlers.txt"});
  EXPECT_EQ(Str(ReadFile(lua / "protocol/handlers.txt")), Source("protocol/handlers.txt"));
  // The name list as stored: scrambled bytes of exactly this text.
  EXPECT_EQ(Str(Unscrambled(ReadFile(lua / "md5.txt"))), ScriptNameList(result.bundles));

  ScriptReader reader(true);
  EXPECT_EQ(reader.Registered(), 4u);
  // "logic/Network.lua" covers a folder in another case and a name that already ends in ".lua";
  // the others leave the suffix to the reader.
  for (const auto& [script, file] :
       std::vector<std::pair<std::string, std::string>>{{"Main", "Main.lua"},
                                                        {"Logic/Game", "Logic/Game.lua"},
                                                        {"logic/Network.lua", "Logic/Network.lua"},
                                                        {"Logic/Sub/Deep", "Logic/Sub/Deep.lua"},
                                                        {"Common/define", "Common/define.lua"}})
    EXPECT_EQ(reader.ReadScript(script), Source(file)) << script;
  EXPECT_EQ(reader.ReadScript("Logic/Absent"), std::nullopt);
  EXPECT_EQ(reader.ReadScript("Game"), std::nullopt);  // a script is found only in its folder's bundle
}

TEST_F(PackTest, PlainScriptBundlesLoadStraightFromTheFile) {
  TempPackage package;
  const fs::path lua = fs::path(Brimwick::Util::DataPath()) / "lua";
  const ScriptPackResult result =
      PackScripts(kData / "scripts", lua, ScriptOptions{.scrambleBundles = false});
  // With scrambling off the files on disk must start as a bundle does, since the engine opens them
  // by path with no step in between.
  for (const ScriptBundle& b : result.bundles) EXPECT_TRUE(engine::HasBundleMagic(ReadFile(lua / b.key)));
  EXPECT_FALSE(ReadFile(lua / "md5.txt").front() == '{');  // the name list stays scrambled
  ScriptReader reader(false);
  EXPECT_EQ(reader.ReadScript("Logic/Game"), Source("Logic/Game.lua"));
}

TEST_F(PackTest, ScriptFoldersThatCannotBePackedAreRefused) {
  struct Case {
    std::vector<std::string> files;
    std::string error;
  };
  // Each case holds names that collide after packing. "a_b" and "a/b" both become "lua_a_b"
  // because a slash turns into an underscore, and "UI" and "ui" meet through lower-casing. A
  // source "md5.txt" would be copied to the place of the name list, and a stray ".ormbund" would
  // sit among the bundles without a name in the list.
  const std::vector<Case> cases = {
      {{"a_b/x.lua", "a/b/y.lua"}, "both make the script bundle \"lua_a_b\""},
      {{"UI/x.lua", "ui/y.lua"}, "both make the script bundle \"lua_ui\""},
      {{"Logic/Game.lua", "Logic/game.lua"}, "clashes with"},
      {{"md5.txt", "Main.lua"}, "\"md5.txt\" would be taken"},
      {{"old/stale.ormbund"}, "\"old/stale.ormbund\" would be taken"},
  };
  for (const Case& c : cases) {
    TempFolder src;
    TempFolder out;
    // The content is an empty Lua comment, so only the file names can be the reason for a refusal.
    for (const std::string& f : c.files) src.Write(f, "--");
    try {
      PackScripts(src.Path(), out.Path());
      ADD_FAILURE() << c.error << ": accepted";
    } catch (const engine::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST_F(PackTest, ListsABundlesIndex) {
  engine::BundleWriter w("ui.ab");
  w.Add("ui/Login.json", AssetType::Text, std::string_view("{}"));
  w.Add("pic.png", AssetType::Texture, std::string_view("1234567"));
  const Bytes file = w.Finish();
  const std::string listing = ListBundle(file);
  // Entries are listed in the order they were added, not sorted, which is why "ui/Login.json"
  // precedes "pic.png". The size column shows an entry's content, 2 and 7 bytes, while the heading
  // gives the size of the complete file.
  EXPECT_EQ(listing,
            "bundle \"ui.ab\": format 1, 2 entries, " + std::to_string(file.size()) +
                " bytes\n"
                "type              size  crc32     name\n"
                "text                 2  a3a6bf43  ui/Login.json\n"  // CRC-32 of "{}"
                "texture              7  " +
                fmt::format("{:08x}", engine::Crc32(Bytes{'1', '2', '3', '4', '5', '6', '7'})) +
                "  pic.png\n");
  EXPECT_NE(ListBundle(Unscrambled(file)).find("scrambled with the script mask"), std::string::npos);
  // Losing just the last two bytes must be an error, not a shorter listing.
  Bytes cut(file.begin(), file.end() - 2);
  EXPECT_THROW(ListBundle(cut), engine::FormatError);
}

TEST_F(PackTest, ManifestDescriptionsListBundlesAndTheirDependencies) {
  // The sample mixes the layouts that must be accepted: a comment, a blank line, a CRLF ending,
  // tabs and trailing spaces between names, and a space before the colon. "ui/login.ab" depends on
  // bundles listed further down, so dependencies can be checked only after the last line is read.
  const auto entries = ReadManifestDescription(
      "# the build's bundles\r\n"
      "shader.ab\n"
      "\n"
      "ui/login.ab:  atlas/common.ab\tfont.ab \n"
      "atlas/common.ab :\n"
      "font.ab\n");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "shader.ab");
  EXPECT_TRUE(entries[0].dependencies.empty());
  EXPECT_EQ(entries[1].name, "ui/login.ab");
  EXPECT_EQ(entries[1].dependencies, (std::vector<std::string>{"atlas/common.ab", "font.ab"}));
  EXPECT_EQ(entries[2].name, "atlas/common.ab");

  struct Case {
    std::string text;
    std::string error;
  };
  // Line numbers in messages count from 1. The backslash name is also not listed as a bundle, yet
  // the expected message is the one about an invalid name, so that check has to come first.
  for (const Case& c : std::vector<Case>{
           {"a.ab\nb.ab: c.ab\n", "line 2: the dependency \"c.ab\" is not listed"},
           {"a.ab\na.ab\n", "line 2: \"a.ab\" is already listed on line 1"},
           {"a.ab: a.ab\n", "depends on itself"},
           {"a.ab: b.ab b.ab\nb.ab\n", "\"b.ab\" is named twice"},
           {"../up.ab\n", "not a valid bundle name"},
           {"a.ab: dir\\x.ab\n", "not a valid bundle name"},
           {"a.ab b.ab\n", "a line names one bundle"},
           {": b.ab\n", "a line names one bundle"},
       }) {
    try {
      ReadManifestDescription(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST_F(PackTest, TheManifestBundleIsWhatTheEngineReads) {
  TempFolder folder;
  const fs::path description =
      folder.Write("manifest.txt", "ui.ab: common.ab\ncommon.ab: font.ab\nfont.ab\n");
  ManifestOptions options;
  // Default options suffice here; the bundle name "Android" expected below comes from them.
  Handle<Bundle> bundle = Bundle::LoadFromMemory(PackManifest(description, options));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Name(), "Android");
  auto manifest = bundle->LoadAsset<engine::BundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"ui.ab", "common.ab", "font.ab"}));
  // Dependencies are followed through: "ui.ab" names only "common.ab", which brings in "font.ab".
  // The deepest comes first, so loading in this order has each bundle's own dependencies ready
  // before it.
  EXPECT_EQ(manifest->GetAllDependencies("ui.ab"), (std::vector<std::string>{"font.ab", "common.ab"}));
}

// Made at build time by zr5_pack_bundle and zr5_pack_scripts (tools/pack/CMakeLists.txt).
TEST_F(PackTest, BundlesPackedAtBuildTimeLoad) {
  const fs::path packed(ZR5_PACKED_DIR);
  Handle<Bundle> sample = Bundle::LoadFromFile((packed / "sample.ab").string());
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->Name(), "sample.ab");
  EXPECT_EQ(sample->AllAssetNames().size(), 5u);
  EXPECT_EQ(sample->LoadAsset<TextAsset>("readme")->Text(), "hello from the sample bundle\n");
  EXPECT_TRUE(sample->Contains("first.note"));
  // Entry 1 is "notes/first.note" in sorted order. Its Template type shows that the extension
  // mapping also reached the packer in the build.
  EXPECT_EQ(engine::ReadBundleIndex(ReadFile(packed / "sample.ab")).entries[1].type, AssetType::Template);

  TempPackage package;
  // The recursive copy creates the "lua" folder but not the folders above it, so the data path has
  // to exist first.
  fs::create_directories(Brimwick::Util::DataPath());
  fs::copy(packed / "lua", fs::path(Brimwick::Util::DataPath()) / "lua", fs::copy_options::recursive);
  ScriptReader reader(true);
  EXPECT_EQ(reader.ReadScript("Logic/Sub/Deep"), Source("Logic/Sub/Deep.lua"));
}

TEST_F(PackTest, ArchivesHoldEveryFileAsOneZstdFrameOfRecords) {
  TempFolder folder;
  folder.Write("lua/md5.txt", "names");
  folder.Write("version.txt", "120");
  folder.Write("lua/empty.txt", "");
  const Bytes archive = PackArchive(folder.Path());
  // One frame that states its size, as the extraction demands.
  const std::vector<std::pair<std::string, Bytes>> records = ReadArchive(archive);
  // Records are sorted by relative path, whatever order the files were written in, and an empty
  // file still gets a record.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].first, "lua/empty.txt");
  EXPECT_EQ(Str(records[0].second), "");
  EXPECT_EQ(records[1].first, "lua/md5.txt");
  EXPECT_EQ(Str(records[1].second), "names");
  EXPECT_EQ(records[2].first, "version.txt");
  EXPECT_EQ(Str(records[2].second), "120");
  EXPECT_THROW(ReadArchive(Bytes{1, 2, 3, 4}), engine::FormatError);
}

// "lua.bin" appears as one file in the pack list, while the file list shows the records inside it
// instead. The config, split and two stale list files are in the folder but must appear in neither
// list.
TEST_F(PackTest, ListsNameThePackagedFilesAndWhatTheArchivesHold) {
  TempFolder content;
  content.Write("lua/md5.txt", "names");
  content.Write("lua/x.ormbund", "bundle");
  TempFolder package;
  package.Write("version.txt", "120");
  package.Write("bundlemap.txt", "ui/login|ui/login.ab|0\n");
  package.Write("config.txt", "[download]\nupdate_mode=0\n");
  package.Write("split.txt", "0");
  package.Write("packlist.txt", "stale");
  package.Write("files.txt", "stale");
  const Bytes archive = PackArchive(content.Path());
  WriteFile(package.Path() / "lua.bin", archive);

  const PackageLists lists = MakePackageLists(package.Path());
  auto md5 = [](std::string_view text) { return Quillmore::MD5::ComputeString(text); };
  EXPECT_EQ(lists.packlist, "bundlemap.txt|" + md5("ui/login|ui/login.ab|0\n") + "\n" + "lua.bin|" +
                                Quillmore::MD5::ComputeHashString(archive) + "\n" + "version.txt|" +
                                md5("120") + "\n");
  // A row is name, MD5, size in bytes and a fixed type field. The 23 is the length of the bundle
  // map's single line including its newline. Loose files and archive records are merged into one
  // sorted list.
  EXPECT_EQ(lists.files, "bundlemap.txt|" + md5("ui/login|ui/login.ab|0\n") + "|23|AssetType:0\n" +
                             "lua/md5.txt|" + md5("names") + "|5|AssetType:0\n" + "lua/x.ormbund|" +
                             md5("bundle") + "|6|AssetType:0\n" + "version.txt|" + md5("120") +
                             "|3|AssetType:0\n");

  // A loose file and an archive record of one name cannot both be listed.
  package.Write("lua/md5.txt", "loose");
  EXPECT_THROW(MakePackageLists(package.Path()), engine::DuplicateKeyError);
  // With the loose copy still there, the duplicate would remain a second reason for the call to
  // fail.
  fs::remove(package.Path() / "lua/md5.txt");
  // Nor can a broken archive.
  package.Write("broken.bin", "not zstd");
  EXPECT_THROW(MakePackageLists(package.Path()), engine::FormatError);
}

}  // namespace
}  // namespace zr5::pack
