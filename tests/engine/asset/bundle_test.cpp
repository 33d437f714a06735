/*
 * Packs small bundles in memory with BundleWriter, loads them from memory or from a temporary
 * file, and checks what comes out. Lookups by name and type, refusals, unloading, requests that
 * finish on a later frame, and decoders for further asset types are covered. Loaded bundles are
 * state shared by the whole process and are told apart by their stored name, so the fixture
 * unloads them after a test. Asynchronous work moves only when the fixture steps the engine by a
 * frame.
 */
#include "engine/asset/bundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset/font.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/routine/routine.h"
#include "support/temp_package.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zr5::test::TempFolder;

class BundleTest : public ::testing::Test {
 protected:
  // A bundle stays loaded after the last handle to it is gone. One left over from a test would
  // block the next test's ui.ab, since a second bundle of the same name is refused.
  void TearDown() override {
    Bundle::UnloadAll(true);
    Engine::Reset();
  }
  void Step() { Engine::Get().Step(1.0f / 30); }
};

// The entries are taken by value and live until Finish returns, so the views handed to the writer
// stay valid while it works. The order given here is the index order that decides between entries
// matching the same name.
Bytes Make(std::string name, std::vector<std::tuple<std::string, AssetType, std::string>> entries) {
  BundleWriter w(std::move(name));
  for (auto& [n, t, content] : entries) w.Add(n, t, std::string_view(content));
  return w.Finish();
}

// The entries are chosen to collide: two files named x.txt in different folders, and two MainFont
// files that differ only in extension and type. Several tests rely on this order and on the exact
// contents, so a change here has to be traced through their expectations.
Bytes UiBundle() {
  // The explicit length 4 keeps the trailing zero byte of the script entry; built from the bare
  // literal, the string would end after three bytes.
  return Make("ui.ab", {{"assets/res/UI/Login.json", AssetType::Text, "\xEF\xBB\xBF{\"title\":1}"},
                        {"assets/lua/logic/game.lua.bytes", AssetType::Bytes, std::string("\x1bLJ\x00", 4)},
                        {"data/a/x.txt", AssetType::Text, "a"},
                        {"data/b/x.txt", AssetType::Text, "b"},
                        {"font/MainFont.bytes", AssetType::Bytes, "font bytes"},
                        {"font/MainFont.txt", AssetType::Text, "font text"}});
}

// Gives a marker for an absent asset as well as for one that is no TextAsset, so a failed lookup
// shows up as a plain mismatch in the comparison instead of a null dereference.
std::string Text(const std::shared_ptr<Asset>& asset) {
  auto text = std::dynamic_pointer_cast<TextAsset>(asset);
  return text ? text->Text() : "<none>";
}

TEST_F(BundleTest, LoadsTextAndByteEntriesFromMemory) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Name(), "ui.ab");
  EXPECT_EQ(
      bundle->AllAssetNames(),
      (std::vector<std::string>{"assets/res/UI/Login.json", "assets/lua/logic/game.lua.bytes", "data/a/x.txt",
                                "data/b/x.txt", "font/MainFont.bytes", "font/MainFont.txt"}));

  auto login = bundle->LoadAsset<TextAsset>("assets/res/UI/Login.json");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->Text(), "{\"title\":1}");  // the byte-order mark is not part of the text
  // Three bytes of mark and eleven of JSON make 14.
  EXPECT_EQ(login->Bytes().size(), 14u);      // but stays in the bytes
  EXPECT_EQ(login->Name(), "Login");
  EXPECT_EQ(login->EntryName(), "assets/res/UI/Login.json");
  EXPECT_EQ(login->Type(), AssetType::Text);

  // Found by its file name alone. The asset's own name loses just the last extension, which leaves
  // game.lua rather than game.
  auto script = bundle->LoadAsset<TextAsset>("game.lua.bytes");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->Bytes(), (Bytes{0x1b, 'L', 'J', 0x00}));
  EXPECT_EQ(script->Name(), "game.lua");
  EXPECT_EQ(script->Type(), AssetType::Bytes);

  // One asset per entry, shared by every load.
  EXPECT_EQ(bundle->LoadAsset("ASSETS/res/ui/login.JSON"), std::static_pointer_cast<Asset>(login));
}

TEST_F(BundleTest, NameMatchingIgnoresCaseAndAcceptsTheFileName) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  ASSERT_TRUE(bundle);
  // An empty type accepts an entry of whichever type; a given type must match as well as the name.
  struct Case {
    std::string query;
    std::optional<AssetType> type;
    std::string expected;  // entry name, or "" for none
  };
  // A query matches the full entry name, the file name, or the file name without its last
  // extension. Where several entries match, the first in index order wins: MainFont alone gives
  // the .bytes entry, while asking for Text passes over it to the .txt entry.
  const std::vector<Case> cases = {
      {"assets/res/UI/Login.json", {}, "assets/res/UI/Login.json"},
      {"Assets/Res/ui/LOGIN.json", {}, "assets/res/UI/Login.json"},
      {"login.json", {}, "assets/res/UI/Login.json"},
      {"Login", {}, "assets/res/UI/Login.json"},
      {"Login", AssetType::Text, "assets/res/UI/Login.json"},
      {"Login", AssetType::Bytes, ""},
      {"assets/res/UI/Login.json", AssetType::Bytes, ""},
      {"res/ui/login.json", {}, ""},  // part of a path is no name
      {"assets/res/UI/Login", {}, ""},
      {"game.lua.bytes", {}, "assets/lua/logic/game.lua.bytes"},
      {"game.lua", {}, "assets/lua/logic/game.lua.bytes"},
      {"game", {}, ""},               // only the last extension may be left out
      {"x.txt", {}, "data/a/x.txt"},  // the first in index order
      {"x", AssetType::Text, "data/a/x.txt"},
      {"MainFont", {}, "font/MainFont.bytes"},
      {"mainfont", AssetType::Text, "font/MainFont.txt"},
      {"", {}, ""},
      {"absent.txt", {}, ""},
  };
  for (const Case& c : cases) {
    std::shared_ptr<Asset> asset = bundle->LoadAsset(c.query, c.type);
    EXPECT_EQ(asset ? asset->EntryName() : "", c.expected) << c.query;
    // Contains takes no type, so typed cases are left out: Login as Bytes loads nothing although
    // the name itself is present.
    if (!c.type) {
      EXPECT_EQ(bundle->Contains(c.query), !c.expected.empty()) << c.query;
    }
  }
}

TEST_F(BundleTest, LoadsFromAFile) {
  TempFolder folder;
  const Bytes bytes = UiBundle();
  // The size is passed along because bundle data holds zero bytes, at which a view made from the
  // pointer alone would stop.
  const auto path =
      folder.Write("ui.ab", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  Handle<Bundle> bundle = Bundle::LoadFromFile(path.string());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(Text(bundle->LoadAsset("data/b/x.txt")), "b");
}

TEST_F(BundleTest, BadFilesAreRefusedWithTheirPathAndReason) {
  TempFolder folder;
  Bytes bytes = UiBundle();
  // Returns the path as a string, since the same spelling is needed twice: to load the file and to
  // find it quoted in the error message.
  auto write = [&](std::string_view name, const Bytes& b) {
    return folder.Write(name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size())).string();
  };
  // Changing every byte also changes the start of the file, so it is refused as no bundle at all
  // before entries matter.
  Bytes scrambled = bytes;
  for (auto& b : scrambled) b ^= 0xA7;
  // One missing byte at the end is enough to be reported as truncated.
  Bytes truncated(bytes.begin(), bytes.end() - 1);
  Bytes corrupted = bytes;
  // Flips a single bit near the end and keeps the length, so the size check passes and the
  // checksum has to catch it. The damage falls in the last entry, which is why the expected reason
  // names font/MainFont.txt.
  corrupted[corrupted.size() - 3] ^= 0x20;

  struct Case {
    std::string path;
    std::string reason;
  };
  // A folder is reported just like a missing file, and an empty file counts as no bundle rather
  // than a truncated one.
  const std::vector<Case> cases = {
      {(folder.Path() / "absent.ab").string(), "no such file"},
      {folder.Path().string(), "no such file"},
      {write("empty.ab", {}), "not a bundle"},
      {write("scrambled.ab", scrambled), "not a bundle"},
      {write("truncated.ab", truncated), "truncated"},
      {write("corrupted.ab", corrupted), "checksum mismatch in entry \"font/MainFont.txt\""},
  };
  for (const Case& c : cases) {
    // Captured anew for every case, so that a message logged for an earlier file cannot satisfy
    // the check for a later one.
    LogCapture log;
    // A refused load does not throw: it logs the path and the reason and gives a handle that is
    // none.
    EXPECT_FALSE(Bundle::LoadFromFile(c.path)) << c.path;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"" + c.path + "\"")) << c.path;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.path;
  }
  EXPECT_TRUE(Bundle::AllLoaded().empty());
}

TEST_F(BundleTest, ASecondBundleOfTheSameNameIsRefusedWhileTheFirstIsLoaded) {
  Handle<Bundle> first = Bundle::LoadFromMemory(UiBundle());
  ASSERT_TRUE(first);
  LogCapture log;
  // Other content, same stored name.
  EXPECT_FALSE(Bundle::LoadFromMemory(Make("ui.ab", {{"other.txt", AssetType::Text, "o"}})));
  // The clash is judged by the name stored in the data; different content makes no difference. The
  // refusal leaves the first bundle loaded.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "another bundle named \"ui.ab\" is already loaded"));
  EXPECT_TRUE(first);
  // A bundle without entries is valid. Its handle is dropped at once, yet the bundle stays loaded
  // and is one of the two counted at the end.
  EXPECT_TRUE(Bundle::LoadFromMemory(Make("other.ab", {})));

  // Unloading frees the name even when the assets are kept, so the same data can be loaded again.
  first->Unload(false);
  Handle<Bundle> again = Bundle::LoadFromMemory(UiBundle());
  EXPECT_TRUE(again);
  EXPECT_EQ(Bundle::AllLoaded().size(), 2u);
}

TEST_F(BundleTest, AnEngineResetUnloadsEveryBundle) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  auto text = bundle->LoadAsset<TextAsset>("Login.json");
  ASSERT_TRUE(text);
  // A reset makes existing handles none, just as an explicit unload does, so code holding a bundle
  // across a reset must test its handle again.
  Engine::Reset();
  EXPECT_FALSE(bundle);
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_TRUE(Bundle::LoadFromMemory(UiBundle()));  // the name is free again
}

TEST_F(BundleTest, UnloadMakesHandlesNoneAndOptionallyDestroysTheAssets) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  auto kept = bundle->LoadAsset<TextAsset>("data/a/x.txt");
  // With false only the bundle goes: the asset already loaded stays alive and keeps its content
  // for as long as it is held.
  bundle->Unload(false);
  EXPECT_FALSE(bundle);
  EXPECT_EQ(bundle, nullptr);
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  ASSERT_TRUE(kept->IsAlive());
  EXPECT_EQ(kept->Text(), "a");

  bundle = Bundle::LoadFromMemory(UiBundle());
  auto destroyed = bundle->LoadAsset<TextAsset>("data/a/x.txt");
  // The handle is made beside the shared pointer to show the difference after destruction. The
  // handle turns none, while the shared pointer still holds the object, which then reports that it
  // is not alive and has given up its bytes.
  Handle<TextAsset> handle(destroyed.get());
  bundle->Unload(true);
  EXPECT_FALSE(bundle);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(destroyed->IsAlive());
  EXPECT_TRUE(destroyed->Bytes().empty());
  EXPECT_TRUE(kept->IsAlive());  // loaded from the earlier copy of the bundle

  bundle = Bundle::LoadFromMemory(UiBundle());
  Bundle::UnloadAll(false);
  EXPECT_FALSE(bundle);
}

// A font keeps its entry's bytes without a copy of its own: they stay readable after its bundle unloads
// (while the font lives), and go with the font when the unload destroys it.
TEST_F(BundleTest, AFontsBytesOutliveItsBundleUntilTheFontIsDestroyed) {
  const std::string face(300, 'f');
  // Main.ttf is placed second, so its data does not begin where the first entry's does; a font
  // pointing at the wrong part of the bundle would not compare equal to the face.
  auto fontBundle = [&] {
    return Make("font.ab",
                {{"font/Other.ttf", AssetType::Font, "other"}, {"font/Main.ttf", AssetType::Font, face}});
  };
  Handle<Bundle> bundle = Bundle::LoadFromMemory(fontBundle());
  auto kept = bundle->LoadAsset<Font>("Main");
  ASSERT_TRUE(kept);
  bundle->Unload(false);
  ASSERT_TRUE(kept->IsAlive());
  EXPECT_EQ(std::string(kept->Data().begin(), kept->Data().end()), face);

  bundle = Bundle::LoadFromMemory(fontBundle());
  auto destroyed = bundle->LoadAsset<Font>("Main");
  // Taken before the unload, because the destroyed font no longer gives out its holder. It shares
  // ownership of the bytes, so a count of 1 afterwards means this local is the last owner.
  const std::shared_ptr<const void> holder = destroyed->DataHolder();
  bundle->Unload(true);
  EXPECT_FALSE(destroyed->IsAlive());
  EXPECT_TRUE(destroyed->Data().empty());
  EXPECT_FALSE(destroyed->DataHolder());
  EXPECT_EQ(holder.use_count(), 1);  // nothing else keeps the bundle's bytes
  EXPECT_EQ(std::string(kept->Data().begin(), kept->Data().end()), face);  // from the earlier copy

  // A font made from a bare span has no owner to share, so it copies the bytes; the differing
  // address shows that the caller's buffer is not referred to.
  const Font copied(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(face.data()), 4));
  EXPECT_EQ(copied.Data().size(), 4u);
  EXPECT_NE(copied.Data().data(), reinterpret_cast<const std::uint8_t*>(face.data()));
}

TEST_F(BundleTest, ABundleCannotBeRenamed) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  // Refusal of duplicates goes by the stored name, so a rename throws and must leave the name as
  // it was.
  EXPECT_THROW(bundle->SetName("other.ab"), NotSupportedError);
  EXPECT_EQ(bundle->Name(), "ui.ab");
}

TEST_F(BundleTest, AsynchronousBundleLoadsAreDoneOnALaterFrame) {
  TempFolder folder;
  const Bytes bytes = UiBundle();
  const auto path =
      folder.Write("ui.ab", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

  // Starting a request loads nothing yet, and a missing file is not reported at this point either:
  // until a frame passes, all three requests look alike.
  auto fromFile = Bundle::LoadFromFileAsync(path.string());
  auto fromMemory = Bundle::LoadFromMemoryAsync(Make("mem.ab", {{"m.txt", AssetType::Text, "m"}}));
  auto failing = Bundle::LoadFromFileAsync((folder.Path() / "absent.ab").string());
  for (auto* r : {fromFile.get(), fromMemory.get(), failing.get()}) {
    EXPECT_FALSE(r->IsDone());
    EXPECT_EQ(r->Progress(), 0.0f);
    EXPECT_FALSE(r->GetBundle());
  }
  EXPECT_TRUE(Bundle::AllLoaded().empty());

  // Begun only after the requests were made, so the error for absent.ab has to be logged during
  // the step.
  LogCapture log;
  Step();
  // A failed request also ends as done with full progress. Only the missing bundle tells it from a
  // success, so waiting code must check the result as well.
  for (auto* r : {fromFile.get(), fromMemory.get(), failing.get()}) {
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Progress(), 1.0f);
  }
  ASSERT_TRUE(fromFile->GetBundle());
  EXPECT_EQ(fromFile->GetBundle()->Name(), "ui.ab");
  ASSERT_TRUE(fromMemory->GetBundle());
  EXPECT_EQ(Text(fromMemory->GetBundle()->LoadAsset("m")), "m");
  EXPECT_FALSE(failing->GetBundle());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "absent.ab"));
}

TEST_F(BundleTest, AsynchronousAssetLoadsAreDoneOnALaterFrame) {
  Handle<Bundle> bundle = Bundle::LoadFromMemory(UiBundle());
  auto login = bundle->LoadAssetAsync("Login");
  // The type takes part in the choice just as in a direct load, giving the .txt entry instead of
  // the .bytes one that comes first.
  auto typed = bundle->LoadAssetAsync("MainFont", AssetType::Text);
  auto missing = bundle->LoadAssetAsync("absent");
  EXPECT_FALSE(login->IsDone());
  EXPECT_FALSE(login->GetAsset());
  Step();
  ASSERT_TRUE(login->IsDone());
  EXPECT_EQ(login->GetAsset<TextAsset>()->Text(), "{\"title\":1}");
  EXPECT_EQ(typed->GetAsset()->EntryName(), "font/MainFont.txt");
  EXPECT_TRUE(missing->IsDone());
  EXPECT_FALSE(missing->GetAsset());

  // A bundle unloaded before the frame gives nothing.
  auto late = bundle->LoadAssetAsync("Login");
  // The request outlives the bundle it was made from. It must still finish, with no asset, or a
  // routine waiting on it would never go on.
  bundle->Unload(true);
  Step();
  EXPECT_TRUE(late->IsDone());
  EXPECT_FALSE(late->GetAsset());
}

class Loader : public Component {
  ZR5_TYPE(Loader, Component, "Test.Loader")
 public:
  std::vector<std::string> log;
};

// The bytes are taken by value because a coroutine keeps its parameters in its own frame across
// suspensions; a reference to the caller's temporary would dangle after the first await. The frame
// count is read after that await, so the differences count whole frames: the bundle request
// started on frame n is done on n + 1, and the asset request started there on n + 2.
Routine LoadBoth(Loader* self, Bytes bytes) {
  co_await NextFrame{};  // from here on inside a frame
  const int start = Time::FrameCount();
  auto request = Bundle::LoadFromMemoryAsync(std::move(bytes));
  co_await request;
  self->log.push_back("bundle after " + std::to_string(Time::FrameCount() - start));
  Handle<Bundle> bundle = request->GetBundle();
  auto asset = bundle->LoadAssetAsync("x.txt");
  co_await asset;
  self->log.push_back("asset after " + std::to_string(Time::FrameCount() - start) + ": " +
                      asset->GetAsset<TextAsset>()->Text());
}

TEST_F(BundleTest, RoutinesAwaitRequests) {
  Loader* loader = SceneObject::Create("loader")->AddComponent<Loader>();
  Step();
  loader->StartRoutine(LoadBoth(loader, UiBundle()));
  // Five steps are more than the routine's three awaits need, and the log must still hold just the
  // two lines.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(loader->log, (std::vector<std::string>{"bundle after 1", "asset after 2: a"}));
}

// ---- decoders of other asset types ----

class Note : public Asset {
  ZR5_TYPE(Note, Asset, "Test.Note")
 public:
  std::string words;
  // Shared ownership keeps the attached text's object in existence as long as the note.
  std::shared_ptr<TextAsset> attachment;
};

// The entry's content selects the outcome: throwing FormatError, returning null, loading another
// entry of the same bundle, or asking for itself. Whatever else the content is, it becomes the
// note's words.
std::shared_ptr<Asset> DecodeNote(const AssetSource& source) {
  const std::string content(source.bytes.begin(), source.bytes.end());
  if (content == "throw") throw FormatError("not a note");
  if (content == "nothing") return nullptr;
  auto note = std::make_shared<Note>();
  note->words = content;
  // Decoders may load the entries they refer to; an entry referring to itself is refused.
  if (content.starts_with("see ")) note->attachment = source.bundle.LoadAsset<TextAsset>(content.substr(4));
  // The nested load is refused and logged, and its result is dropped, so the note itself is still
  // returned.
  if (content == "self") source.bundle.LoadAsset(source.entry.name);
  return note;
}

TEST_F(BundleTest, RegisteredDecodersServeTheirTypes) {
  // A kind of the program's own, beside the engine's (900 stays unknown for the decoders' own test).
  // Decoders stay registered for the process, as the engine's do: this one is registered once.
  const auto kNote = static_cast<AssetType>(950);
  const auto kUnknown = static_cast<AssetType>(951);
  // A local static is initialised once per process, so running this test again in the same process
  // does not register the type twice, which would throw.
  static const bool registered = (AssetDecoders::Register(kNote, DecodeNote), true);
  (void)registered;
  EXPECT_THROW(AssetDecoders::Register(kNote, [](const AssetSource&) { return nullptr; }), DuplicateKeyError);
  // The engine's own types are taken already, so a program can't replace the text decoder by
  // registering another.
  EXPECT_THROW(AssetDecoders::Register(AssetType::Text, [](const AssetSource&) { return nullptr; }),
               DuplicateKeyError);

  Handle<Bundle> bundle = Bundle::LoadFromMemory(Make("notes.ab", {{"n/plain.note", kNote, "hello"},
                                                                   {"n/ref.note", kNote, "see t.txt"},
                                                                   {"t.txt", AssetType::Text, "attached"},
                                                                   {"n/bad.note", kNote, "throw"},
                                                                   {"n/empty.note", kNote, "nothing"},
                                                                   {"n/self.note", kNote, "self"},
                                                                   {"odd.bin", kUnknown, "?"}}));
  // An entry of unknown type does not stop the bundle from loading; the error comes when that
  // entry is asked for.
  ASSERT_TRUE(bundle);
  auto plain = bundle->LoadAsset<Note>("plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->words, "hello");
  EXPECT_EQ(plain->Name(), "plain");
  EXPECT_EQ(plain->Type(), kNote);
  // The entry exists and decodes, but a Note is no TextAsset, so the typed load gives none.
  EXPECT_FALSE(bundle->LoadAsset<TextAsset>("plain"));
  auto ref = bundle->LoadAsset<Note>("n/ref.note");
  ASSERT_TRUE(ref && ref->attachment);
  EXPECT_EQ(ref->attachment->Text(), "attached");

  struct Case {
    std::string name;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{{"n/bad.note", "asset \"n/bad.note\" cannot be decoded: not a note"},
                                         {"n/empty.note", "asset \"n/empty.note\" decoded to nothing"},
                                         {"n/self.note", "asset \"n/self.note\" refers to itself"},
                                         {"odd.bin", "no decoder for asset type 951 of \"odd.bin\""}}) {
    LogCapture log;
    std::shared_ptr<Asset> asset = bundle->LoadAsset(c.name);
    EXPECT_EQ(asset != nullptr, c.name == "n/self.note") << c.name;  // that one decodes without its reference
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.name;
  }

  // Loading everything runs into the failing entries again; this capture takes the errors expected
  // from them.
  LogCapture quiet;
  std::vector<std::string> names;
  for (const auto& asset : bundle->LoadAllAssets(kNote)) names.push_back(asset->EntryName());
  EXPECT_EQ(names, (std::vector<std::string>{"n/plain.note", "n/ref.note", "n/self.note"}));
  // Of seven entries, three notes and one text load. The throwing note, the empty note and the odd
  // entry are left out without spoiling the rest.
  EXPECT_EQ(bundle->LoadAllAssets().size(), 4u);  // the text entry joins; the odd entry has no decoder
}

}  // namespace
}  // namespace engine
