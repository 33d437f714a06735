#pragma once
// The engine instance: owner of every scene object, the scene records, frame time, routines and delayed
// calls, and the frame loop. One per process, reached through Engine::Get() on the main thread.
//
// One Step(dt): input snapshot -> main-thread queue drained -> start pass -> fixed steps for the accumulated
// scaled time -> scene loads advanced -> start pass for new components -> update -> delayed calls and
// routines -> late update -> canvas update (dirty graphics rebuild their meshes) -> rendering (the cameras)
// -> interface passes (OnGui) -> end-of-frame routines -> destruction of what was destroyed this frame ->
// frame count + 1.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/routine/scheduler.h"

namespace engine {

// Loaded scenes come and go with scene loads; objects kept across loads live in one record of their own;
// prototypes (the objects of templates, never active, never found) in another.
enum class SceneKind { Loaded, Kept, Prototypes };

struct SceneRecord {
  int handle = 0;
  std::string name;
  SceneKind kind = SceneKind::Loaded;
  std::vector<SceneObject*> roots;
};

class Engine {
 public:
  static Engine& Get();
  // A clean slate, for tests and the app's shutdown: first cancels the shared work-item pool's jobs
  // (engine::WorkItemPool::CancelShared), runs every stop listener and waits a few seconds at most for
  // those jobs (logging an error naming the count still running), so that no work in flight on another
  // thread outlives the run; then destroys every object (hooks run), drops scene records, routines,
  // calls, queued main-thread work and the input state, then runs every reset listener, so that the next
  // Get() and every run-wide static start as at program start.
  static void Reset();
  // Owners of work that runs on other threads (transfers, jobs, sockets) register here what ends it: each
  // listener stops or finishes its work in flight and waits for the threads that run it, so that nothing
  // reads the run's state while Reset takes it down. Reset runs them once the shared pool's jobs are
  // cancelled and before it waits for them (a job blocked on a transfer ends with it), last registered
  // first (work handed down to a lower layer's thread stops before that thread). Registration as for
  // reset listeners.
  static void AddStopListener(std::function<void()> listener);
  // The one door through which run-wide state outside the engine object (singletons and their quitting
  // flags, settings, registries, caches, installed services) takes part in Reset. Each owner registers
  // its listener once, beside the state it resets: during static initialisation (RestoreAtReset below, or
  // `const bool kRegistered = (Engine::AddResetListener(...), true);` at namespace scope), or at the
  // state's first use (a function-local static that registers). Reset runs the listeners after every
  // object is gone, last registered first, so state first used on top of other state is reset before
  // it. A listener runs on the main thread, does not throw, and leaves its state as at program start; one
  // registered while the listeners run waits for the next reset. Registration is thread-safe.
  static void AddResetListener(std::function<void()> listener);

  // Runs one frame of `dt` real seconds (scaled by the time scale for the scaled clock).
  void Step(float dt);

  // Application pause (true) and resume (false): every created component's pause hook.
  void SetPaused(bool paused);
  // Quit: the quit hook of every created component, then every object is destroyed with IsQuitting() true.
  // The app's loop ends when QuitRequested().
  void Quit();
  bool IsQuitting() const { return quitting_; }
  bool QuitRequested() const { return quitRequested_; }
  // Asks the app's loop to end without running hooks now (the quit runs at the end of the loop).
  void RequestQuit() { quitRequested_ = true; }

  RoutineScheduler& Routines() { return routines_; }
  // True while Step runs.
  bool InFrame() const { return stepping_ > 0; }

  // ---- Scene records (used by the scene loader) ----
  int ActiveSceneHandle() const { return activeScene_; }
  void SetActiveSceneHandle(int handle) { activeScene_ = handle; }
  // The handle of the scene objects survive loads in.
  int KeptSceneHandle() const { return keptScene_; }
  int PrototypeSceneHandle() const { return prototypeScene_; }
  bool IsPrototypeScene(int handle) const { return handle != 0 && handle == prototypeScene_; }
  int CreateSceneRecord(std::string name, SceneKind kind = SceneKind::Loaded);
  // Destroys the scene's objects at once and removes its record.
  void DestroySceneRecord(int handle);
  SceneRecord* FindScene(int handle);
  const std::vector<std::unique_ptr<SceneRecord>>& Scenes() const { return scenes_; }
  // New root objects go to this scene while it is set (a scene builder runs), else to the active scene.
  void SetBuildTarget(int handle) { buildTarget_ = handle; }
  // Hook for the scene loader, run once per frame in the scene phase.
  void SetSceneAdvance(std::function<void()> advance) { sceneAdvance_ = std::move(advance); }
  bool HasSceneAdvance() const { return static_cast<bool>(sceneAdvance_); }
  // Hook for the user interface, run once per frame after the late update and before the renderer.
  void SetCanvasPass(std::function<void()> pass) { canvasPass_ = std::move(pass); }
  bool HasCanvasPass() const { return static_cast<bool>(canvasPass_); }
  // Hook for the renderer, run once per frame after the late update.
  void SetRenderPass(std::function<void()> render) { renderPass_ = std::move(render); }
  bool HasRenderPass() const { return static_cast<bool>(renderPass_); }

  // ---- Internals used by SceneObject, Component and Transform ----
  SceneObject* Adopt(std::unique_ptr<SceneObject> object);
  void RegisterComponent(Component* component);
  void DestroyLater(Object* object);
  void DestroyNow(Object* object);
  void Keep(SceneObject* root);
  // Root membership changes when an object gains or loses a parent.
  void AddRoot(SceneObject* object, int sceneHandle);
  void RemoveRoot(SceneObject* object);
  void ActivationChanged(SceneObject* object, bool active);
  void EnableChanged(Component* component);
  void ComponentsAttached(const std::vector<Component*>& components);
  SceneObject* InstantiateTree(const SceneObject& original, Transform* parent);
  Transform* ReplaceTransform(SceneObject* object, std::unique_ptr<Transform> replacement);
  template <typename F>
  void Guard(Component* component, const char* hook, F&& f);

  void CallLater(Component* component, std::string_view method, float delay, float interval, bool repeat);
  void CancelCalls(Component* component, std::string_view method, bool all);
  bool IsCalling(const Component* component, std::string_view method, bool any) const;

  // Time state (read through engine::Time).
  struct Clock {
    double time = 0, unscaledTime = 0, fixedAccumulator = 0;
    float delta = 0, unscaledDelta = 0, timeScale = 1, fixedDelta = 0.02f;
    int frameCount = 0, targetFrameRate = -1;
    bool inFixedStep = false;
    // Real time: the monotonic clock since the engine was made; or, while a test asks for it, the sum of
    // the real deltas the steps were given.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool realtimeFromSteps = false;
    double steppedRealtime = 0;
  };
  Clock& GetClock() { return clock_; }

 private:
  Engine();
  ~Engine();
  void CollectTree(SceneObject* root, std::vector<SceneObject*>& out);
  void DestroyObjectNow(SceneObject* object);
  void DestroyComponentNow(Component* component);
  void RunDelayedCalls();
  void RunInterfacePasses();
  void FlushDestroyed();
  void CompactComponents();
  // Lists a component that has not started for the start pass, in attach order.
  void QueueStart(Component* component);
  void StartPass();
  template <typename F>
  void ForEachRunnable(const std::vector<Component*>& list, F&& f);

  struct DelayedCall {
    Handle<Component> target;
    std::string method;
    double due;
    float interval;
    bool repeat;
  };

  std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;  // attach order; dead ones until the next flush
  // The components whose class overrides each frame hook, in attach order (dead ones until the flush).
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Component*> fixedSteppers_;
  std::vector<Component*> guiDrawers_;
  // The components that have not started and may start now, by attach order: the start pass looks at
  // these only. One that cannot start yet (disabled, inactive) leaves the list until that changes.
  std::vector<Component*> toStart_;
  std::uint64_t attachCount_ = 0;
  // A component died since the lists were last compacted.
  bool compactDue_ = false;
  std::vector<Handle<Object>> pendingDestroy_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<std::unique_ptr<SceneRecord>> scenes_;
  std::vector<DelayedCall> calls_;
  RoutineScheduler routines_;
  std::function<void()> sceneAdvance_;
  std::function<void()> canvasPass_;
  std::function<void()> renderPass_;
  Clock clock_;
  int nextSceneHandle_ = 1;
  int activeScene_ = 0;
  int keptScene_ = 0;
  int prototypeScene_ = 0;
  int buildTarget_ = 0;
  int stepping_ = 0;
  bool quitting_ = false;
  bool quitRequested_ = false;

  static std::unique_ptr<Engine> instance_;
  friend struct std::default_delete<Engine>;
};

// Registers a reset listener that gives the variables back the values they hold at this call. Called
// during static initialisation, in the file that owns the variables and after their definitions, it makes
// every Reset restore their initial values without a second list of defaults:
//   [[maybe_unused]] const bool kRestored = engine::RestoreAtReset(Settings::retries, Settings::host);
// Returns true, for that initialiser. The variables must be copy-assignable and outlive the process's
// resets.
template <typename... T>
bool RestoreAtReset(T&... variables) {
  Engine::AddResetListener(
      [&variables..., initial = std::tuple<T...>(variables...)] { std::tie(variables...) = initial; });
  return true;
}

}  // namespace engine

#include "engine/log/log.h"

namespace engine {

template <typename F>
void Engine::Guard(Component* component, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception("{} in {}.{}: {}", component->GetType().FullName(), component->Name(), hook, e.what());
  } catch (...) {
    Log::Exception("{} in {}.{}: unknown exception", component->GetType().FullName(), component->Name(),
                   hook);
  }
}

}  // namespace engine
