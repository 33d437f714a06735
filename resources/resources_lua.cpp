/*
 * Exposes loading and pooling to Lua by describing the C++ classes to the engine's binder, one
 * group of classes per function, with BindResources running the groups on one Lua state. Where a
 * C++ call relies on something a script may get wrong, such as an entry without an operation, the
 * binding is a lambda that tests the argument and raises an ArgumentError before it changes the
 * target. The helpers ahead of the bindings do those tests, sort stage entries, find types by name
 * and turn a loaded asset into a Lua value.
 */
#include "resources/resources_lua.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/asset/data_asset.h"
#include "engine/asset/font.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "foundation/services/singleton_lua.h"
#include "resources/load_containers.h"
#include "resources/load_operation.h"
#include "resources/model_loader.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_manager.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "resources/pool_cache/lua_cache_pool.h"
#include "resources/resource_manager.h"
#include "resources/util_resources.h"

namespace {

// What a load operation loaded, as scripts get it: a shared asset keeps living while a script holds it.
struct ScriptAsset {
  // Holds a shared asset or a handle to an engine object; the push below tests the asset first and
  // falls back to the object.
  Quillmore::Resources::LoadedAsset loaded;
};

}  // namespace

namespace engine {

// This specialisation has to be declared before the first binding that returns a ScriptAsset, or
// the primary template would be instantiated for it.
template <>
struct LuaType<ScriptAsset> {
  // Read by the binder's concepts only, which clang does not count as a use of a local type's member.
  [[maybe_unused]] static constexpr bool kValue = true;
  // An asset is pushed as a shared pointer, so the Lua value becomes one of its owners. An object
  // is pushed by plain pointer and stays with whoever owns it; when the handle is empty that
  // pointer is null.
  static void Push(lua_State* L, const ScriptAsset& a) {
    if (a.loaded.asset)
      LuaType<std::shared_ptr<Asset>>::Push(L, a.loaded.asset);
    else
      lua_detail::PushObject(L, a.loaded.object.Get());
  }
  static std::string Expected(lua_State*) { return "asset"; }
};

}  // namespace engine

namespace Brimwick {
namespace {

using Quillmore::PoolCache::CacheControl;
using Quillmore::PoolCache::CacheManager;
using Quillmore::PoolCache::CachePoolAsync;
using Quillmore::Resources::ALoadOperation;
using Quillmore::Resources::AsyncLoader;
using Quillmore::Resources::LoadDelayAsync;
using Quillmore::Resources::LoadStageAsync;
using Quillmore::Resources::ResourceManager;
using Operation = std::shared_ptr<ALoadOperation>;
using SV = std::string_view;

// A stage steps every entry's operation without testing it, so scripts cannot hand it an entry without one.
const Operation& Checked(const Operation& loader) {
  if (!loader) throw engine::ArgumentError("a loading stage entry needs a load operation");
  return loader;
}
// Tests the operation inside the entry, so a script may build an entry empty and fill it in later,
// but must do so before it hands the entry to a stage.
const AsyncLoader& Checked(const AsyncLoader& entry) {
  Checked(entry.Loader);
  return entry;
}

using Comparer = std::function<bool(const AsyncLoader&, const AsyncLoader&)>;

// A bottom-up merge sort on a copy: stable, and within the list whatever `less` answers.
std::vector<AsyncLoader> StableSorted(std::vector<AsyncLoader> entries, const Comparer& less) {
  // The list arrives by value, so a comparer that throws midway abandons only this copy.
  const std::size_t n = entries.size();
  std::vector<AsyncLoader> merged(n);
  // At the start of a pass, runs of `width` entries are already in order. Five entries take passes
  // of width 1, 2 and 4, which leave runs of up to 2, up to 4 and finally all 5 in order.
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are clamped to the length. With n = 5, width = 2 and lo = 4, mid and hi are
      // both 5, so the right run is empty and the last entry is just copied.
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      // The right entry is passed first and taken only when `less` says true. A tie therefore
      // takes the left one, which is what keeps equal entries in their order. The bounds alone
      // stop the indices, so exactly hi - lo entries are written even if the answers contradict
      // each other.
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = less(entries[j], entries[i]) ? entries[j++] : entries[i++];
      while (i < mid) merged[k++] = entries[i++];
      while (j < hi) merged[k++] = entries[j++];
    }
    // The merged pass becomes the input of the next one, and the old storage serves as its target,
    // where each slot is overwritten.
    entries.swap(merged);
  }
  // A list of zero or one entry never enters the loop and comes back as it was.
  return entries;
}

void BindOperations(engine::LuaState& lua) {
  // GetAsset wraps its result in ScriptAsset, so the push defined above settles which Lua form the
  // script receives.
  engine::LuaClass<ALoadOperation>(lua, "Quillmore.Resources.ALoadOperation")
      .Method("MoveNext", &ALoadOperation::MoveNext)
      .Method("Reset", &ALoadOperation::Reset)
      .Property("Current", &ALoadOperation::Current)
      .Method("OnLoad", &ALoadOperation::OnLoad)
      .Method("IsDone", &ALoadOperation::IsDone)
      // The loaded asset or template, nil while there is none; the containers raise an error.
      .Method("GetAsset", [](const ALoadOperation& op) { return ScriptAsset{op.GetAssetObject()}; })
      .Method("onFinishEvent", &ALoadOperation::onFinishEvent)
      .Method("Finish", &ALoadOperation::Finish)
      .Property("Progress", &ALoadOperation::Progress)
      .Field("progress", &ALoadOperation::progress)
      .Field("OnFinish", &ALoadOperation::OnFinish)
      .Field("assetPath", &ALoadOperation::assetPath)
      .Field("hasLoaded", &ALoadOperation::hasLoaded);

  // Naming ALoadOperation as the base gives scripts the inherited members, so only the constructor
  // and the two timing fields are listed here.
  engine::LuaClass<LoadDelayAsync>(lua, "Quillmore.Resources.LoadDelayAsync")
      .Base<ALoadOperation>()
      .Constructor<float>()
      .Field("delayTime", &LoadDelayAsync::delayTime)
      .Field("time", &LoadDelayAsync::time);

  // The fields are bound without a test; an entry is checked when it is given to a stage.
  engine::LuaClass<AsyncLoader>(lua, "Quillmore.Resources.AsyncLoader")
      .Constructor<>()
      .Field("Weight", &AsyncLoader::Weight)
      .Field("Loader", &AsyncLoader::Loader);

  // The stage is bound without a base, so the stepping members MoveNext, Current, Reset and IsDone
  // are listed again here.
  engine::LuaClass<LoadStageAsync>(lua, "Quillmore.Resources.LoadStageAsync")
      .Constructor<>()
      .Constructor<std::string>()
      .Method("MoveNext", &LoadStageAsync::MoveNext)
      .Property("Current", &LoadStageAsync::Current)
      .Method("Reset", &LoadStageAsync::Reset)
      .Method("AddLoader",
              [](LoadStageAsync& stage, Operation loader, std::int32_t weight) {
                // The test must come before the move, which leaves the pointer empty.
                Checked(loader);
                stage.AddLoader(std::move(loader), weight);
              })
      .Method("AddRangeLoader",
              [](LoadStageAsync& stage, const std::vector<Operation>& loaders, std::int32_t weight) {
                // The whole list is tested before any of it is added, so a list whose third
                // operation is missing leaves the stage unchanged.
                for (const Operation& loader : loaders) Checked(loader);
                stage.AddRangeLoader(loaders, weight);
              })
      // The stage's own stable order, sorted here so that a script comparer that fails leaves the entries
      // as they were and one that answers inconsistently cannot lead the sort out of the list.
      .Method("Sort",
              [](LoadStageAsync& stage, Comparer comparer) {
                // Without this test a missing comparer would go unnoticed on a list of zero or one
                // entry, where it is never called, and would fail only on longer ones.
                if (!comparer) throw engine::ArgumentError("LoadStageAsync.Sort needs a comparer");
                // The comparer answers true when its first argument belongs in front. Weights 3,
                // 1, 2 with "first weight is less than second" become 1, 3, 2 after the first pass
                // and 1, 2, 3 after the second.
                stage.assets = StableSorted(stage.assets, comparer);
              })
      .Method("OnActiveImmediate", &LoadStageAsync::OnActiveImmediate)
      .Method("IsSceneDone", &LoadStageAsync::IsSceneDone)
      .Method("IsDone", &LoadStageAsync::IsDone)
      .Field("Weight", &LoadStageAsync::Weight)
      .Field("Progress", &LoadStageAsync::Progress)
      .Field("completeWeight", &LoadStageAsync::completeWeight)
      .Property(
          "assets", [](const LoadStageAsync& stage) { return stage.assets; },
          [](LoadStageAsync& stage, std::vector<AsyncLoader> entries) {
            // Reading the property gives a copy of the list, so changes to it take effect only
            // when it is assigned back. The test covers all entries before the old list is
            // replaced.
            for (const AsyncLoader& entry : entries) Checked(entry);
            stage.assets = std::move(entries);
          })
      .Property(
          "curLoader", [](const LoadStageAsync& stage) { return stage.curLoader; },
          [](LoadStageAsync& stage, std::optional<AsyncLoader> entry) {
            // No entry is a valid value and clears the current loader; only an entry that is
            // present has to carry an operation.
            if (entry) Checked(*entry);
            stage.curLoader = std::move(entry);
          })
      .Property(
          "nextLoader", [](const LoadStageAsync& stage) { return stage.nextLoader; },
          [](LoadStageAsync& stage, std::optional<AsyncLoader> entry) {
            // The next loader can be cleared in the same way, and a refused entry leaves the
            // previous one in place.
            if (entry) Checked(*entry);
            stage.nextLoader = std::move(entry);
          })
      .Property(
          "moveIndex", [](const LoadStageAsync& stage) { return stage.moveIndex; },
          [](LoadStageAsync& stage, std::int32_t index) {
            // The parameter is signed, so a script's -1 arrives as -1 and is refused with the old
            // index kept; 0 is the lowest value accepted.
            if (index < 0) throw engine::ArgumentError("LoadStageAsync.moveIndex cannot be negative");
            stage.moveIndex = index;
          })
      // The scene load leading the stage, seen as a load operation.
      .Property("sceneLoader", [](const LoadStageAsync& stage) -> Operation { return stage.sceneLoader; });
}

// The promise of an audio clip: handlers in scripts run when it settles (at once when it has); an error
// they raise is logged, as no exception leaves a frame.
void BindAudioClipPromise(engine::LuaState& lua) {
  using Clip = std::shared_ptr<engine::AudioClip>;
  using Promise = engine::Promise<Clip>;
  // Then and Catch both hand back the promise they were called on, not a new one for the handler's
  // result. In a chain of Then and Catch, the Catch handler therefore hears of a failed clip load
  // and not of an error raised in the Then handler.
  engine::LuaClass<Promise>(lua, "Engine.AudioClipPromise")
      .Method("Then",
              [](const Promise& p, engine::LuaFunction onResolved) {
                // Refused during the script's own call; otherwise the mistake would surface only
                // once the clip settles.
                if (!onResolved) throw engine::ArgumentError("Then needs a function");
                // The function is captured by copy, because the handler may run long after this
                // call has returned.
                p.Then([onResolved](const Clip& clip) {
                  try {
                    onResolved.Call(clip);
                  } catch (const std::exception& e) {
                    // Stopping the exception here keeps a failing script handler from unwinding
                    // into the code that settles the promise.
                    engine::Log::Exception("audio clip promise handler: {}", e.what());
                  }
                });
                return p;
              })
      .Method("Catch", [](const Promise& p, engine::LuaFunction onRejected) {
        if (!onRejected) throw engine::ArgumentError("Catch needs a function");
        // An exception_ptr has no use in Lua, so the handler is given what Describe makes of it.
        p.Catch([onRejected](std::exception_ptr error) { onRejected.Call(Promise::Describe(error)); });
        return p;
      });
}

// A type that scripts name for a built-in resource: a nameable type, or one of the kinds of asset and
// object that built-in resources are, by full or simple name ("Engine.TextAsset", "TextAsset").
const engine::TypeInfo* ResourceType(std::string_view name) {
  // The registry is asked first, so a registered type wins over a kind in the table that has the
  // same name.
  if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) return type;
  static const engine::TypeInfo* const kKinds[] = {
      &engine::Object::StaticType(),    &engine::SceneObject::StaticType(),
      &engine::Asset::StaticType(),     &engine::TextAsset::StaticType(),
      &engine::Sprite::StaticType(),    &engine::SpriteSheet::StaticType(),
      &engine::Texture::StaticType(),   &engine::Texture2D::StaticType(),
      &engine::AudioClip::StaticType(), &engine::Font::StaticType(),
      &engine::Material::StaticType(),  &engine::Shader::StaticType(),
      &engine::DataAsset::StaticType(), &engine::SkeletonDataAsset::StaticType(),
  };
  // The comparison is exact: "TextAsset" and "Engine.TextAsset" both find the type, while
  // "textasset" does not. If two kinds shared a simple name, the earlier one in the table would be
  // found.
  for (const engine::TypeInfo* kind : kKinds)
    if (kind->FullName() == name || kind->Name() == name) return kind;
  // Null leaves it to the LoadResource binding to raise an error that quotes the unknown name.
  return nullptr;
}

void BindResourceManager(engine::LuaState& lua) {
  using engine::SceneObject;
  // LoadBundleAsync is overloaded and the pool-first loads are templates, so their plain addresses
  // would not name one function. The lambdas select the overload and fix the pool type as
  // CachePoolAsync.
  engine::LuaClass<ResourceManager>(lua, "Quillmore.Resources.ResourceManager")
      .Static(
          "LoadBundleAsync",
          [](SV assetName, SV extension) { return ResourceManager::LoadBundleAsync(assetName, extension); })
      .Static("LoadBundleAsync",
              [](SceneObject* owner, SV assetName, SV extension) {
                return ResourceManager::LoadBundleAsync(owner, assetName, extension);
              })
      .Static("LoadCacheBundleAsync",
              [](CachePoolAsync* cachePool, SV assetName, SV extension) {
                // This form passes a null owner on. Unlike LoadBundleAsync without an owner, it
                // logs no error for an extension other than ".prefab".
                return ResourceManager::LoadCacheBundleAsync(cachePool, assetName, extension);
              })
      .Static("LoadCacheBundleAsync",
              [](CachePoolAsync* cachePool, SceneObject* owner, SV assetName, SV extension) {
                // The owner matters only when the pool holds no such template; a pooled hit does
                // not use it.
                return ResourceManager::LoadCacheBundleAsync(cachePool, owner, assetName, extension);
              })
      // The type by its name ("Engine.TextAsset" or "TextAsset").
      .Static("LoadResource",
              [](SV assetName, SV type) {
                const engine::TypeInfo* info = ResourceType(type);
                // An unknown type name raises an error in the script, whereas a known type with no
                // resource at that path is only logged and gives null.
                if (!info)
                  throw engine::ArgumentError("LoadResource: no type is named \"" + std::string(type) + "\"");
                return ResourceManager::LoadResource(assetName, *info);
              })
      .Static("LoadTextAssets", &ResourceManager::LoadTextAssets)
      .Static("LoadSpriteAssets", &ResourceManager::LoadSpriteAssets)
      .Static("LoadGameObjectAssets", &ResourceManager::LoadGameObjectAssets)
      .Static("LoadPrefabBundle", &ResourceManager::LoadPrefabBundle)
      .Static("LoadCachePrefabBundle",
              [](CachePoolAsync* cachePool, SV assetName) {
                // A null pool is allowed: it counts as holding nothing, and the load goes to the
                // bundle.
                return ResourceManager::LoadCachePrefabBundle(cachePool, assetName);
              })
      // Bytes come back as a Lua string.
      .Static("LoadBytesBundle", &ResourceManager::LoadBytesBundle)
      .Static("LoadTextureBundle", &ResourceManager::LoadTextureBundle)
      .Static("LoadSkeletonData", &ResourceManager::LoadSkeletonData)
      .Static("LoadSpriteFromAtlasBundle", &ResourceManager::LoadSpriteFromAtlasBundle)
      .Static("LoadAudioClipBundleAsync", &ResourceManager::LoadAudioClipBundleAsync);
}

// Util's members that go through the resource facade.
void BindUtil(engine::LuaState& lua) {
  engine::LuaClass<Util>(lua, "Brimwick.Util")
      .Static("SetUIGray", &Util::SetUIGray)
      .Static("SetGray", &Util::SetGray)
      .Static("LoadAssetBundle", &Util::LoadAssetBundle);
}

void BindCachePools(engine::LuaState& lua) {
  using engine::SceneObject;
  using engine::Transform;
  // The component forms of Spawn and Despawn are templates in C++, so each kind is instantiated by
  // a lambda of its own. Another component kind needs its own pair of entries here before scripts
  // can pool it.
  engine::LuaClass<CachePoolAsync>(lua, "Quillmore.PoolCache.CachePoolAsync")
      .Constructor<std::string>()
      .Constructor<std::string, bool>()
      .Constructor<std::string, int>()
      .Constructor<std::string, SceneObject*, int, bool>()
      .Constructor<std::string, SceneObject*, int, bool, engine::SpawnType>()
      .Method("GetCachePrefab", &CachePoolAsync::GetCachePrefab)
      .Method("GetPrefabPool", &CachePoolAsync::GetPrefabPool)
      .Method("SpawnPrefabPool", &CachePoolAsync::SpawnPrefabPool)
      .Method("Spawn", [](CachePoolAsync& c, SceneObject* prefab,
                          Transform* parent) { return c.Spawn(prefab, parent); })
      // The component forms: the spawned instance's audio source or particle system.
      .Method("Spawn", [](CachePoolAsync& c, engine::AudioSource* source,
                          Transform* parent) { return c.Spawn(source, parent); })
      .Method("Spawn", [](CachePoolAsync& c, engine::ParticleSystem* particles,
                          Transform* parent) { return c.Spawn(particles, parent); })
      .Method("Despawn", [](CachePoolAsync& c, Transform* instance) { c.Despawn(instance); })
      .Method("Despawn",
              [](CachePoolAsync& c, Transform* instance, float seconds) { c.Despawn(instance, seconds); })
      .Method("Despawn", [](CachePoolAsync& c, engine::AudioSource* source) { c.Despawn(source); })
      .Method("Despawn", [](CachePoolAsync& c, engine::ParticleSystem* particles) { c.Despawn(particles); })
      .Method("IsSpawned", &CachePoolAsync::IsSpawned)
      .Method("Recycle", &CachePoolAsync::Recycle)
      .Method("Destroy", &CachePoolAsync::Destroy)
      .Property("MainPool", [](CachePoolAsync& c) { return c.MainPool(); })
      // Write-only: reads nil.
      .Property(
          "DebugLog", [](const CachePoolAsync&) { return engine::LuaRef(); },
          [](CachePoolAsync& c, bool on) { c.DebugLog(on); });

  // A cache that scripts make belongs to them: it stays listed while a script holds it.
  engine::LuaClass<CacheControl>(lua)
      .Static("New", [] { return std::make_shared<CacheControl>(); })
      .Method("OnInit", &CacheControl::OnInit)
      .Method("Recycle", &CacheControl::Recycle)
      .Method("Destroy", &CacheControl::Destroy);

  // The class object has a name so that it can be passed to BindSingleton, whose result carries
  // the rest of the chain.
  engine::LuaClass<CacheManager> cacheManager(lua);
  Quillmore::BindSingleton(cacheManager)
      .Static("GetInstance", &CacheManager::GetInstance)
      .Method("AddCache", &CacheManager::AddCache)
      .Method("RemoveCache", &CacheManager::RemoveCache)
      .Method("RecycleAll", &CacheManager::RecycleAll);

  // The scripts' object pool; the instance belongs to the run, scripts borrow it.
  engine::LuaClass<LuaCachePool>(lua)
      .StaticProperty("cache", [] { return LuaCachePool::cache(); })
      .Method("DestroyFromLua", &LuaCachePool::DestroyFromLua)
      .Static("LoadPrefabDynamical", &LuaCachePool::LoadPrefabDynamical);
}

}  // namespace

// The model display: its load-finished action takes a script function; a released one makes it do nothing.
void BindModelLoader(engine::LuaState& lua) {
  using Quillmore::Resources::ModelLoader;
  // Scripts call these members by the strings given here, so renaming a C++ method must leave its
  // string alone or existing scripts lose the call.
  engine::LuaClass<ModelLoader>(lua)
      .Method("LoadModel", &ModelLoader::LoadModel)
      .Method("Recyle", &ModelLoader::Recyle)
      .Method("SetOrderInLayer", &ModelLoader::SetOrderInLayer)
      .Method("PlayAnimation", &ModelLoader::PlayAnimation)
      .Method("SetModelGray", &ModelLoader::SetModelGray)
      .Method("StopAnimation", &ModelLoader::StopAnimation)
      .Method("PlayGuaJiHurtAnimation", &ModelLoader::PlayGuaJiHurtAnimation)
      .Property(
          "loadCallBack", [](const ModelLoader&) { return engine::LuaRef(); },
          [](ModelLoader& m, engine::LuaFunction f) {
            // Assigning replaces the earlier action. An empty function stores nullptr, so the
            // loader is left without an action and not with a delegate around nothing.
            m.loadCallBack = f ? f.ToDelegate<void()>() : nullptr;
          });
}

// Run this on a Lua state before its scripts use these classes. A new group of bindings reaches
// scripts only once it is called from here.
void BindResources(engine::LuaState& lua) {
  BindOperations(lua);
  BindAudioClipPromise(lua);
  BindResourceManager(lua);
  BindUtil(lua);
  BindCachePools(lua);
  BindModelLoader(lua);
}

}  // namespace Brimwick
