#pragma once
// Scenes registered by name as builders (functions that create a scene's objects). Loads take effect in the
// scene phase of the next frame: a single-mode load destroys every object not kept across loads; an additive
// load adds a scene beside the others.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LoadSceneMode { Single, Additive };

// An asynchronous scene load or unload. Its progress stops at 0.9 while activation is held back.
class SceneOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool AllowActivation() const { return allowActivation_; }
  // Default true. While false, a load waits at 0.9 before it replaces or adds its scene.
  void SetAllowActivation(bool allow) { allowActivation_ = allow; }
  // Runs once, when the operation is done (at once when it already is).
  void OnCompleted(std::function<void(SceneOperation&)> callback);

 private:
  friend class Scenes;
  friend struct SceneLoader;
  std::string name;
  LoadSceneMode mode = LoadSceneMode::Single;
  bool unload = false;
  bool loaded = false;  // the "loading" half is over (progress 0.9)
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
  std::vector<std::function<void(SceneOperation&)>> callbacks_;
  void Complete();
};

class Scenes {
 public:
  using Builder = std::function<void()>;

  // Registers (or replaces) the builder of a scene name.
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);

  // Queues a load for the next frame; false (with an error) for an unknown name.
  static bool Load(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // None (with an error) for an unknown name.
  static std::shared_ptr<SceneOperation> LoadAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads a loaded scene at the next frame; none when it is not loaded or is the only one.
  static std::shared_ptr<SceneOperation> UnloadAsync(std::string_view name);

  static std::string ActiveName();
  // Makes a loaded scene the active one (new root objects go there); false when not loaded.
  static bool SetActive(std::string_view name);
  static bool IsLoaded(std::string_view name);
  // Loaded scenes, not counting the scene of objects kept across loads.
  static int LoadedCount();

  // Listeners of a finished load: (name, mode), after the builder ran.
  static std::uint64_t AddLoadedListener(std::function<void(const std::string&, LoadSceneMode)> listener);
  static void RemoveLoadedListener(std::uint64_t token);
};

}  // namespace engine
