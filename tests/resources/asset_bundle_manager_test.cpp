/*
 * Drives the bundle manager through its whole life: start-up, fetches, clears and the periodic
 * clean. Start-up reads the map, which gives keys their bundles and bundles their load types, and
 * then the manifest, which gives the dependencies; this order matters because the preload set is
 * built from the types. A fetch loads dependencies first and keeps two counts per record, refCount
 * for direct fetches and depCount for uses as a dependency, which Clear later weighs together with
 * the load type. Asynchronous fetches mark their bundles in bundleLoadingQueue, which blocking
 * fetches respect. Routines advance only when a test steps frames, so states halfway through a
 * load can be checked.
 */
#include "resources/asset_bundle_manager.h"

#include <gtest/gtest.h>

#include "engine/asset/font.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/ui/text.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"

namespace Quillmore {
namespace {

using engine::AssetType;
using engine::Bundle;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using Strings = std::vector<std::string>;

// Adds no set-up of its own, so a test here writes the map, manifest and bundles it needs before
// it calls the manager.
class AssetBundleManagerTest : public zr5::test::BundleFixture {};

// ---- The bundle map ----

TEST_F(AssetBundleManagerTest, TheBundleMapReadsKeysBundlesAndTypes) {
  // A line is key|bundle|type, with further fields ignored and either line ending accepted. The
  // atlas keys lose their "-1" and "-2" part, so both lines write to "atlas/common".
  WriteMap(
      "ui/login|ui/login.ab|0\n"
      "\n"
      "atlas/common-1|atlas/common_a.ab|0\r\n"
      "atlas/common-2|atlas/common_b.ab|  1 \n"
      "  ui/a b|ui/x y.ab |2|extra|fields  \n"
      "ui/limited|ui/shared.ab|2\n"
      "ui/later|ui/shared.ab|1\n"
      "ui/odd|ui/odd.ab|7\n");
  AssetBundleManager& m = Manager();
  m.LoadAssetbundleMap();
  EXPECT_EQ(m.assetbundleMap.at("ui/login"), "ui/login.ab");
  // Lines of one atlas share the atlas name; the later line decides its bundle.
  EXPECT_EQ(m.assetbundleMap.at("atlas/common"), "atlas/common_b.ab");
  // Atlas parts are the exception to the rule that a repeated key stops the read: the second one
  // overwrites the first.
  EXPECT_FALSE(m.assetbundleMap.count("atlas/common-1"));
  EXPECT_EQ(m.bundleLoadTypeMap.at("atlas/common_b.ab").type, LoadType::Preload) << "blanks around the type";
  // Only the line's two ends are trimmed.
  EXPECT_EQ(m.assetbundleMap.at("ui/a b"), "ui/x y.ab ");
  // The first line that names a bundle fixes its type.
  EXPECT_EQ(m.bundleLoadTypeMap.at("ui/shared.ab").type, LoadType::Limited);
  // The line of ui/later says 1, but its bundle was already fixed at 2 by ui/limited. The type
  // belongs to the bundle, and a key only reaches it through its bundle.
  EXPECT_EQ(m.GetAssetLoadType("ui/later"), LoadType::Limited);
  EXPECT_EQ(static_cast<int>(m.GetAssetLoadType("ui/odd")), 7) << "kept as read, acts like None";
  EXPECT_EQ(m.GetAssetLoadType("absent"), LoadType::None);
}

TEST_F(AssetBundleManagerTest, BadBundleMapLinesStopTheRead) {
  // One bad map text, a part of the message it must raise, and whether key "a" is in the map
  // afterwards.
  struct Case {
    std::string text;
    std::string error;
    bool firstLineRead;
  };
  for (const Case& c : std::vector<Case>{
           {"a|a.ab|0\nb|b.ab|1\na|a.ab|0\n", "a is already exists", true},
           {"a|a.ab|0\nb|b.ab\n", "line 2", true},
           {"a|a.ab|zero\n", "is not a number", false},
           {"   \n", "line 1", false},  // only empty lines are skipped
       }) {
    AssetBundleManager m;  // a plain instance per case; the singleton is not needed to read a map
    WriteMap(c.text);
    try {
      m.LoadAssetbundleMap();
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // In the "zero" case the bad field is on the first line itself and the key is absent
    // afterwards, so a line is stored only once its type has been parsed.
    EXPECT_EQ(m.assetbundleMap.count("a") == 1, c.firstLineRead) << "lines before the failure stay read";
  }
}

// ---- The manifest and the preload set ----

TEST_F(AssetBundleManagerTest, ThePreloadSetPromotesTheDependenciesOfPreloadBundles) {
  // The chain res.ab, dep_none.ab, deep.ab provides an indirect dependency. unmapped.ab stands in
  // the manifest but not in the map, so it has no type and cannot start a promotion.
  WriteManifest({{"res.ab", {"dep_new.ab", "dep_none.ab", "dep_pre.ab"}},
                 {"dep_new.ab", {}},
                 {"dep_none.ab", {"deep.ab"}},
                 {"dep_pre.ab", {}},
                 {"deep.ab", {}},
                 {"only_tmp.ab", {"tmp/x.ab"}},
                 {"plain.ab", {"plain_dep.ab"}},
                 {"plain_dep.ab", {}},
                 {"unmapped.ab", {"dep_new.ab"}}});
  WriteMap(
      "k1|res.ab|1\n"
      "k2|dep_none.ab|0\n"
      "k3|dep_pre.ab|1\n"
      "k4|only_tmp.ab|1\n"
      "k5|plain.ab|0\n");
  AssetBundleManager& m = Manager();
  // The map comes first: with no types read yet, LoadManifest would find no Preload bundle and
  // promote nothing.
  m.LoadAssetbundleMap();
  std::optional<PreloadSet> set = m.LoadManifest();
  ASSERT_TRUE(set);
  ASSERT_TRUE(m.allBundleManifest);
  std::vector<std::pair<std::string, LoadType>> items;
  for (const AssetMap& a : set->Items()) items.emplace_back(a.name, a.type);
  // res.ab's dependencies, direct and indirect, in the manifest's order: dep_new.ab (no type), deep.ab (no
  // type) and dep_none.ab (None) are promoted and listed, res.ab's own record after the first of them and
  // once; dep_pre.ab was Preload already and is not listed through res.ab. only_tmp.ab's one dependency is
  // never loaded, so it is not in the set; plain.ab is not Preload, so its dependency is not promoted.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, LoadType>>{{"dep_new.ab", LoadType::Preload},
                                                                  {"res.ab", LoadType::Preload},
                                                                  {"deep.ab", LoadType::Preload},
                                                                  {"dep_none.ab", LoadType::Preload}}));
  EXPECT_EQ(m.bundleLoadTypeMap.at("dep_new.ab").type, LoadType::Preload);
  // The skipped dependency does not even get a type record, so nothing later can treat it as
  // resident.
  EXPECT_FALSE(m.bundleLoadTypeMap.count("tmp/x.ab"));
  EXPECT_FALSE(m.bundleLoadTypeMap.count("plain_dep.ab"));
  EXPECT_EQ(*m.GetAllDependencies("dep_none.ab"), Strings{"deep.ab"});
  EXPECT_EQ(m.GetAllDependencies("dep_none.ab"), m.GetAllDependencies("dep_none.ab")) << "cached and shared";
  // A bundle the manifest does not list gives an empty list, not null, so callers can walk the
  // result without a check.
  EXPECT_TRUE(m.GetAllDependencies("not_listed.ab")->empty());
}

TEST_F(AssetBundleManagerTest, AMissingOrUnreadableManifestGivesNoOrAnEmptySet) {
  AssetBundleManager& m = Manager();
  {
    LogCapture log;
    // No file gives nullopt, while a file that cannot be read as a bundle gives a set with no
    // items. Callers have to expect both.
    EXPECT_EQ(m.LoadManifest(), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "no manifest file exists in " + (DataFolder() / "android.ab").string()));
  }
  Package().Folder().Write("persistent/zr5/android.ab", "not a bundle");
  LogCapture log;
  std::optional<PreloadSet> set = m.LoadManifest();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 0u);
  EXPECT_EQ(m.allBundleManifest, nullptr);
  // Dependencies can still be asked for without a manifest; the answer is an empty list.
  EXPECT_TRUE(m.GetAllDependencies("any.ab")->empty());
}

TEST_F(AssetBundleManagerTest, AssetBundleInitPreloadsOneBundleAtATimeAndReportsProgress) {
  // b.ab has no line in the map below. It is preloaded only because a.ab is Preload and depends on
  // it.
  WriteManifest({{"a.ab", {"b.ab"}}, {"b.ab", {}}, {"c.ab", {}}});
  WriteMap("ka|a.ab|1\nkc|c.ab|1\n");
  WriteBundle("a.ab");
  WriteBundle("b.ab");
  AssetBundleManager& m = Manager();
  std::vector<float> progress;
  const auto token = m.onProgressChange.Add([&](float p) { progress.push_back(p); });
  int called = 0;
  // The progress handler is added before this call, so no report can be missed.
  m.AssetBundleInit([&] { ++called; });
  EXPECT_EQ(m.preloadCount, 2);  // b.ab then a.ab; c.ab has no dependency to preload
  Steps(6);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(m.curIndex, 2);
  // b.ab is an item of the preload set in its own right, so its load counts as a direct fetch in
  // refCount.
  EXPECT_EQ(m.GetRefCount("b.ab"), 1);
  EXPECT_EQ(m.GetRefCount("a.ab"), 1);
  // b.ab was loaded before a.ab.
  std::vector<std::string> order;
  for (const auto& b : Bundle::AllLoaded()) order.push_back(b->Name());
  EXPECT_EQ(order, (Strings{"b.ab", "a.ab"}));
  // (p + curIndex + 1) / count * 0.5 in the frames where a request is pending; the request is done in the
  // frame after it was made.
  EXPECT_EQ(progress, (std::vector<float>{0.5f, 0.75f}));
  // The handler refers to a local vector, so it has to come off before that vector is destroyed.
  m.onProgressChange.Remove(token);
}

TEST_F(AssetBundleManagerTest, StartUpGoesOnWhenTheMapFailsOrTheManifestIsMissing) {
  WriteMap("a|a.ab|0\na|a.ab|0\n");
  AssetBundleManager& m = Manager();
  bool progressRaised = false;
  m.onProgressChange.Add([&](float) { progressRaised = true; });
  LogCapture log;
  int called = 0;
  // The map's exception is caught and logged inside this call, and the missing manifest counts as
  // nothing to preload. Neither may keep the callback from running, or start-up would hang.
  m.AssetBundleInit([&] { ++called; });
  EXPECT_EQ(called, 1) << "an empty preload set calls back in the routine's first step";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "a is already exists"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no manifest file exists in"));
  EXPECT_EQ(m.assetbundleMap.at("a"), "a.ab") << "what was read stays";
  Steps(2);
  // Progress is raised per pending bundle request, so an empty set raises none, even in later
  // frames.
  EXPECT_FALSE(progressRaised);
}

TEST_F(AssetBundleManagerTest, OutsideBundleModeOnlyTheCallbackRunsAndEverythingExists) {
  // The mode is static state and not part of the manager, so the test puts it back by hand at its
  // end.
  Brimwick::AppConst::AssetBundleMode = false;
  AssetBundleManager& m = Manager();
  int called = 0;
  m.AssetBundleInit([&] { ++called; });
  EXPECT_EQ(called, 1);
  // Outside bundle mode no map or file is consulted, so any name is reported as existing.
  EXPECT_TRUE(m.AssetExist("anything"));
  m.StartRoutine(m.PreloadShaderAndFont());
  // The preload routine does nothing in this mode; neither a record nor a bundle appears.
  EXPECT_FALSE(m.IsBundleLoaded("shader.ab"));
  Brimwick::AppConst::AssetBundleMode = true;
}

// ---- Resident bundles from the package ----

TEST_F(AssetBundleManagerTest, ResidentBundlesComeFromThePackageAndFillTheFontAndShaders) {
  // The resident bundles are put in the package here, not in the data folder that ordinary fetches
  // read.
  CopyPacked("shader.ab", /*toPackage=*/true);
  CopyPacked("font.ab", /*toPackage=*/true);
  AssetBundleManager& m = Manager();
  engine::RoutineHandle routine = m.StartRoutine(m.PreloadShaderAndFont());
  Steps(6);
  EXPECT_FALSE(routine.IsRunning());
  ASSERT_TRUE(m.font);
  EXPECT_EQ(m.font->Name(), "MainFont");
  // The UI's shared font must be the same object as the manager's, not a second copy, hence the
  // comparison of pointers.
  EXPECT_EQ(engine::SharedUiFont::Get().Get(), m.font.get());
  engine::Shader* scale = m.GetShader("Custom/ScaleEffect");
  ASSERT_NE(scale, nullptr);
  EXPECT_TRUE(scale->HasProperty("_Scale"));
  EXPECT_NE(m.GetShader("Custom/WaveEffect"), nullptr);
  EXPECT_EQ(m.GetShader("Custom/None"), nullptr);
  // A resident bundle ends the routine with a count of 2, where one ordinary fetch leaves 1.
  EXPECT_EQ(m.GetRefCount("shader.ab"), 2);
  EXPECT_EQ(m.GetRefCount("font.ab"), 2);
  // No map was read in this test, so this type was set by the routine itself. It is what makes the
  // Clear below pass the bundle over.
  EXPECT_EQ(m.bundleLoadTypeMap.at("font.ab").type, LoadType::Preload);
  m.Clear();
  EXPECT_TRUE(m.IsBundleLoaded("shader.ab"));
  EXPECT_TRUE(m.bundleCache.at("font.ab").bundle) << "resident bundles stay through a clear";
}

TEST_F(AssetBundleManagerTest, AResidentBundleThatCannotBeFetchedIsLoggedAndNotRegistered) {
  AssetBundleManager& m = Manager();
  LogCapture log;
  // Nothing was copied to the package, so both fetches fail. The routine logs each failure and
  // goes on, which is why the font's message appears after the shader's fetch has already failed.
  m.StartRoutine(m.PreloadShaderAndFont());
  Steps(6);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "shader.ab"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "font.ab"));
  EXPECT_FALSE(m.IsBundleLoaded("shader.ab"));
  EXPECT_EQ(m.font, nullptr);
  EXPECT_TRUE(m.shaderAssets.empty());
  // With no shader assets loaded the lookup gives null, the same answer as for an unknown name.
  EXPECT_EQ(m.GetShader("Custom/ScaleEffect"), nullptr);
}

// ---- Which assets exist ----

TEST_F(AssetBundleManagerTest, AnAssetExistsWhenItsBundleAndItsDependenciesAreThere) {
  WriteManifest({{"ui.ab", {"common.ab", "tmp/skip.ab"}},
                 {"common.ab", {}},
                 {"lonely.ab", {"gone.ab"}},
                 {"tmp/skip.ab", {}}});
  // Two of these names lead out of the data folder, one by a relative step up and one by an
  // absolute path.
  WriteMap("ui|ui.ab|0\nlonely|lonely.ab|0\nevil|../outside.ab|0\nabs|/etc/x.ab|0\n");
  WriteBundle("ui.ab");
  WriteBundle("common.ab");
  WriteBundle("lonely.ab");
  // This file really exists at the place "../outside.ab" points to, so the false result below
  // comes from the rule about the folder and not from an absent file.
  Package().Folder().Write("persistent/outside.ab", "a file beside the data folder");
  AssetBundleManager& m = Manager();
  // Both reads are needed: AssetExist goes from the key to its bundle through the map, then to the
  // dependencies through the manifest.
  m.LoadAssetbundleMap();
  m.LoadManifest();
  EXPECT_TRUE(m.AssetExist("ui")) << "names with tmp/ are not looked for";
  // lonely.ab itself was written, but its dependency gone.ab was not, and one missing file is
  // enough for a no.
  EXPECT_FALSE(m.AssetExist("lonely")) << "a dependency is missing";
  EXPECT_FALSE(m.AssetExist("evil")) << "a name leading out of the data folder is a missing file";
  EXPECT_FALSE(m.AssetExist("abs"));
  EXPECT_FALSE(m.AssetExist("absent"));
}

// ---- Fetches and counts ----

class FetchTest : public zr5::test::BundleFixture {
 protected:
  // Builds the chain ui.ab, common.ab, base.ab used by the tests below. missing.ab is mapped but
  // never written, and limited.ab is absent from the manifest, so it has no dependencies.
  void SetUp() override {
    BundleFixture::SetUp();
    WriteManifest({{"ui.ab", {"common.ab", "tmp/virtual.ab"}}, {"common.ab", {"base.ab"}}, {"base.ab", {}}});
    WriteMap(
        "ui|ui.ab|0\ncommon|common.ab|0\nbase|base.ab|0\nlimited|limited.ab|2\nmissing|missing.ab|0\n"
        "evil|../evil.ab|0\n");
    for (const char* b : {"ui.ab", "common.ab", "base.ab", "limited.ab"}) WriteBundle(b);
    LoadMapAndManifest();
  }
  static int Ref(const std::string& b) { return Manager().GetRefCount(b); }
  // Gives -100 when there is no record, a value no test sets as a count, so a missing record
  // cannot pass for a count of 0.
  static int Dep(const std::string& b) {
    BundleInfo* info = nullptr;
    return Manager().GetBundleInfo(b, info) ? info->depCount : -100;
  }
};

TEST_F(FetchTest, BlockingFetchesLoadDependenciesFirstAndCountEveryUse) {
  AssetBundleManager& m = Manager();
  Handle<Bundle> ui = m.TryGetBundle("ui.ab");
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->Name(), "ui.ab");
  std::vector<std::string> order;
  for (const auto& b : Bundle::AllLoaded()) order.push_back(b->Name());
  EXPECT_EQ(order, (Strings{"base.ab", "common.ab", "ui.ab"}));
  EXPECT_EQ(Ref("ui.ab"), 1);
  EXPECT_EQ(Ref("common.ab"), 0);
  EXPECT_EQ(Dep("common.ab"), 1);
  // One fetch of ui.ab raises each entry of its flattened dependency list once. base.ab gets 1 and
  // not 2, because loading common.ab as a dependency does not count common.ab's own dependencies
  // again.
  EXPECT_EQ(Dep("base.ab"), 1);
  EXPECT_FALSE(m.IsBundleLoaded("tmp/virtual.ab"));
  // This call takes a key and goes through the map, where TryGetBundle takes the bundle's name.
  // The bundle is already open, so the same handle comes back and only the counts rise.
  EXPECT_EQ(m.TryGetBundleByFile("ui"), ui);
  EXPECT_EQ(Ref("ui.ab"), 2);
  EXPECT_EQ(Dep("common.ab"), 2);
  // -1 means no record, as opposed to 0 for a bundle that is loaded but not fetched directly.
  EXPECT_EQ(m.GetRefCount("absent.ab"), -1);
}

TEST_F(FetchTest, TwoAsynchronousFetchesInOneFrameOpenTheFileOnce) {
  AssetBundleManager& m = Manager();
  std::vector<Handle<Bundle>> got;
  LogCapture log;
  // A started routine runs at once up to its first wait, so ui.ab is queued before the second
  // routine begins. The second finds the entry and waits instead of opening the file.
  m.StartRoutine(m.TryToGetBundleAsync("ui", [&](Handle<Bundle> b) { got.push_back(b); }));
  m.StartRoutine(m.TryToGetBundleAsync("ui", [&](Handle<Bundle> b) { got.push_back(b); }));
  EXPECT_TRUE(m.bundleLoadingQueue.count("ui.ab"));
  Steps(8);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0]);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(Ref("ui.ab"), 2);
  EXPECT_EQ(Dep("common.ab"), 2);
  EXPECT_EQ(Dep("base.ab"), 2) << "an indirect dependency is counted by each fetch too";
  std::vector<std::string> order;
  for (const auto& b : Bundle::AllLoaded()) order.push_back(b->Name());
  EXPECT_EQ(order, (Strings{"base.ab", "common.ab", "ui.ab"})) << "dependencies first, each file once";
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "no bundle file was opened twice";
  // Entries must leave the queue when a load ends, since a blocking fetch refuses a bundle for as
  // long as its name is there.
  EXPECT_TRUE(m.bundleLoadingQueue.empty());
}

TEST_F(FetchTest, ABlockingFetchRefusesABundleOrDependencyBeingLoadedAsynchronously) {
  AssetBundleManager& m = Manager();
  m.StartRoutine(m.TryToGetBundleAsync("common", [](Handle<Bundle>) {}));
  // Dependencies are loaded before the bundle itself, so base.ab is in the queue already in the
  // first step.
  ASSERT_TRUE(m.bundleLoadingQueue.count("base.ab"));
  {
    LogCapture log;
    // A blocking fetch cannot wait for the routine, which moves on only with the next frames, so
    // it returns none at once.
    EXPECT_FALSE(m.TryGetBundle("common.ab"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "资源正在异步加载中: common.ab"));
  }
  Steps(6);
  ASSERT_EQ(Ref("common.ab"), 1);
  // Loaded now, but one of its dependencies is queued again: none, and the count raised stays raised.
  m.bundleLoadingQueue.insert("base.ab");
  BundleInfo* base = nullptr;
  m.GetBundleInfo("base.ab", base);
  // Takes the loaded record away, so that base.ab is queued but not loaded, as it would be halfway
  // through a load.
  m.RemoveBundle("base.ab");
  LogCapture log;
  EXPECT_FALSE(m.TryGetBundle("common.ab"));
  EXPECT_EQ(Ref("common.ab"), 2);
  // The message names the bundle that was asked for, not the queued dependency that caused the
  // refusal.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "资源正在异步加载中: common.ab"));
}

TEST_F(FetchTest, MissingAndRefusedFilesAreLoggedAndGiveNone) {
  AssetBundleManager& m = Manager();
  {
    LogCapture log;
    EXPECT_FALSE(m.TryGetBundleByFile("missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Get Assetbundle Exception, Name: missing.ab"));
    EXPECT_TRUE(log.Contains("File " + (DataFolder() / "missing.ab").string() + " not exists"));
  }
  {
    LogCapture log;
    EXPECT_FALSE(m.TryGetBundleByFile("absent"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "absent has no assetbundle resource"));
  }
  {
    // The file beside the data folder is never opened.
    Package().Folder().Write("persistent/evil.ab", "x");
    LogCapture log;
    EXPECT_FALSE(m.TryGetBundleByFile("evil"));
    EXPECT_TRUE(log.Contains("../evil.ab not exists"));
    // The refused name leaves no record behind.
    EXPECT_FALSE(m.IsBundleLoaded("../evil.ab"));
  }
  std::vector<Handle<Bundle>> got;
  LogCapture log;
  m.StartRoutine(m.TryToGetBundleAsync("missing", [&](Handle<Bundle> b) { got.push_back(b); }));
  m.StartRoutine(m.TryToGetBundleAsync("evil", [&](Handle<Bundle> b) { got.push_back(b); }));
  m.StartRoutine(m.TryToGetBundleAsync("absent", [&](Handle<Bundle> b) { got.push_back(b); }));
  Steps(4);
  // Each callback runs even when its fetch fails, with a null handle, so a caller waiting for it
  // is not left hanging.
  EXPECT_EQ(got, (std::vector<Handle<Bundle>>{nullptr, nullptr, nullptr}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, (DataFolder() / "missing.ab").string() + " not exists"));
  // The asynchronous fetch logs a key without a bundle as an Error; the blocking one above logs
  // the same text as a Warning.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "absent has no assetbundle resource"));
  EXPECT_TRUE(m.bundleLoadingQueue.empty());
}

TEST_F(FetchTest, ARecordWithoutItsBundleIsReportedByTheNextBlockingFetch) {
  Package().Folder().Write("persistent/zr5/base.ab", "corrupt");
  AssetBundleManager& m = Manager();
  EXPECT_FALSE(m.TryGetBundle("base.ab"));
  ASSERT_TRUE(m.IsBundleLoaded("base.ab")) << "the record stays, without a bundle";
  LogCapture log;
  EXPECT_FALSE(m.TryGetBundle("base.ab"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Get Assetbundle Exception, Name: base.ab"));
  EXPECT_TRUE(log.Contains("key base.ab is already exist in bundleLoaded"));
}

TEST_F(FetchTest, TheClearUnloadsByCountsButNeverResidentBundlesAndAlwaysLimitedOnes) {
  AssetBundleManager& m = Manager();
  for (const char* b : {"ui.ab", "common.ab", "base.ab", "limited.ab"}) m.TryGetBundle(b);
  // The type is changed after the bundle was loaded. base.ab surviving below shows that Clear goes
  // by the type in the map at that moment.
  m.bundleLoadTypeMap.at("base.ab").type = LoadType::Preload;
  m.bundleCache.at("ui.ab").refCount = 1;
  m.bundleCache.at("ui.ab").depCount = -1;  // sum 0: goes
  m.bundleCache.at("common.ab").refCount = 0;
  m.bundleCache.at("common.ab").depCount = 1;  // sum 1: stays
  m.bundleCache.at("base.ab").refCount = -5;   // resident: stays whatever its counts
  // Limited bundles live in a cache of their own, which Clear empties whatever the counts say.
  ASSERT_TRUE(m.limitedBundleCache.count("limited.ab"));
  m.limitedBundleCache.at("limited.ab").refCount = 9;  // limited: goes whatever its counts
  m.atlasMap["ui.ab"] =
      std::make_shared<Resource::UIAtlasCache>(std::vector<std::shared_ptr<engine::Sprite>>{});
  // The handle does not keep the bundle alive; it turns false once the bundle is unloaded, which
  // is what the check after Clear relies on.
  Handle<Bundle> ui = m.bundleCache.at("ui.ab").bundle;
  m.delayClearTime = 3;
  m.Clear();
  EXPECT_FALSE(ui);
  EXPECT_FALSE(m.IsBundleLoaded("ui.ab"));
  // The atlas cache goes together with its bundle, so no later sprite request can be served from
  // an unloaded one.
  EXPECT_FALSE(m.atlasMap.count("ui.ab"));
  EXPECT_TRUE(m.IsBundleLoaded("common.ab"));
  EXPECT_TRUE(m.bundleCache.at("base.ab").bundle);
  EXPECT_TRUE(m.limitedBundleCache.empty());
  EXPECT_EQ(m.delayClearTime, AssetBundleManager::MAXDELAY_CLEAR_TIME);
  std::vector<std::string> loaded;
  for (const auto& b : Bundle::AllLoaded()) loaded.push_back(b->Name());
  EXPECT_EQ(loaded, (Strings{"base.ab", "common.ab"}));
}

TEST_F(FetchTest, SceneDependenciesRaiseTheCountOfAnyRecord) {
  AssetBundleManager& m = Manager();
  m.TryGetBundle("common.ab");
  // Only the dependencies of ui.ab are raised here, common.ab and base.ab by one each. common.ab
  // was fetched directly before, and its existing record is counted up instead of loading it
  // again.
  m.StartRoutine(m.LoadDependenciesAsync("ui.ab", AssetBundleManager::DependencyOwner::Scene));
  Steps(4);
  EXPECT_EQ(Dep("common.ab"), 1);
  EXPECT_EQ(Ref("common.ab"), 1);
  EXPECT_EQ(Dep("base.ab"), 2) << "by common.ab's fetch and, as an indirect dependency, by the scene";
  m.UnloadSceneDependency();
  EXPECT_EQ(Dep("common.ab"), 1);
}

// ---- The periodic memory clean ----

TEST_F(FetchTest, TheFirstPeriodicCleanComesSixHundredScaledSecondsAfterCreation) {
  // This bundle is not in the map; TryGetBundle takes the bundle's name, so none is needed.
  WriteBundle("text.ab", {{"assets/res/a.txt", AssetType::Text, "a"}});
  AssetBundleManager& m = Manager();
  Handle<Bundle> bundle = m.TryGetBundle("text.ab");
  // A weak pointer watches the asset without keeping it in use; a shared one would hold it through
  // the clean.
  std::weak_ptr<engine::Asset> decoded = bundle->LoadAsset("assets/res/a.txt");
  // The countdown runs on scaled time: at scale 2 a step of 1 s counts as 2 s, so 600 s take 300
  // steps.
  engine::Time::SetTimeScale(2);
  Steps(299, 1.0f);  // 598 scaled seconds
  EXPECT_FALSE(decoded.expired()) << "no clean on the first frame or before 600 s";
  Step(1.0f);  // 600
  EXPECT_TRUE(decoded.expired()) << "the clean unloaded the asset nothing used";
  EXPECT_TRUE(bundle) << "the periodic clean unloads no bundle";

  // A clear runs the same clean and restarts the countdown.
  std::shared_ptr<engine::Asset> held = bundle->LoadAsset("assets/res/a.txt");
  decoded = held;
  // 150 steps are 300 scaled seconds, half the interval. Had Clear not restarted the countdown,
  // the next clean would fall in the middle of the 299 steps that follow, and the check after them
  // would fail.
  Steps(150, 1.0f);
  m.Clear();
  held.reset();
  Steps(299, 1.0f);
  EXPECT_FALSE(decoded.expired());
  Step(1.0f);
  EXPECT_TRUE(decoded.expired());
}

}  // namespace
}  // namespace Quillmore
