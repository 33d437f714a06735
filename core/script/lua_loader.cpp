/*
 * Supplies script text to the Lua state, from a search-path function or, in bundle mode, from
 * bundles registered beforehand. The md5.txt map links the key in a bundle's file name to its
 * readable name. AddBundleListAsync and AddBundle load bundle files and register them under that
 * readable name, and ReadFile derives a bundle name from the script's path to find them. A bundle
 * must therefore be registered before a script inside it is requested.
 */
#include "core/script/lua_loader.h"

#include <filesystem>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "foundation/crypto/crypto.h"
#include "foundation/paths/util.h"

namespace Brimwick {
namespace {

// The search resumes at the cut, so a match formed by joining the two sides is kept: removing "ab"
// from "aabb" leaves "ab". The text to remove must not be empty, or the loop would not end.
std::string RemoveAll(std::string s, std::string_view what) {
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
  return s;
}

// The bundle that holds a script, and the asset name inside it.
std::pair<std::string, std::string> Locate(std::string_view fileName) {
  // "Logic/Battle/Unit" gives bundle "lua_logic_battle" and asset "Unit.lua.bytes"; "Main" gives
  // "lua" and "Main.lua.bytes". Only the folder part is lowered, and the asset name keeps its
  // case.
  std::string name(fileName);
  auto slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string bundle = "lua";
  if (!folder.empty()) {
    std::string lowered = engine::AsciiLower(folder);
    for (char& c : lowered)
      if (c == '/') c = '_';
    bundle += "_" + lowered;
  }
  if (last.size() < 4 || last.compare(last.size() - 4, 4, ".lua") != 0) last += ".lua";
  return {bundle, last + ".bytes"};
}

}  // namespace

// The mode is read once here, so changing AppConst::LuaBundleMode later does not affect an
// existing loader.
LuaLoader::LuaLoader() : bundleMode_(AppConst::LuaBundleMode) {}

LuaLoader::~LuaLoader() {
  *alive_ = false;
  for (auto& [name, bundle] : registered_)
    if (bundle) bundle->Unload(true);
}

engine::LuaFileLoader LuaLoader::AsFileLoader() {
  // The returned function may outlive this loader. Its weak pointer expires with the loader, and
  // the flag is already false while the destructor unloads the bundles, so a late request gets no
  // chunk instead of touching a dead object.
  std::weak_ptr<bool> alive = alive_;
  return [this, alive](std::string_view name) -> std::optional<engine::LuaChunk> {
    if (auto a = alive.lock(); !a || !*a) return std::nullopt;
    return ReadFile(name);
  };
}

std::optional<engine::LuaChunk> LuaLoader::ReadFile(std::string_view fileName) {
  if (!bundleMode_) return searchPaths_ ? searchPaths_(fileName) : std::nullopt;
  auto [bundleName, asset] = Locate(fileName);
  auto it = registered_.find(bundleName);
  if (it == registered_.end() || !it->second) return std::nullopt;
  auto text = it->second->LoadAsset<engine::TextAsset>(asset);
  if (!text) return std::nullopt;
  // In Lua a chunk name that starts with "@" denotes a file, so errors in "Logic/Game" are
  // reported against Logic/Game.lua.
  std::string chunk(fileName);
  if (chunk.size() < 4 || chunk.compare(chunk.size() - 4, 4, ".lua") != 0) chunk += ".lua";
  return engine::LuaChunk{text->Text(), "@" + chunk};
}

std::vector<std::string> LuaLoader::RegisteredBundles() const {
  std::vector<std::string> names;
  for (const auto& [name, bundle] : registered_)
    if (bundle) names.push_back(name);
  return names;
}

void LuaLoader::LoadLuaMd5() {
  const std::string path = fmt::format("{}lua/md5.txt", Util::DataPath());
  const std::vector<std::uint8_t> bytes = Quillmore::Crypto::SimpleCrypto(path);
  // The data folder's file is outside input: read within the JSON depth bound, every value's kind checked.
  const nlohmann::json doc =
      engine::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
  // A document that is not an object also yields end(), so both wrong shapes reach the same error.
  const auto items = doc.is_object() ? doc.find("items") : doc.end();
  if (items == doc.end() || !items->is_array())
    throw engine::FormatError(path + ": \"items\" is not an array");
  auto text = [&](const nlohmann::json& item, const char* key) {
    const auto it = item.is_object() ? item.find(key) : item.end();
    if (it == item.end() || !it->is_string())
      throw engine::FormatError(fmt::format("{}: an item without \"{}\" as a text", path, key));
    return it->get<std::string>();
  };
  for (const auto& item : *items) {
    std::string key = text(item, "md5");
    std::string name = text(item, "name");
    // emplace does not overwrite, so a false second marks a repeated key. Entries added before a
    // throw stay in the map, which is why AddBundleListAsync clears it after a failure.
    if (!bundleMd5.emplace(key, std::move(name)).second)
      throw engine::DuplicateKeyError(path + ": the key \"" + key + "\" repeats");
  }
}

engine::Handle<engine::Bundle> LuaLoader::LoadBundleNow(const std::string& path) {
  // In byte mode the file is loaded as it stands; otherwise its bytes go through SimpleCrypto
  // first and the bundle is built from memory.
  if (AppConst::LuaByteMode) return engine::Bundle::LoadFromFile(path);
  return engine::Bundle::LoadFromMemory(Quillmore::Crypto::SimpleCrypto(path));
}

void LuaLoader::Register(std::string name, engine::Handle<engine::Bundle> bundle) {
  // Indexing creates an empty slot for a new name. The comparison with the new handle keeps a
  // bundle that is registered again under its own name from being unloaded.
  auto& slot = registered_[name];
  // A bundle registered under the name before is replaced, and no longer needed.
  if (slot && slot != bundle) slot->Unload(true);
  slot = std::move(bundle);
}

// The arguments are taken by value because the coroutine suspends while bundles load, and
// references to the caller's objects could dangle by the time it resumes.
engine::Routine LuaLoader::AddBundleListAsync(std::vector<std::string> bundleList,
                                              std::function<void()> onBundleLoaded,
                                              ProgressChanged bundleProgress) {
  // The cache holds this call's names only, since completion and progress are counted from its
  // size.
  bundleCache.clear();
  if (bundleMd5.empty()) {
    try {
      LoadLuaMd5();
    } catch (const std::exception& e) {
      // Without the name map no bundle can be registered; start-up still goes on, and the scripts then fail
      // visibly at "Main.lua".
      engine::Log::Error("Cannot read {}lua/md5.txt: {}", Util::DataPath(), e.what());
      bundleMd5.clear();
    }
  }
  const std::size_t size = bundleList.size();
  std::size_t skipped = 0;
  bool completed = false;
  // Each listed entry ends up either in bundleCache or in skipped, and the callback fires when the
  // two add up to the list's size: 5 listed, 3 loaded, 1 repeated and 1 unknown gives 3 + 2 = 5.
  // The completed flag is set before the call, so a callback that throws is not run again.
  auto complete = [&] {
    if (onBundleLoaded && !completed && bundleCache.size() + skipped == size) {
      completed = true;
      onBundleLoaded();
    }
  };
  auto skip = [&](const std::string& name, std::string_view why) {
    engine::Log::Warning("Lua bundle {} skipped: {}", name, why);
    ++skipped;
    complete();
  };
  // Without a map every entry counts as skipped, the loop is bypassed and the final complete()
  // still reports the end.
  if (bundleMd5.empty()) skipped = size;

  for (std::size_t i = 0; i < size && !bundleMd5.empty(); ++i) {
    const std::string name = engine::AsciiLower(bundleList[i]);
    if (bundleCache.count(name)) {
      skip(name, "listed twice");
      continue;
    }
    // The map's keys have no folder, so "lua/abc" is looked up as "abc", while the full name is
    // kept for the path.
    const std::string key = RemoveAll(name, "lua/");
    if (!bundleMd5.count(key)) {
      ++skipped;
      complete();
      continue;
    }
    const std::string path = Util::GetAssetPath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      skip(name, "the file is missing");
      continue;
    }
    if (AppConst::LuaByteMode) {
      preloadAbcr = engine::Bundle::LoadFromFileAsync(path);
    } else {
      std::vector<std::uint8_t> bytes;
      try {
        bytes = Quillmore::Crypto::SimpleCrypto(path);
      } catch (const std::exception& e) {
        skip(name, e.what());
        continue;
      }
      preloadAbcr = engine::Bundle::LoadFromMemoryAsync(std::move(bytes));
    }
    co_await preloadAbcr;
    // The bundle handle is taken before the request that produced it is released.
    engine::Handle<engine::Bundle> bundle = preloadAbcr->GetBundle();
    preloadAbcr.reset();
    if (!bundle) {
      skip(name, "the bundle does not load");
      continue;
    }
    // Until the map lookup succeeds, the error log below falls back to the listed name.
    std::string registeredName = name;
    try {
      // The name is inserted before registration so that an entry whose registration throws still
      // counts towards completion.
      bundleCache.insert(name);
      registeredName = RemoveAll(bundleMd5.at(key), AppConst::ExtName);
      Register(registeredName, bundle);
      // With 3 loaded and 1 skipped out of 5 this reports 0.8. Skips do not report by themselves,
      // so the last value stays below 1 when the list ends with skipped entries.
      if (bundleProgress)
        bundleProgress(static_cast<float>(bundleCache.size() + skipped) / static_cast<float>(size));
      complete();
    } catch (const std::exception& e) {
      engine::Log::Exception("{}", e.what());
      engine::Log::Error("Add lua bundle error : {}", registeredName);
    }
  }
  // This covers the cases where no entry triggered the callback: an empty list, an unreadable map,
  // or a last entry whose registration threw.
  complete();
}

void LuaLoader::AddBundle(std::string_view bundleName) {
  // Unlike in the list version, a failure to read the map reaches the caller here. A missing file
  // or a bundle that does not load simply returns without registering anything.
  if (bundleMd5.empty()) LoadLuaMd5();
  std::string name = engine::AsciiLower(bundleName);
  const std::string path = Util::GetAssetPath(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  engine::Handle<engine::Bundle> bundle = LoadBundleNow(path);
  if (!bundle) return;
  std::string registeredName = name;
  try {
    const std::string key = RemoveAll(name, "lua/");
    registeredName = RemoveAll(bundleMd5.at(key), AppConst::ExtName);
    Register(registeredName, bundle);
  } catch (const std::exception& e) {
    engine::Log::Exception("{}", e.what());
    engine::Log::Error("Add lua bundle error : {}", registeredName);
  }
}

}  // namespace Brimwick
