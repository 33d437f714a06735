/*
 * Drives the resource layer from Lua scripts and reads the results back in C++. A test runs a
 * chunk that leaves its values in Lua globals, then evaluates expressions on those globals or
 * takes the text of the error that a chunk raises. Load operations and stages advance when a
 * script calls MoveNext, so the tests alternate such calls with frame steps; promises need the
 * frames alone. Missing assets mostly come back as nil with a log entry, while wrong arguments are
 * raised as script errors.
 */
#include "resources/resources_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/asset/asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/pool/spawn_pool.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/pool_cache/cache_manager.h"
#include "support/images.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using engine::AssetType;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::ErrorOf;
using zr5::test::Eval;

// A data folder with a template bundle and a bundle of text, bytes and a sound, and the scripts' view of
// the resources.
class ResourcesLuaTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // The manifest names the bundles that a bundle depends on, and the map names the bundle that
    // holds a resource path. These files and the bundles themselves have to be in place before
    // LoadMapAndManifest reads them.
    WriteManifest({{"ui/login.ab", {"atlas/common.ab"}}, {"atlas/common.ab", {}}, {"texts.ab", {}}});
    WriteMap(
        "ui/login|ui/login.ab|0\n"
        "atlas/common|atlas/common.ab|0\n"
        "story/intro|texts.ab|0\n"
        "story/table|texts.ab|0\n"
        "sound/click|texts.ab|0\n");
    CopyPacked("ui/login.ab");
    CopyPacked("atlas/common.ab");
    // The three bytes of the table are built with an explicit length because the second one is
    // zero: a plain literal would be cut off there and leave a single byte.
    WriteBundle("texts.ab",
                {{"assets/res/story/intro.txt", AssetType::Text, "Once upon a time"},
                 {"assets/res/story/table.bytes", AssetType::Bytes, std::string("\x01\x00\x02", 3)},
                 {"assets/res/sound/click.wav", AssetType::Audio,
                  zr5::test::AsText(zr5::test::MakeWave(1, 8000, 800))}});
    LoadMapAndManifest();
    engine::BindEngine(lua);
    BindResources(lua);
    lua.DoString("ResourceManager = Quillmore.Resources.ResourceManager");
  }
  // Runs even when an assertion has ended the test early, so the bundle mode is restored here and
  // not only in the test that changes it. The Lua state is closed before the base teardown, so
  // that script values are let go while the fixture is still up.
  void TearDown() override {
    AppConst::AssetBundleMode = true;
    lua.Close();
    BundleFixture::TearDown();
  }
  // Steps the operation held by the global `op` from Lua, one step per frame, until it is done.
  bool StepOperation(const std::string& op, int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      // The name is spliced into the code, so any Lua expression that yields an operation will do.
      // Testing before stepping means that an operation which is already finished costs no frame.
      if (!Eval<bool>(lua, op + ":MoveNext()")) return true;
      Step();
    }
    // Still running after the last allowed frame; callers assert on the result, so a stuck load
    // fails the test instead of hanging it.
    return false;
  }

  engine::LuaState lua;
};

TEST_F(ResourcesLuaTest, ScriptsLoadATextAssetFromABundle) {
  lua.DoString(R"(
    owner = Engine.SceneObject.Create("Reader")
    op = ResourceManager.LoadBundleAsync(owner, "Story/Intro", ".txt")
    path, loadedBefore, progressBefore = op.assetPath, op.hasLoaded, op.Progress
    op.OnFinish = function(finished) finishedWith = finished; finishedProgress = finished.progress end
  )");
  // This operation keeps just the lower-cased path, without a folder prefix or the extension.
  EXPECT_EQ(Eval<std::string>(lua, "path"), "story/intro");
  EXPECT_FALSE(Eval<bool>(lua, "loadedBefore"));
  EXPECT_FLOAT_EQ(Eval<float>(lua, "progressBefore"), 0);
  ASSERT_TRUE(StepOperation("op"));
  // OnFinish is taken off once it has run, so further steps cannot call it a second time.
  EXPECT_TRUE(Eval<bool>(lua, "op.hasLoaded and finishedWith ~= nil and op.OnFinish == nil"));
  // The script read this value inside the callback, so progress must already be 1 when OnFinish is
  // called.
  EXPECT_FLOAT_EQ(Eval<float>(lua, "finishedProgress"), 1);
  auto* text = Eval<engine::TextAsset*>(lua, "op:GetAsset()");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "Once upon a time");
  EXPECT_EQ(Eval<std::string>(lua, "op:GetAsset().text"), "Once upon a time");
  // "Once upon a time" is 16 bytes long.
  EXPECT_EQ(Eval<int>(lua, "#op:GetAsset().bytes"), 16);
  // The asset lives while a script holds it, after the operation has gone.
  lua.DoString("asset = op:GetAsset(); op = nil; finishedWith = nil; collectgarbage()");
  EXPECT_EQ(Eval<engine::TextAsset*>(lua, "asset"), text);

  // Blocking loads: bytes as a Lua string, a template as its scene object, none for what is missing.
  EXPECT_EQ(Eval<std::string>(lua, "ResourceManager.LoadBytesBundle('story/table')"),
            std::string("\x01\x00\x02", 3));
  EXPECT_TRUE(Eval<bool>(lua, "ResourceManager.LoadBytesBundle('story/absent') == nil"));
  EXPECT_EQ(Eval<std::string>(lua, "ResourceManager.LoadPrefabBundle('UI/Login').name"), "Login");
  LogCapture log;
  EXPECT_TRUE(Eval<bool>(lua, "ResourceManager.LoadPrefabBundle('ui/absent') == nil"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ui/absent has no assetbundle resource"));
  auto* sprite = Eval<engine::Sprite*>(
      lua, "ResourceManager.LoadSpriteFromAtlasBundle(owner, 'btn_ok', 'atlas/common')");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Name(), "btn_ok");
}

TEST_F(ResourcesLuaTest, BuiltInResourcesByTypeName) {
  Package().WriteResource("notes/hello.txt", "hello");
  EXPECT_EQ(Eval<engine::TextAsset*>(lua, "ResourceManager.LoadTextAssets('notes/hello.txt')")->Text(),
            "hello");
  // The full type name, with the extension left out, leads to the same asset as the typed call.
  EXPECT_EQ(Eval<engine::TextAsset*>(lua, "ResourceManager.LoadResource('notes/hello', 'Engine.TextAsset')"),
            Eval<engine::TextAsset*>(lua, "ResourceManager.LoadTextAssets('notes/hello')"));
  // Uses rawequal, which ignores metamethods, so the two calls must yield one and the same Lua
  // value and not two wrappers that merely compare equal. The short name "TextAsset" and the wider
  // "Engine.Asset" both match the text.
  EXPECT_TRUE(Eval<bool>(lua,
                         "rawequal(ResourceManager.LoadResource('notes/hello.txt', 'TextAsset'), "
                         "ResourceManager.LoadResource('notes/hello', 'Engine.Asset'))"));
  LogCapture log;
  // The path does exist, but as a text. Asked for as a scene object it is reported just like a
  // missing resource.
  EXPECT_TRUE(Eval<bool>(lua, "ResourceManager.LoadGameObjectAssets('notes/hello') == nil"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cant find resource: notes/hello"));
  // An unknown type name is the script's mistake and raises an error, unlike a missing asset,
  // which gives nil.
  EXPECT_EQ(ErrorOf(lua, "ResourceManager.LoadResource('notes/hello', 'Nowhere.Thing')"),
            "test:1: LoadResource: no type is named \"Nowhere.Thing\"");
}

TEST_F(ResourcesLuaTest, AudioClipPromisesCallScriptHandlers) {
  lua.DoString(R"(
    ResourceManager.LoadAudioClipBundleAsync(nil, "Sound/Click", ".wav"):Then(function(clip) loaded = clip end)
  )");
  // Nothing calls MoveNext here; the passing frames alone carry the load to its promise.
  Steps(10);
  EXPECT_NE(Eval<engine::AudioClip*>(lua, "loaded"), nullptr);

  // Outside bundle mode the promise is resolved with none at once; a failing handler is logged.
  AppConst::AssetBundleMode = false;
  LogCapture log;
  lua.DoString(R"(
    calls = 0
    ResourceManager.LoadAudioClipBundleAsync(nil, "sound/click", ".wav")
      :Then(function(clip) calls = calls + 1; wasNil = clip == nil end)
      :Then(function() error("handler failed") end)
      :Catch(function() caught = true end)
  )");
  // Read straight after the chunk with no frame in between, so the handler must have run while the
  // chunk did.
  EXPECT_EQ(Eval<int>(lua, "calls"), 1);
  // The error in the second handler goes to the log and is not handed on, so the Catch handler
  // stays uncalled.
  EXPECT_TRUE(Eval<bool>(lua, "wasNil and caught == nil"));
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "handler failed"));
}

TEST_F(ResourcesLuaTest, DelaysAndStagesAreSteppedFromScripts) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  // A delay of zero is refused on construction, which also means progress never has to be worked
  // out as a share of no time.
  EXPECT_EQ(ErrorOf(lua, "Quillmore.Resources.LoadDelayAsync.New(0)"), "test:1: 时间必须大于零！");
  engine::Time::SetTimeScale(0);  // real time counts, not scaled time
  lua.DoString(R"(
    local R = Quillmore.Resources
    a = R.LoadDelayAsync.New(1)
    b = R.LoadDelayAsync.New(2)
    stage = R.LoadStageAsync.New()
    stage:AddLoader(a, 30)
    stage:AddLoader(b, 70)
  )");
  EXPECT_EQ(Eval<int>(lua, "stage.Weight"), 100);
  EXPECT_FLOAT_EQ(Eval<float>(lua, "b.delayTime"), 2);
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()"));
  Step(0.5f);
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()"));
  // Half of a's one second has passed, and a weighs 30 of 100: 0.5 * 30 / 100 = 0.15.
  EXPECT_FLOAT_EQ(Eval<float>(lua, "stage.Progress"), 0.15f);
  Step(0.5f);
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()"));  // a is done
  // a is complete and b has not been stepped yet, so the progress is exactly a's share, 30 / 100.
  EXPECT_FLOAT_EQ(Eval<float>(lua, "stage.Progress"), 0.3f);
  // b's time runs from this step and not from its construction. Without this call the next second
  // would not count towards it.
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()"));  // b's first step
  Step(1.0f);
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()"));
  // One of b's two seconds has passed: 0.3 + 0.5 * 70 / 100 = 0.65. Had b been counting since it
  // was made, it would be complete by now.
  EXPECT_FLOAT_EQ(Eval<float>(lua, "stage.Progress"), 0.65f);
  // While b is being stepped, Current and curLoader still give the first entry, a with its weight
  // of 30.
  EXPECT_TRUE(Eval<bool>(lua, "stage.Current == a and stage.curLoader.Weight == 30"));
  Step(1.0f);
  EXPECT_TRUE(Eval<bool>(lua, "stage:MoveNext()")) << "the step that finishes the last entry";
  EXPECT_FALSE(Eval<bool>(lua, "stage:MoveNext()"));
  // A stage without a scene loader counts its scene as done.
  EXPECT_TRUE(Eval<bool>(lua, "stage:IsDone() and stage:IsSceneDone() and stage.sceneLoader == nil"));
  EXPECT_FLOAT_EQ(Eval<float>(lua, "a.progress"), 1);
}

TEST_F(ResourcesLuaTest, StagesSortAndRangeLoadWithScriptValues) {
  lua.DoString(R"(
    local R = Quillmore.Resources
    stage = R.LoadStageAsync.New()
    stage:AddRangeLoader({ R.LoadDelayAsync.New(1), R.LoadDelayAsync.New(1), R.LoadDelayAsync.New(1) }, 10)
    stage:AddLoader(R.LoadDelayAsync.New(5), 8)
    stage:Sort(function(x, y) return x.Weight > y.Weight end)
    order = {}
    for i, entry in ipairs(stage.assets) do order[i] = entry.Weight end
  )");
  // The range's weight is shared out in whole numbers: 10 / 3 gives 3 for an entry, and the
  // remainder is dropped. The total is therefore 3 * 3 + 8 = 17 and not 18.
  EXPECT_EQ(Eval<int>(lua, "stage.Weight"), 17);
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(order, ',')"), "8,3,3,3");
  // A comparer that fails (or answers no boolean) is the script's error; the entries stay whole.
  EXPECT_NE(ErrorOf(lua, "stage:Sort(function(x, y) error('no order') end)").find("no order"),
            std::string::npos);
  // A number is not taken as true, although Lua itself would treat it so in a condition.
  EXPECT_NE(ErrorOf(lua, "stage:Sort(function(x, y) return 1 end)"), "no error");
  // One that answers at random still leaves every entry once.
  lua.DoString("for i = 1, 20 do stage:AddLoader(Quillmore.Resources.LoadDelayAsync.New(1), i) end");
  // Such a comparer contradicts itself, which std::sort does not allow for and answers with
  // undefined behaviour. Whatever does the sorting must therefore stay within bounds and keep the
  // entries intact with any answers.
  lua.DoString("for i = 1, 50 do stage:Sort(function() return math.random() < 0.5 end) end");
  // The sum would give away a lost or doubled entry: 17 from the first four entries plus 1 + 2 +
  // ... + 20 = 210.
  EXPECT_EQ(Eval<int>(lua,
                      "(function() local s = 0 for _, e in ipairs(stage.assets) do s = s + e.Weight end "
                      "return s end)()"),
            17 + 210);
  lua.DoString(R"(
    stage:Sort(function(x, y) return x.Weight < y.Weight end)
    sorted = {}
    for i, e in ipairs(stage.assets) do sorted[i] = e.Weight end
  )");
  // The weights 1 to 20 together with the earlier 8, 3, 3 and 3: hence four threes, two eights and
  // 24 entries.
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(sorted, ',')"),
            "1,2,3,3,3,3,4,5,6,7,8,8,9,10,11,12,13,14,15,16,17,18,19,20");
  // Stable: entries that compare equal keep their order.
  lua.DoString(R"(
    before = stage.assets
    stage:Sort(function(x, y) return false end)
    kept = true
    for i, e in ipairs(stage.assets) do kept = kept and e.Loader == before[i].Loader end
  )");
  EXPECT_TRUE(Eval<bool>(lua, "kept"));
  EXPECT_EQ(Eval<int>(lua, "#stage.assets"), 24);
  EXPECT_TRUE(Eval<bool>(lua,
                         "(function() for _, e in ipairs(stage.assets) do if e.Loader == nil then return "
                         "false end end return true end)()"));
  EXPECT_TRUE(Eval<bool>(lua, "Quillmore.Resources.ALoadOperation.New == nil")) << "abstract: no New";

  // The stage steps its entries' operations untested: an entry without one is refused, as is a negative
  // position, and the stage stays as it was.
  const std::string refused = "a loading stage entry needs a load operation";
  // In the second snippet the nil stands first in the table. A walk that stops at the first nil
  // would take it for an empty range, which is allowed, and miss the refusal.
  const char* bad[] = {
      "stage:AddLoader(nil, 5)",
      "stage:AddRangeLoader({ nil, Quillmore.Resources.LoadDelayAsync.New(1) }, 5)",
      "stage.assets = { Quillmore.Resources.AsyncLoader.New() }",
      "stage.nextLoader = Quillmore.Resources.AsyncLoader.New()",
      "stage.curLoader = Quillmore.Resources.AsyncLoader.New()",
  };
  for (const char* code : bad) EXPECT_NE(ErrorOf(lua, code).find(refused), std::string::npos) << code;
  EXPECT_NE(ErrorOf(lua, "stage.moveIndex = -1").find("cannot be negative"), std::string::npos);
  lua.DoString("stage:AddRangeLoader({}, 1)");  // nothing to add
  // Adds three checks into one: 24 entries, a total weight of 17 + 210 and a moveIndex of 0. A
  // refused call that had changed part of the stage would show here.
  EXPECT_EQ(Eval<int>(lua, "#stage.assets + stage.Weight + stage.moveIndex"), 24 + 17 + 210);
  // The counterpart to the refusals: the same assignments go through when the entry has its
  // operation, and nextLoader may be cleared with nil.
  lua.DoString(
      "local e = Quillmore.Resources.AsyncLoader.New() e.Loader = Quillmore.Resources.LoadDelayAsync.New(1) "
      "e.Weight = 2 stage.assets = { e } stage.nextLoader = nil");
  EXPECT_EQ(Eval<int>(lua, "stage.assets[1].Weight"), 2);
  EXPECT_TRUE(Eval<bool>(lua, "stage.nextLoader == nil"));
}

TEST_F(ResourcesLuaTest, CachePoolsSpawnFromScripts) {
  // The template is loaded from its bundle once, which takes the one reference counted below.
  // After SpawnPrefabPool both pool-first loads must find it in the pool and leave that count
  // alone.
  lua.DoString(R"(
    local P = Quillmore.PoolCache
    template = ResourceManager.LoadPrefabBundle("ui/login")
    pool = P.CachePoolAsync.New("LuaBars", 5)
    pool.DebugLog = true
    sub = pool:SpawnPrefabPool(template)
    one = pool:Spawn(template, nil)
    two = pool:Spawn(template, nil)
    group = pool.MainPool
    spawned = pool:IsSpawned(one)
    pool:Despawn(one)
    back = pool:IsSpawned(one)
    cached = pool:GetCachePrefab("Login")
    pooled = ResourceManager.LoadCachePrefabBundle(pool, "UI/Login")
    op = ResourceManager.LoadCacheBundleAsync(pool, "ui/Login", ".prefab")
  )");
  EXPECT_TRUE(Eval<bool>(lua, "spawned and not back and pool:IsSpawned(two)"));
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(cached, template) and rawequal(pooled, template)"));
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(pool:GetPrefabPool('Login'), sub)"));
  // DebugLog was set to true in the script yet reads as nil, because scripts can write it but not
  // read it.
  EXPECT_TRUE(Eval<bool>(lua, "group ~= nil and pool.DebugLog == nil"));
  // Compares the first five letters only, so a suffix on the name of a spawned object does not
  // matter.
  EXPECT_EQ(Eval<std::string>(lua, "one.sceneObject.name:sub(1, 5)"), "Login");
  EXPECT_FALSE(Eval<bool>(lua, "op:MoveNext()")) << "a pooled template is done at the first step";
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(op:GetAsset(), template)"));
  EXPECT_EQ(Manager().GetRefCount("ui/login.ab"), 1) << "only the blocking load took a reference";
  lua.DoString("pool:Recycle()");
  // Recycle takes back what is still out, here the second object, which was never despawned by
  // hand.
  EXPECT_FALSE(Eval<bool>(lua, "pool:IsSpawned(two)"));
  lua.DoString("pool:Destroy(true)");
  Step();
  EXPECT_FALSE(engine::SpawnPools::Contains("LuaBars"));

  // The other constructors.
  lua.DoString(R"(
    local P = Quillmore.PoolCache
    owner = Engine.SceneObject.Create("Owner")
    P.CachePoolAsync.New("A")
    P.CachePoolAsync.New("B", false)
    owned = P.CachePoolAsync.New("C", owner, 3, false, 1)
  )");
  // A pool made with an owner hangs its group under the owner's transform.
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(owned.MainPool.transform.parent, owner.transform)"));
}

TEST_F(ResourcesLuaTest, ScriptCachesAreListedWithTheCacheManager) {
  using Quillmore::PoolCache::CacheManager;
  lua.DoString(R"(
    local P = Quillmore.PoolCache
    cache = P.CacheControl.New()
    cache:OnInit()
    P.CacheManager.Instance:AddCache(cache)
    same = rawequal(P.CacheManager.GetInstance(), P.CacheManager.Instance)
    cache:Recycle()
    P.CacheManager.Instance:RecycleAll()
    other = P.CacheControl.New()
    other:OnInit()
    other:Destroy()
  )");
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  // Two caches were set up but one entry is left: the first is not listed twice, and the destroyed
  // one is not listed at all.
  ASSERT_EQ(CacheManager::Instance()->caches.size(), 1u);
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(cache, cache)"));
  // A cache that no script holds any more goes, and the manager's entry reads none.
  lua.DoString("cache = nil; other = nil");
  // Clearing the globals frees nothing by itself; the collection has to run before the handle
  // below can read empty.
  lua.Collect();
  // The manager does not keep a cache alive. Its slot stays in the list with an empty handle, so
  // code that walks the list must allow for that.
  EXPECT_FALSE(CacheManager::Instance()->caches.at(0));

  lua.DoString("Quillmore.PoolCache.CacheManager.DestroySelf()");
  Step();
  // Capturing starts after the manager has gone, so the warning can only come from reading
  // Instance, which answers nil and does not make a new manager.
  LogCapture log;
  EXPECT_TRUE(Eval<bool>(lua, "Quillmore.PoolCache.CacheManager.Instance == nil"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "already destroyed"));
}

}  // namespace
}  // namespace Brimwick
