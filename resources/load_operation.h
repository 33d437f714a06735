#pragma once
// Load operations: asynchronous load steps that their caller drives like an enumerator. Each MoveNext()
// does one step and answers whether more are needed; every operation reports a progress from 0 to 1 and
// calls its finish action once. A routine waits on one with `co_await Quillmore::Resources::Await(op)`,
// which steps it at once and then once per frame until it answers false.
//
// Operations are shared: make them with std::make_shared (the asynchronous kinds keep themselves alive
// until their load is in). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/asset.h"
#include "engine/core/object.h"
#include "engine/log/error.h"
#include "engine/routine/routine.h"

namespace engine {
class SceneObject;
}

namespace Quillmore::Resources {

// What an operation loaded: a shared asset, or an object the engine owns (a template's prototype).
struct LoadedAsset {
  std::shared_ptr<engine::Asset> asset;
  engine::Handle<engine::Object> object;

  engine::Object* Get() const { return asset ? asset.get() : object.Get(); }
  explicit operator bool() const { return Get() != nullptr; }
};

class ALoadOperation : public std::enable_shared_from_this<ALoadOperation> {
 public:
  // Receives the finished operation (the one passed to Finish).
  using FinishAction = std::function<void(ALoadOperation* loader)>;

  // An empty path.
  ALoadOperation() = default;
  // The path in lower case.
  explicit ALoadOperation(std::string_view path);
  virtual ~ALoadOperation() = default;

  // One step: the first one sets `hasLoaded` and calls OnLoad(); then the negation of IsDone().
  virtual bool MoveNext();
  // Nothing in the base.
  virtual void Reset() {}
  // None in the base; the containers' current operation.
  virtual std::shared_ptr<ALoadOperation> Current() const { return nullptr; }
  // Starts the work (the first step).
  virtual void OnLoad() = 0;
  // Tests completion; a kind that finds its work finished raises its finish from here.
  virtual bool IsDone() = 0;
  // What the operation loaded (GetAsset's source); NotSupportedError for the containers.
  virtual LoadedAsset GetAssetObject() const = 0;
  // Finish(this) unless a kind does more.
  virtual void onFinishEvent() { Finish(this); }

  // The loaded object as a T, or none. For a LoadAssetAsync an object of another type is an
  // engine::ArgumentError; the other kinds answer none for it.
  template <typename T>
  T* GetAsset() const {
    engine::Object* object = GetAssetObject().Get();
    if (!object) return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed && MismatchIsError())
      throw engine::ArgumentError("the loaded " + object->GetType().FullName() + " is not a " +
                                  T::StaticType().FullName());
    return typed;
  }

  // progress <- 1; the finish action, when set, is taken (cleared) and called with `loader`.
  void Finish(ALoadOperation* loader);
  float Progress() const { return progress; }

  float progress = 0;
  FinishAction OnFinish;
  std::string assetPath;
  bool hasLoaded = false;

 protected:
  virtual bool MismatchIsError() const { return false; }
};

// Work that a LoadAssetAsync of kind OnAction hands over.
class ILoadAsync {
 public:
  virtual ~ILoadAsync() = default;
  virtual void OnLoad() = 0;
  virtual void UnLoad() = 0;
  virtual void OnFinish(ALoadOperation* loader) = 0;
};

enum class ELoadType : std::int32_t { AssetPath = 0, Prefab = 1, OnAction = 2 };

// An operation that is done at its first step: nothing loaded (AssetPath), an object given (Prefab), or
// work delegated to an ILoadAsync (OnAction, empty path).
class LoadAssetAsync : public ALoadOperation {
 public:
  explicit LoadAssetAsync(std::string_view path);
  LoadAssetAsync(LoadedAsset asset, std::string_view path);
  explicit LoadAssetAsync(std::shared_ptr<ILoadAsync> onLoad);

  void OnLoad() override;
  // Raises the finish and answers true; the finish (and the ILoadAsync's OnFinish) run at the first answer
  // only.
  bool IsDone() override;
  LoadedAsset GetAssetObject() const override { return mainAsset; }
  void onFinishEvent() override;

  LoadedAsset mainAsset;
  ELoadType loadType = ELoadType::AssetPath;
  std::shared_ptr<ILoadAsync> onLoadAsync;

 protected:
  bool MismatchIsError() const override { return true; }

 private:
  bool finished_ = false;
};

// An asset from the bundles: an object template for ".prefab", else any asset (a text-asset watcher goes
// on `owner` for ".asset"). The path is lower-cased; progress stays 0 until the finish. A load that fails,
// a template's included, finishes with no asset, so nothing waiting on it hangs.
class LoadBundleAsync : public ALoadOperation {
 public:
  LoadBundleAsync(engine::SceneObject* owner, std::string_view assetName, std::string_view extension);

  void OnLoad() override;
  bool IsDone() override { return isDone; }
  LoadedAsset GetAssetObject() const override { return mainAsset; }

  bool isDone = false;
  std::string extension;  // with its dot
  engine::Handle<engine::SceneObject> owner;
  LoadedAsset mainAsset;

 private:
  void Complete(LoadedAsset asset);
};

// A delay of `delayTime` seconds of real time, counted from the first step.
class LoadDelayAsync : public ALoadOperation {
 public:
  // engine::ArgumentError "时间必须大于零！" for a time at or below 0.
  explicit LoadDelayAsync(float time);

  void OnLoad() override;
  bool IsDone() override;
  LoadedAsset GetAssetObject() const override { return {}; }

  float delayTime = 0;
  float time = 0;
};

// A routine that steps `op` at once and then once per frame until it answers false.
engine::Routine Await(std::shared_ptr<ALoadOperation> op);

namespace detail {
// part / whole, with a zero whole giving 0, or 1 once finished.
inline float Ratio(float part, float whole, bool finished) {
  if (whole == 0) return finished ? 1.0f : 0.0f;
  return part / whole;
}
}  // namespace detail

}  // namespace Quillmore::Resources
