#include "engine/core/engine.h"

#include <algorithm>
#include <mutex>

#include "engine/core/gui.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/monotonic_clock.h"
#include "engine/thread/work_item_pool.h"

namespace engine {

std::unique_ptr<Engine> Engine::instance_;

namespace {

// Long jobs check their token between files or blocks: a few seconds is far beyond any such step.
constexpr std::chrono::seconds kJobsWait{5};

struct ResetListeners {
  std::mutex mutex;
  std::vector<std::function<void()>> stops;
  std::vector<std::function<void()>> listeners;
};

// A function-local static: listeners register during other files' static initialisation.
ResetListeners& Listeners() {
  static ResetListeners listeners;
  return listeners;
}

}  // namespace

Engine& Engine::Get() {
  if (!instance_) instance_.reset(new Engine());
  return *instance_;
}

Engine::Engine()
    : routines_(RoutineHost{
          [this] {
            return RoutineClock{clock_.time, clock_.unscaledTime, clock_.frameCount, stepping_ > 0};
          },
          [](const Component* owner) { return owner->GetType().FullName(); }}) {
  MainThreadQueue::BindToCurrentThread();
  activeScene_ = CreateSceneRecord("");
  keptScene_ = CreateSceneRecord("KeptAcrossLoads", SceneKind::Kept);
  prototypeScene_ = CreateSceneRecord("Prototypes", SceneKind::Prototypes);
}

Engine::~Engine() = default;

void Engine::Reset() {
  {
    // The jobs on the shared pool see their run end first, so none starts a transfer as the stop
    // listeners end the transfers; what the stopped transfers still queue has its token tripped too.
    WorkItemPool::CancelShared();
    std::vector<std::function<void()>> stops;
    {
      ResetListeners& registered = Listeners();
      std::lock_guard lock(registered.mutex);
      stops = registered.stops;
    }
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) (*it)();
    WorkItemPool::CancelShared();
    if (const std::size_t left = WorkItemPool::WaitForShared(kJobsWait)) {
      Log::Error("Reset goes on while {} jobs of the shared work-item pool still run", left);
    }
  }
  if (instance_) {
    Engine& e = *instance_;
    e.quitting_ = true;
    // Roots of every scene, destroyed at once with their hooks.
    while (!e.scenes_.empty()) e.DestroySceneRecord(e.scenes_.back()->handle);
    e.routines_.StopAll();
    e.FlushDestroyed();
    instance_.reset();
  }
  Gui::Reset();
  Input::Reset();
  // A copy: a listener may make other state register for the first time.
  std::vector<std::function<void()>> listeners;
  {
    ResetListeners& registered = Listeners();
    std::lock_guard lock(registered.mutex);
    listeners = registered.listeners;
  }
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)();
  // The layers below this one cannot register: their run-wide state is reset here. Work queued for the
  // main thread (by a listener too: a stopped download's last notice, say) belongs to the run that ended.
  MainThreadQueue::Clear();
  MonotonicClock::SetShared(nullptr);
}

void Engine::AddResetListener(std::function<void()> listener) {
  ResetListeners& registered = Listeners();
  std::lock_guard lock(registered.mutex);
  registered.listeners.push_back(std::move(listener));
}

void Engine::AddStopListener(std::function<void()> listener) {
  ResetListeners& registered = Listeners();
  std::lock_guard lock(registered.mutex);
  registered.stops.push_back(std::move(listener));
}

// ---- objects ----

SceneObject* Engine::Adopt(std::unique_ptr<SceneObject> object) {
  SceneObject* raw = object.get();
  objects_.emplace(raw, std::move(object));
  return raw;
}

void Engine::RegisterComponent(Component* component) {
  components_.push_back(component);
  component->attachOrder_ = ++attachCount_;
  QueueStart(component);
  // A class without its own description reads as its base: every hook, to be sure.
  const TypeInfo& type = component->GetType();
  const std::uint8_t hooks =
      typeid(*component) == type.CppType() ? type.FrameHooks() : std::uint8_t{kAllFrameHooks};
  if (hooks & kUpdateHook) updaters_.push_back(component);
  if (hooks & kLateUpdateHook) lateUpdaters_.push_back(component);
  if (hooks & kFixedStepHook) fixedSteppers_.push_back(component);
  if (hooks & kGuiHook) guiDrawers_.push_back(component);
}

void Engine::AddRoot(SceneObject* object, int sceneHandle) {
  if (sceneHandle == 0) sceneHandle = buildTarget_ ? buildTarget_ : activeScene_;
  SceneRecord* scene = FindScene(sceneHandle);
  if (!scene) scene = FindScene(activeScene_);
  if (!scene) {
    // Every loaded scene is gone (a test unloaded them): objects still need a home.
    activeScene_ = CreateSceneRecord("");
    scene = FindScene(activeScene_);
  }
  object->scene_ = scene->handle;
  scene->roots.push_back(object);
}

void Engine::RemoveRoot(SceneObject* object) {
  if (SceneRecord* scene = FindScene(object->scene_)) std::erase(scene->roots, object);
}

void Engine::Keep(SceneObject* root) {
  if (root->scene_ == keptScene_ || IsPrototypeScene(root->scene_)) return;
  RemoveRoot(root);
  AddRoot(root, keptScene_);
}

void Engine::ComponentsAttached(const std::vector<Component*>& components) {
  for (Component* c : components) {
    SceneObject* o = c->owner_;
    if (!c->IsAlive() || !o->activeInHierarchy_) continue;
    QueueStart(c);
    if (!c->created_) {
      c->created_ = true;
      Guard(c, "OnCreate", [&] { c->OnCreate(); });
    }
    if (c->IsAlive() && c->enabled_ && !c->enableHook_ && o->activeInHierarchy_ && !c->destroyPending_) {
      c->enableHook_ = true;
      Guard(c, "OnEnable", [&] { c->OnEnable(); });
    }
  }
}

void Engine::ActivationChanged(SceneObject* object, bool active) {
  object->transform_->OnHierarchyChanged();
  // Index loop: hooks may attach more components to this object.
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    if (dynamic_cast<Transform*>(c)) continue;
    if (active) {
      if (object->activeInHierarchy_) ComponentsAttached({c});  // lists it for the start pass too
    } else {
      if (c->enableHook_) {
        c->enableHook_ = false;
        Guard(c, "OnDisable", [&] { c->OnDisable(); });
      }
      routines_.StopOwner(c);
    }
  }
}

Transform* Engine::ReplaceTransform(SceneObject* object, std::unique_ptr<Transform> replacement) {
  Transform* old = object->transform_;
  Transform* t = replacement.get();
  t->owner_ = object;
  t->created_ = true;
  t->parent_ = old->parent_;
  t->children_ = std::move(old->children_);
  old->children_.clear();
  for (Transform* child : t->children_) child->parent_ = t;
  if (t->parent_) std::replace(t->parent_->children_.begin(), t->parent_->children_.end(), old, t);
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  old->parent_ = nullptr;
  old->MarkDead();
  deadComponents_.push_back(std::move(object->components_[0]));
  object->components_[0] = std::move(replacement);
  ++object->componentsVersion_;
  object->transform_ = t;
  t->OnHierarchyChanged();
  if (t->parent_) t->parent_->OnHierarchyChanged();
  if (!stepping_) FlushDestroyed();
  return t;
}

void Engine::EnableChanged(Component* c) {
  if (c->enabled_) QueueStart(c);
  SceneObject* o = c->owner_;
  if (!o || !o->activeInHierarchy_ || !c->created_ || !c->IsAlive()) return;
  if (c->enabled_ && !c->enableHook_ && !c->destroyPending_) {
    c->enableHook_ = true;
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
  } else if (!c->enabled_ && c->enableHook_) {
    c->enableHook_ = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
}

void Engine::DestroyLater(Object* object) {
  if (!object->IsAlive()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    if (o->destroyPending_) return;
    o->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->destroyPending_) return;
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("A transform cannot be destroyed; destroy its scene object instead");
      return;
    }
    c->destroyPending_ = true;
  } else if (!object->AcceptDestroy()) {
    return;
  }
  pendingDestroy_.emplace_back(object);
  // Outside a frame (set-up code, tests between steps) the end of the next frame destroys it.
}

void Engine::DestroyNow(Object* object) {
  if (!object->IsAlive()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(o);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("A transform cannot be destroyed; destroy its scene object instead");
      return;
    }
    DestroyComponentNow(c);
  } else {
    object->DestroyUnowned();
  }
  if (!stepping_) FlushDestroyed();
}

void Engine::CollectTree(SceneObject* root, std::vector<SceneObject*>& out) {
  out.push_back(root);
  for (Transform* child : root->transform_->children_) CollectTree(child->GetSceneObject(), out);
}

void Engine::DestroyObjectNow(SceneObject* root) {
  std::vector<SceneObject*> tree;
  CollectTree(root, tree);
  // Hooks first, while the whole tree is still intact: disable, then destruction.
  std::vector<Handle<Component>> hooked;
  for (SceneObject* o : tree) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) hooked.emplace_back(c.get());
  }
  for (auto& h : hooked) {
    Component* c = h.Get();
    if (c && c->enableHook_) {
      c->enableHook_ = false;
      Guard(c, "OnDisable", [&] { c->OnDisable(); });
    }
  }
  for (auto& h : hooked) {
    if (Component* c = h.Get()) {
      routines_.StopOwner(c);
      CancelCalls(c, {}, true);
    }
  }
  for (auto& h : hooked) {
    Component* c = h.Get();
    if (c && c->created_ && !dynamic_cast<Transform*>(c)) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  // A destruction hook may have destroyed part of the tree already; take what is left.
  if (!root->IsAlive()) return;
  tree.clear();
  CollectTree(root, tree);
  if (Transform* parent = root->transform_->parent_) {
    parent->RemoveChild(root->transform_);
    root->transform_->parent_ = nullptr;
  } else {
    RemoveRoot(root);
  }
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) c->MarkDead();
    o->MarkDead();
  }
  compactDue_ = true;
  for (SceneObject* o : tree) {
    auto it = objects_.find(o);
    if (it != objects_.end()) {
      deadObjects_.push_back(std::move(it->second));
      objects_.erase(it);
    }
  }
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->enableHook_) {
    c->enableHook_ = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
  routines_.StopOwner(c);
  CancelCalls(c, {}, true);
  if (c->created_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  if (!c->IsAlive()) return;
  c->MarkDead();
  compactDue_ = true;
  SceneObject* o = c->owner_;
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != o->components_.end()) {
    deadComponents_.push_back(std::move(*it));
    o->components_.erase(it);
    ++o->componentsVersion_;
  }
}

void Engine::FlushDestroyed() {
  // Freed only here, outside any hook, so a hook that destroys its own object never runs on freed memory.
  CompactComponents();
  deadComponents_.clear();
  deadObjects_.clear();
}

// Dead components stay listed (and allocated) until the next flush; the passes skip them.
void Engine::CompactComponents() {
  if (!compactDue_) return;
  compactDue_ = false;
  auto dead = [](Component* c) { return !c->IsAlive(); };
  for (auto* list : {&components_, &updaters_, &lateUpdaters_, &fixedSteppers_, &guiDrawers_, &toStart_})
    std::erase_if(*list, dead);
}

void Engine::QueueStart(Component* c) {
  // Only registered components start (a transform never does).
  if (c->startQueued_ || c->started_ || !c->IsAlive() || c->attachOrder_ == 0) return;
  c->startQueued_ = true;
  auto earlier = [](const Component* a, const Component* b) { return a->attachOrder_ < b->attachOrder_; };
  if (toStart_.empty() || earlier(toStart_.back(), c))
    toStart_.push_back(c);
  else
    toStart_.insert(std::upper_bound(toStart_.begin(), toStart_.end(), c, earlier), c);
}

// In attach order, as one walk over every component would: one listed during the pass (a component
// that an OnStart added or enabled) starts in the same pass when it comes after the one that listed it.
void Engine::StartPass() {
  auto startable = [](const Component* c) {
    return c->IsAlive() && !c->started_ && c->created_ && c->enabled_ && c->owner_->activeInHierarchy_ &&
           !c->destroyPending_;
  };
  std::uint64_t last = 0;
  for (;;) {
    auto next =
        std::upper_bound(toStart_.begin(), toStart_.end(), last,
                         [](std::uint64_t order, const Component* c) { return order < c->attachOrder_; });
    if (next == toStart_.end()) break;
    Component* c = *next;
    last = c->attachOrder_;
    if (!startable(c)) continue;
    c->started_ = true;
    Guard(c, "OnStart", [&] { c->OnStart(); });
  }
  // What cannot start now is listed again when it is enabled or activated.
  std::erase_if(toStart_, [&startable](Component* c) {
    if (startable(c)) return false;
    c->startQueued_ = false;
    return true;
  });
}

// ---- scenes ----

int Engine::CreateSceneRecord(std::string name, SceneKind kind) {
  auto record = std::make_unique<SceneRecord>();
  record->handle = nextSceneHandle_++;
  record->name = std::move(name);
  record->kind = kind;
  int handle = record->handle;
  scenes_.push_back(std::move(record));
  return handle;
}

SceneRecord* Engine::FindScene(int handle) {
  for (auto& s : scenes_)
    if (s->handle == handle) return s.get();
  return nullptr;
}

void Engine::DestroySceneRecord(int handle) {
  for (;;) {
    SceneRecord* scene = FindScene(handle);
    if (!scene || scene->roots.empty()) break;
    DestroyObjectNow(scene->roots.back());
  }
  std::erase_if(scenes_, [handle](const auto& s) { return s->handle == handle; });
  if (activeScene_ == handle) activeScene_ = 0;
  if (keptScene_ == handle) keptScene_ = 0;
  if (prototypeScene_ == handle) prototypeScene_ = 0;
  if (buildTarget_ == handle) buildTarget_ = 0;
}

// ---- delayed calls ----

void Engine::CallLater(Component* component, std::string_view method, float delay, float interval,
                       bool repeat) {
  if (!component->GetType().FindMethod(method, 0)) {
    Log::Error("Trying to call method: {}.{} couldn't be called.", component->GetType().Name(), method);
    return;
  }
  if (repeat && interval <= 0) {
    Log::Error("A repeated call of {}.{} needs an interval above 0", component->GetType().Name(), method);
    return;
  }
  calls_.push_back({Handle<Component>(component), std::string(method), clock_.time + std::max(0.0f, delay),
                    interval, repeat});
}

void Engine::CancelCalls(Component* component, std::string_view method, bool all) {
  for (auto& call : calls_)
    if (call.target.Get() == component && (all || call.method == method)) call.target.Reset();
}

bool Engine::IsCalling(const Component* component, std::string_view method, bool any) const {
  for (const auto& call : calls_)
    if (call.target.Get() == component && (any || call.method == method)) return true;
  return false;
}

void Engine::RunDelayedCalls() {
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!calls_[i].target || calls_[i].due > clock_.time + 1e-6) continue;
    Component* c = calls_[i].target.Get();
    std::string method = calls_[i].method;
    if (calls_[i].repeat) {
      calls_[i].due += calls_[i].interval;
    } else {
      calls_[i].target.Reset();
    }
    if (const MethodInfo* m = c->GetType().FindMethod(method, 0))
      Guard(c, method.c_str(), [&] { m->invoke(*c, {}); });
  }
  std::erase_if(calls_, [](const DelayedCall& call) { return !call.target; });
}

// ---- frame ----

template <typename F>
void Engine::ForEachRunnable(const std::vector<Component*>& list, F&& f) {
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Components lie apart on the heap, and with many the next one is rarely cached: its check's lines
    // (liveness and flags), and its object's, are fetched while this one steps.
    if (i + 2 < count) {
      const Component* ahead = list[i + 2];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->owner_);
    }
    if (i + 1 < count)
      if (const SceneObject* owner = list[i + 1]->owner_) __builtin_prefetch(&owner->activeInHierarchy_);
    Component* c = list[i];
    if (c->IsAlive() && c->started_ && c->enabled_ && c->owner_->activeInHierarchy_) f(c);
  }
}

void Engine::Step(float dt) {
  if (dt < 0) dt = 0;
  ++stepping_;
  clock_.unscaledDelta = dt;
  clock_.delta = dt * clock_.timeScale;
  clock_.unscaledTime += dt;
  clock_.steppedRealtime += dt;
  clock_.time += clock_.delta;

  // Everything this frame reads (the UI event system among them) sees one state of the input.
  Input::Snapshot();
  MainThreadQueue::Drain();

  StartPass();
  clock_.fixedAccumulator += clock_.delta;
  // Tolerance: twenty deltas of 0.001 should make exactly one step of 0.02.
  while (clock_.fixedAccumulator + 1e-7 >= clock_.fixedDelta && clock_.fixedDelta > 0) {
    clock_.fixedAccumulator -= clock_.fixedDelta;
    clock_.inFixedStep = true;
    ForEachRunnable(fixedSteppers_,
                    [this](Component* c) { Guard(c, "OnFixedStep", [&] { c->OnFixedStep(); }); });
    clock_.inFixedStep = false;
  }
  if (clock_.fixedAccumulator < 0) clock_.fixedAccumulator = 0;

  if (sceneAdvance_) sceneAdvance_();
  StartPass();
  ForEachRunnable(updaters_, [this](Component* c) { Guard(c, "OnUpdate", [&] { c->OnUpdate(); }); });
  RunDelayedCalls();
  routines_.FramePass();
  ForEachRunnable(lateUpdaters_,
                  [this](Component* c) { Guard(c, "OnLateUpdate", [&] { c->OnLateUpdate(); }); });
  if (canvasPass_) canvasPass_();
  if (renderPass_) renderPass_();
  RunInterfacePasses();
  routines_.EndOfFramePass();

  // Destruction of what was destroyed this frame (and what those hooks destroy in turn).
  while (!pendingDestroy_.empty()) {
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& h : pending)
      if (Object* o = h.Get()) {
        if (auto* so = dynamic_cast<SceneObject*>(o))
          DestroyObjectNow(so);
        else if (auto* c = dynamic_cast<Component*>(o))
          DestroyComponentNow(c);
        else
          o->DestroyUnowned();
      }
  }
  --stepping_;
  FlushDestroyed();
  ++clock_.frameCount;
}

void Engine::RunInterfacePasses() {
  auto pass = [this](GuiEvent event, Vector2 point) {
    Gui::BeginPass(event, point);
    ForEachRunnable(guiDrawers_, [this](Component* c) {
      Gui::SetDrawingComponent(c);
      Guard(c, "OnGui", [&] { c->OnGui(); });
    });
    Gui::EndPass();
  };
  for (Vector2 click : Gui::TakeClicks()) pass(GuiEvent::Click, click);
  pass(GuiEvent::Repaint, {});
}

void Engine::SetPaused(bool paused) {
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c->created_ && c->IsAlive())
      Guard(c, "OnPause", [&] { c->OnPause(paused); });
}

void Engine::Quit() {
  if (quitting_) return;
  quitRequested_ = true;
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c->created_ && c->IsAlive()) Guard(c, "OnQuit", [&] { c->OnQuit(); });
  quitting_ = true;
  std::vector<int> handles;
  for (const auto& s : scenes_) handles.push_back(s->handle);
  for (int h : handles) {
    SceneRecord* scene = FindScene(h);
    while (scene && !scene->roots.empty()) {
      DestroyObjectNow(scene->roots.back());
      scene = FindScene(h);
    }
  }
  if (!stepping_) FlushDestroyed();
}

}  // namespace engine
