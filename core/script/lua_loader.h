#pragma once
// The script host's file loader: reads "lua/md5.txt" (the name map of the script bundles), loads the script
// bundles of the data folder's "lua/" folder and registers each under its name, so that running
// "Logic/Game" or `require` finds the script inside the right bundle.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/lua/lua_loader.h"
#include "engine/routine/routine.h"

namespace Brimwick {

class LuaLoader {
 public:
  using ProgressChanged = std::function<void(float percent)>;

  // Takes the bundle mode from AppConst::LuaBundleMode.
  LuaLoader();
  // Unloads every bundle registered with it.
  ~LuaLoader();
  LuaLoader(const LuaLoader&) = delete;
  LuaLoader& operator=(const LuaLoader&) = delete;

  // The loader function the script state calls; reads from this loader while it lives.
  engine::LuaFileLoader AsFileLoader();
  // Where scripts are read from outside bundle mode (the state's own search paths).
  void SetSearchPathReader(engine::LuaFileLoader reader) { searchPaths_ = std::move(reader); }

  // Loads and registers the listed bundles (names relative to the data folder, beginning with "lua/"),
  // one load per frame step; reports progress and calls `onBundleLoaded` once when every entry is handled.
  // An entry whose file is missing, whose bundle does not load, or that repeats an earlier one counts as
  // skipped with a warning, so the completion always comes.
  engine::Routine AddBundleListAsync(std::vector<std::string> bundleList,
                                     std::function<void()> onBundleLoaded, ProgressChanged bundleProgress);
  // Loads and registers one bundle at once.
  void AddBundle(std::string_view bundleName);
  // Fills the name map from the scrambled JSON "lua/md5.txt" of the data folder. Throws on a missing,
  // unreadable or malformed file and on a repeated key (keeping the keys read before it).
  void LoadLuaMd5();
  void Clear() { bundleMd5.clear(); }
  // A script's bytes: from the registered bundles in bundle mode, else from the search paths.
  std::optional<engine::LuaChunk> ReadFile(std::string_view fileName);

  bool BundleMode() const { return bundleMode_; }
  const std::map<std::string, std::string>& NameMap() const { return bundleMd5; }
  // The registered bundle names ("lua_logic", "lua").
  std::vector<std::string> RegisteredBundles() const;

 private:
  engine::Handle<engine::Bundle> LoadBundleNow(const std::string& path);
  void Register(std::string name, engine::Handle<engine::Bundle> bundle);

  std::map<std::string, std::string> bundleMd5;  // key under "lua/" -> bundle name with extension
  std::set<std::string> bundleCache;             // lower-case names registered by the current list run
  std::shared_ptr<engine::BundleLoadRequest> preloadAbcr;
  std::map<std::string, engine::Handle<engine::Bundle>> registered_;
  bool bundleMode_;
  engine::LuaFileLoader searchPaths_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Brimwick
