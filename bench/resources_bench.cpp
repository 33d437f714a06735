// The bundle manager's loads: a template of 200 objects loaded from its bundle and instantiated, and 1,000
// small assets fetched blocking and asynchronously. Items are objects or assets, so items_per_second gives
// the per-item cost (its inverse).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"

namespace {

namespace fs = std::filesystem;
using Quillmore::AssetBundleManager;

constexpr int kTemplateObjects = 200;
constexpr int kAssets = 1000;
constexpr int kAssetBundles = 10;

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A template of 200 objects: a root, 19 groups and 9 leaves per group (each leaf with a transform pose).
std::string TemplateText() {
  nlohmann::json root = {{"name", "Crowd"}, {"children", nlohmann::json::array()}};
  int made = 1;
  for (int g = 0; made < kTemplateObjects; ++g) {
    nlohmann::json group = {{"name", "Group" + std::to_string(g)}, {"children", nlohmann::json::array()}};
    ++made;
    for (int l = 0; l < 9 && made < kTemplateObjects; ++l, ++made)
      group["children"].push_back({{"name", "Leaf" + std::to_string(l)},
                                   {"transform", {{"localPosition", {l, g, 0}}, {"localScale", {1, 1, 1}}}}});
    root["children"].push_back(group);
  }
  return root.dump();
}

// A data folder with the template bundle, ten bundles of 100 small texts each, their map and manifest.
class World {
 public:
  World() {
    std::string pattern = (fs::temp_directory_path() / "zr5-resources-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    engine::DeviceFacts facts;
    facts.persistentDataPath = (root_ / "persistent").string();
    facts.dataPath = (root_ / "package").string();
    engine::Device::Set(facts);
    const fs::path data = Brimwick::Util::DataPath();

    std::string map = "bench/crowd|bench/crowd.ab|0\n";
    std::vector<engine::BundleManifest::Entry> manifest = {{"bench/crowd.ab", {}}};
    engine::BundleWriter crowd("bench/crowd.ab");
    crowd.Add("assets/res/bench/crowd.prefab", engine::AssetType::Template, TemplateText());
    Write(data / "bench/crowd.ab", crowd.Finish());
    for (int b = 0; b < kAssetBundles; ++b) {
      const std::string bundle = "bench/texts" + std::to_string(b) + ".ab";
      engine::BundleWriter writer(bundle);
      for (int i = b; i < kAssets; i += kAssetBundles) {
        const std::string key = "bench/text" + std::to_string(i);
        writer.Add("assets/res/" + key + ".txt", engine::AssetType::Text,
                   std::string_view("a small text asset"));
        map += key + "|" + bundle + "|0\n";
        keys_.push_back(key);
      }
      Write(data / bundle, writer.Finish());
      manifest.push_back({bundle, {}});
    }
    engine::BundleWriter manifestBundle("Android");
    manifestBundle.Add("AssetBundleManifest", engine::AssetType::Manifest,
                       engine::BundleManifest::ToText(manifest));
    Write(data / "android.ab", manifestBundle.Finish());
    std::ofstream(data / "bundlemap.txt") << map;

    manager_ = AssetBundleManager::Instance();
    manager_->LoadAssetbundleMap();
    manager_->LoadManifest();
  }
  // The manager is a singleton for the run, so one world serves every benchmark; its folder goes at exit.
  ~World() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  AssetBundleManager& Manager() { return *manager_; }
  const std::vector<std::string>& Keys() const { return keys_; }
  // Drops every loaded bundle and record, so the next fetch reads the files again.
  void Unload() {
    for (auto& [name, info] : manager_->bundleCache) info.refCount = info.depCount = 0;
    manager_->Clear();
  }

 private:
  fs::path root_;
  std::vector<std::string> keys_;
  AssetBundleManager* manager_ = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

// Warnings and errors would flood the output if a load failed; a failed load fails the benchmark instead.
struct Quiet {
  engine::LogCapture capture;
};

void BM_TemplateFromBundle(benchmark::State& state) {
  World& world = TheWorld();
  world.Unload();
  Quiet quiet;
  for (auto _ : state) {
    state.PauseTiming();
    world.Unload();
    state.ResumeTiming();
    engine::SceneObject* prototype = world.Manager().LoadPrefab("bench/crowd");
    if (!prototype) return state.SkipWithError("the template did not load");
    engine::SceneObject* copy = engine::Instantiate(*prototype);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    engine::DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTemplateObjects);
}
BENCHMARK(BM_TemplateFromBundle)->Unit(benchmark::kMicrosecond);

void BM_InstantiateLoadedTemplate(benchmark::State& state) {
  World& world = TheWorld();
  world.Unload();
  Quiet quiet;
  engine::SceneObject* prototype = world.Manager().LoadPrefab("bench/crowd");
  if (!prototype) return state.SkipWithError("the template did not load");
  for (auto _ : state) {
    engine::SceneObject* copy = engine::Instantiate(*prototype);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    engine::DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTemplateObjects);
}
BENCHMARK(BM_InstantiateLoadedTemplate)->Unit(benchmark::kMicrosecond);

// Blocking fetches; Arg 1 reads the bundle files again every iteration, Arg 0 finds them loaded.
void BM_FetchSmallAssetsBlocking(benchmark::State& state) {
  World& world = TheWorld();
  world.Unload();
  Quiet quiet;
  const bool cold = state.range(0) == 1;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      world.Unload();
      state.ResumeTiming();
    }
    for (const std::string& key : world.Keys()) {
      auto asset = world.Manager().LoadAssets<engine::TextAsset>(key + ".txt");
      if (!asset) return state.SkipWithError("an asset did not load");
      benchmark::DoNotOptimize(asset);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_FetchSmallAssetsBlocking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Asynchronous fetches of all 1,000 at once, frames stepped until every promise is in; the frames
// themselves are part of the cost. Arg as above.
void BM_FetchSmallAssetsAsync(benchmark::State& state) {
  World& world = TheWorld();
  world.Unload();
  Quiet quiet;
  const bool cold = state.range(0) == 1;
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      world.Unload();
      state.ResumeTiming();
    }
    int done = 0;
    for (const std::string& key : world.Keys())
      world.Manager()
          .LoadAssetAsync<engine::TextAsset>(key, ".txt", nullptr)
          .Then([&done](const auto& asset) {
            if (asset) ++done;
          });
    int guard = 0;
    while (done < kAssets && ++guard < 100) {
      engine::Engine::Get().Step(1.0f / 30);
      ++frames;
    }
    if (done < kAssets) return state.SkipWithError("not every asset arrived");
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FetchSmallAssetsAsync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
