#include "core/script/lua_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/facade.h"
#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "foundation/crypto/crypto.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "tools/pack/pack.h"

namespace Brimwick {
namespace {

namespace fs = std::filesystem;

// A script folder written by the test, packed into the data folder's "lua/" by the packing tool.
class LuaHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConst::LuaBundleMode = true;
    AppConst::LuaByteMode = false;
    host = engine::SceneObject::Create("host");
    manager = host->AddComponent<LuaManager>();
  }
  void TearDown() override { engine::Engine::Reset(); }

  void Script(const std::string& relative, const std::string& code) {
    package.Folder().Write("scripts/" + relative, code);
  }
  fs::path LuaFolder() const { return package.PersistentPath() / "zr5" / "lua"; }
  zr5::pack::ScriptPackResult Pack() {
    return zr5::pack::PackScripts(package.Folder().Path() / "scripts", LuaFolder());
  }
  // Rewrites the scrambled name list from (key, name) pairs.
  void WriteNameList(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<zr5::pack::ScriptBundle> bundles;
    for (auto& [key, name] : items) bundles.push_back({name, key, {}});
    std::string text = zr5::pack::ScriptNameList(bundles);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    Quillmore::Crypto::SimpleCrypto(bytes, Quillmore::Crypto::ScriptMask);
    zr5::pack::WriteFile(LuaFolder() / "md5.txt", bytes);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.0f / 30);
  }

  zr5::test::TempPackage package;
  engine::SceneObject* host = nullptr;
  LuaManager* manager = nullptr;
};

TEST_F(LuaHostTest, BootsFromPackedBundlesIntoMainThenBeats) {
  Script("Main.lua",
         "calls = 0\n beats = 0\n"
         "function Main() calls = calls + 1; beatsAtMain = beats end\n"
         "UpdateBeat:Add(function() beats = beats + 1 end)\n");
  Script("Logic/Game.lua", "Game = { started = true }");
  Script("Logic/Deep/Sub/Thing.lua", "Thing = 1");
  auto packed = Pack();
  // One bundle moved into a sub-folder of "lua/", with the name list saying so.
  std::vector<std::pair<std::string, std::string>> items;
  for (auto& b : packed.bundles) {
    std::string key = b.key;
    if (b.name == "lua_logic.ormbund") {
      fs::create_directories(LuaFolder() / "more");
      fs::rename(LuaFolder() / b.key, LuaFolder() / "more" / b.key);
      key = "more/" + b.key;
    }
    items.emplace_back(key, b.name);
  }
  WriteNameList(items);

  std::vector<float> progress;
  manager->bundleProgress = [&](float p) { progress.push_back(p); };
  int completions = 0;
  manager->InitStart([&] { ++completions; });
  EXPECT_EQ(progress, std::vector<float>{0});  // the bundles load one per frame step
  EXPECT_FALSE(manager->MainHasRun());
  Steps(1);
  EXPECT_EQ(progress.size(), 2u);
  Steps(5);
  EXPECT_EQ(progress, (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
  ASSERT_EQ(completions, 1);
  EXPECT_TRUE(manager->MainHasRun());
  engine::LuaState& lua = *manager->mainLua();
  EXPECT_EQ(zr5::test::Eval<int>(lua, "calls"), 1);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "beatsAtMain"), 0);  // no beat while Main.lua and Main ran
  int before = zr5::test::Eval<int>(lua, "beats");
  Steps(2);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "beats"), before + 2);
  manager->DoFile("Logic/Game");
  manager->DoFile("Logic/Deep/Sub/Thing");
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "Game.started"));
  EXPECT_EQ(zr5::test::Eval<int>(lua, "Thing"), 1);
}

TEST_F(LuaHostTest, EntriesMissingFromTheNameListAreSkippedAndCounted) {
  Script("Main.lua", "function Main() end");
  Script("A/a.lua", "");
  Script("B/b.lua", "");
  auto packed = Pack();
  std::vector<std::pair<std::string, std::string>> items;
  for (auto& b : packed.bundles)
    if (b.name == "lua.ormbund") items.emplace_back(b.key, b.name);
  WriteNameList(items);  // the two folder bundles are not named
  std::vector<float> progress;
  manager->bundleProgress = [&](float p) { progress.push_back(p); };
  int completions = 0;
  manager->InitStart([&] { ++completions; });
  Steps(4);
  EXPECT_EQ(completions, 1);
  // Sorted file names decide where "lua" comes in the list; its report counts the skipped ones before it.
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_GT(progress[1], 0.0f);
  EXPECT_EQ(manager->Loader()->RegisteredBundles(), std::vector<std::string>{"lua"});
}

TEST_F(LuaHostTest, MissingOrBrokenNameListStillCompletes) {
  Script("Main.lua", "function Main() end");
  Pack();
  // The data folder's name list is outside input: hostile texts are refusals like a broken one (nesting
  // past the JSON bound, a number beyond a double, values of the wrong kind).
  const std::string deep = R"({"items": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  for (const std::string& content :
       {std::string(), std::string("{not json"), deep, std::string(R"({"items": [{"md5": 1e999}]})"),
        std::string(R"({"items": [{"md5": 5, "name": "lua"}]})"), std::string(R"({"items": [7]})"),
        std::string("[1]")}) {
    SCOPED_TRACE(content.substr(0, 40));
    if (content.empty()) {
      fs::remove(LuaFolder() / "md5.txt");
    } else {
      std::vector<std::uint8_t> bytes(content.begin(), content.end());
      Quillmore::Crypto::SimpleCrypto(bytes, Quillmore::Crypto::ScriptMask);
      zr5::pack::WriteFile(LuaFolder() / "md5.txt", bytes);
    }
    engine::LogCapture log;
    bool reached = false;
    bool mainFailed = false;
    manager->InitStart([&] { reached = true; });
    Steps(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "md5.txt"));
    // No bundle: "Main.lua" cannot be opened, which ends the sequence before the completion.
    mainFailed = log.Contains("cannot open Main.lua: No such file or directory");
    EXPECT_TRUE(mainFailed);
    EXPECT_FALSE(reached);
    EXPECT_FALSE(manager->MainHasRun());
    manager->Close();
  }
}

TEST_F(LuaHostTest, TheOneByOneBundleLoadingRegistersEachAtOnceAndIsQuietUnderReview) {
  // The state comes from the source folders; the bundles wait in the data folder.
  AppConst::LuaBundleMode = false;
  package.Folder().Write("package/Brimwick/Lua/Main.lua", "function Main() end");
  Script("Main.lua", "");
  Script("Logic/Game.lua", "Game = { started = true }");
  Pack();
  for (const bool review : {false, true}) {
    SCOPED_TRACE(review);
    manager->InitStart(nullptr);
    LuaManager::reviewCheck.Install([review] { return review; });
    std::vector<float> progress;
    manager->bundleProgress = [&](float p) { progress.push_back(p); };
    int completions = 0;
    manager->LoadBundleIOS([&] { ++completions; });
    EXPECT_EQ(manager->Loader()->RegisteredBundles().size(), 1u) << "registered at once, one per frame step";
    Steps(1);
    EXPECT_EQ(completions, 0);
    Steps(3);
    EXPECT_EQ(completions, 1);
    // The index of the file just added over the count: the last report is below 1.
    EXPECT_EQ(progress, review ? std::vector<float>{0} : (std::vector<float>{0, 0, 0.5f}));
    EXPECT_TRUE(manager->Loader()->NameMap().empty()) << "the name map is emptied after the last file";
    EXPECT_EQ(manager->Loader()->RegisteredBundles(), (std::vector<std::string>{"lua", "lua_logic"}));
    manager->Close();  // unloads the bundles for the next round
  }
}

TEST_F(LuaHostTest, ErrorInsideMainStopsTheSequence) {
  Script("Main.lua", "function Main() error('main broke') end");
  Pack();
  engine::LogCapture log;
  bool completed = false;
  manager->InitStart([&] { completed = true; });
  Steps(3);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(manager->MainHasRun());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "main broke"));
  EXPECT_EQ(host->GetComponent<engine::LuaLooper>(), nullptr);  // the looper never started
}

TEST_F(LuaHostTest, ModulesAndMissingScripts) {
  Script("Main.lua", "function Main() end");
  Script("Logic/Answer.lua", "ran = (ran or 0) + 1 return 42, 'second'");
  Pack();
  manager->InitStart(nullptr);
  Steps(3);
  engine::LuaState& lua = *manager->mainLua();
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "require('cjson').encode({1})"), "[1]");
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "tostring(require('cjson.safe').decode('{'))"), "nil");
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "type(require('lpeg').match)"), "function");
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "type(require('socket.core').gettime)"), "function");
  EXPECT_EQ(zr5::test::Eval<int>(lua, "bit.bor(1, 2)"), 3);
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "type(require('pb'))"), "table");
  // A chunk's first result, through the same loader; each call runs the file again.
  EXPECT_EQ(manager->DoFile<int>("Logic/Answer"), 42);
  EXPECT_EQ(manager->DoFile<int>("Logic/Answer"), 42);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "ran"), 2);
  EXPECT_THROW(manager->DoFile<std::string>("Logic/Nowhere"), engine::LuaError);
  // The JIT is still on: turning it off is the game manager's step.
  try {
    manager->DoFile("Logic/Nowhere");
    ADD_FAILURE() << "no error";
  } catch (const engine::LuaError& e) {
    EXPECT_EQ(e.Message(), "cannot open Logic/Nowhere: No such file or directory");
  }
  // Only the loader serves scripts: nothing comes from the working folder.
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "package.path"), "");
}

TEST_F(LuaHostTest, CloseThenInitStartGivesFreshGlobals) {
  Script("Main.lua", "function Main() counter = (counter or 0) + 1 end");
  Pack();
  manager->InitStart(nullptr);
  Steps(3);
  manager->mainLua()->DoString("leftover = 42");
  manager->Close();
  EXPECT_EQ(manager->mainLua(), nullptr);
  manager->InitStart(nullptr);
  Steps(3);
  EXPECT_EQ(zr5::test::Eval<int>(*manager->mainLua(), "counter"), 1);
  EXPECT_EQ(zr5::test::Eval<std::string>(*manager->mainLua(), "tostring(leftover)"), "nil");
}

// The game's scripts and the binding runtime's own come from the source folders beside each other.
TEST_F(LuaHostTest, DevelopmentModeReadsSourceFoldersAndCompletesAtOnce) {
  AppConst::LuaBundleMode = false;
  package.Folder().Write("package/Brimwick/Lua/Main.lua",
                         "function Main() fromSource = true helper = require('binding_helper') end");
  package.Folder().Write("package/Binding/Lua/binding_helper.lua", "return { from = 'binding' }");
  bool completed = false;
  manager->InitStart([&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_TRUE(zr5::test::Eval<bool>(*manager->mainLua(), "fromSource"));
  EXPECT_EQ(zr5::test::Eval<std::string>(*manager->mainLua(), "helper.from"), "binding");
}

TEST_F(LuaHostTest, CallsWithoutStateOrFunctionDoNothing) {
  engine::LogCapture log;
  manager->CallFunction("Game.OnInitOK");
  manager->LuaGC();
  Script("Main.lua", "function Main() end Game = {}");
  Pack();
  manager->InitStart(nullptr);
  Steps(3);
  manager->CallFunction("Game.Missing", 1, "x");
  manager->CallFunction("Nothing.At.All");
  EXPECT_TRUE(log.Entries().empty());
}

// The memory clean: the engine's unload of what nothing uses, then a full collection of the facade's Lua
// state.
TEST_F(LuaHostTest, ClearMemoryUnloadsUnusedAssetsThenCollectsTheFacadesState) {
  engine::BundleWriter writer("clean.ab");
  writer.Add("a.txt", engine::AssetType::Text, std::string_view("a"));
  engine::Handle<engine::Bundle> bundle = engine::Bundle::LoadFromMemory(writer.Finish());
  std::weak_ptr<engine::Asset> decoded = bundle->LoadAsset("a.txt");

  LuaManager* registered = AppFacade::Instance().AddManager<LuaManager>();
  Script("Main.lua", "function Main() end");
  Pack();
  registered->InitStart(nullptr);
  Steps(3);
  engine::LuaState& lua = *registered->mainLua();
  lua.DoString("collectgarbage('stop') garbage = {} for i = 1, 100000 do garbage[i] = {} end garbage = nil");
  const double before = zr5::test::Eval<double>(lua, "collectgarbage('count')");
  Util::ClearMemory();
  EXPECT_TRUE(decoded.expired());
  EXPECT_LT(zr5::test::Eval<double>(lua, "collectgarbage('count')"), before / 2);
  engine::Bundle::UnloadAll(true);
}

// Without start-up's hooks a state has the classes of the libraries below the host and its own; with
// them, the hook binds instead.
TEST_F(LuaHostTest, StartUpsHooksBindTheClassesOfEachNewState) {
  Script("Main.lua", "function Main() end");
  Pack();
  manager->InitStart(nullptr);
  Steps(3);
  EXPECT_EQ(zr5::test::Eval<std::string>(*manager->mainLua(), "type(Brimwick.Util) .. type(Brimwick.Base)"),
            "tabletable");
  EXPECT_EQ(zr5::test::Eval<std::string>(*manager->mainLua(), "type(Util)"), "nil") << "no simple names";
  manager->Close();

  LuaManager::stateHooks.Install({.bind = [](engine::LuaState& lua) { lua.DoString("bound = true"); }});
  manager->InitStart(nullptr);
  Steps(3);
  EXPECT_TRUE(zr5::test::Eval<bool>(*manager->mainLua(), "bound"));
  EXPECT_EQ(zr5::test::Eval<std::string>(*manager->mainLua(), "type(Brimwick)"), "nil")
      << "the hook binds instead";
  manager->Close();
  LuaManager::stateHooks.Reset();
}

TEST(UtilCallMethodTest, DoesNothingBeforeTheLuaManagerExists) {
  engine::LogCapture log;
  Util::CallMethod("Game", "OnInitOK", 1);
  Util::ClearMemory();
  EXPECT_TRUE(log.Entries().empty());
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Brimwick
