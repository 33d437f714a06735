/*
 * Keeps named scene builders and a queue of operations, and carries the operations out when the
 * engine calls Advance. Load, LoadAsync and UnloadAsync check the name and append to the queue;
 * Advance works from the front, destroying or creating scene records, running the builder for a
 * load, and then completing the operation. Builders, queue and listeners sit in one static state
 * that an engine reset empties. Bind ties that state to the current engine, so registering and
 * queueing both call it before they touch the state.
 */
#include "engine/scene/scenes.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine {
namespace {

struct SceneState {
  std::map<std::string, Scenes::Builder, std::less<>> builders;
  std::vector<std::shared_ptr<SceneOperation>> queue;
  std::vector<std::pair<std::uint64_t, std::function<void(const std::string&, LoadSceneMode)>>> listeners;
  // Starts at 1, so 0 is never handed out. A reset does not set it back, so a token from before
  // the reset cannot remove a listener added after it.
  std::uint64_t nextToken = 1;
};

SceneState& S() {
  static SceneState s;
  // Builders, queued loads and listeners belong to the run that made them (a bundled scene's builder holds
  // its bundle's roots).
  static const bool resetRegistered = (Engine::AddResetListener([] {
                                         s.builders.clear();
                                         s.queue.clear();
                                         s.listeners.clear();
                                       }),
                                       true);
  (void)resetRegistered;
  return s;
}

}  // namespace

// The loader's steps; a friend of SceneOperation.
struct SceneLoader {
  static void Advance();
  static std::shared_ptr<SceneOperation> Queue(std::string_view name, LoadSceneMode mode);
};

namespace {

// The scene phase hook is installed on whichever engine instance is current (tests reset it); operations
// queued on an engine that was reset are dropped with it.
void Bind() {
  Engine& e = Engine::Get();
  if (!e.HasSceneAdvance()) {
    S().queue.clear();
    e.SetSceneAdvance(SceneLoader::Advance);
  }
}

// When several loaded scenes share the name, the first in the engine's list is the one found.
// Records of other kinds are passed over.
SceneRecord* FindByName(std::string_view name) {
  Engine& e = Engine::Get();
  for (const auto& s : e.Scenes())
    if (s->kind == SceneKind::Loaded && s->name == name) return s.get();
  return nullptr;
}

void Activate(const std::string& name, LoadSceneMode mode) {
  Engine& e = Engine::Get();
  auto it = S().builders.find(name);
  if (it == S().builders.end()) return;
  Scenes::Builder builder = it->second;  // a builder may re-register scenes
  if (mode == LoadSceneMode::Single) {
    // Handles are collected first, because destroying records while walking the engine's own list
    // could invalidate the loop.
    std::vector<int> handles;
    for (const auto& s : e.Scenes())
      if (s->kind == SceneKind::Loaded) handles.push_back(s->handle);
    for (int h : handles) e.DestroySceneRecord(h);
  }
  int handle = e.CreateSceneRecord(name);
  // An additive load becomes the active scene only when the current active handle no longer finds
  // one.
  if (mode == LoadSceneMode::Single || !e.FindScene(e.ActiveSceneHandle())) e.SetActiveSceneHandle(handle);
  e.SetBuildTarget(handle);
  // After a std::exception the scene stays with whatever was built so far, the build target still
  // returns to 0 and the listeners are still told.
  try {
    builder();
  } catch (const std::exception& ex) {
    Log::Exception("scene '{}' builder: {}", name, ex.what());
  }
  e.SetBuildTarget(0);
  // A copy, so a listener may add or remove listeners during the loop; such changes count from the
  // next load.
  auto listeners = S().listeners;
  for (auto& [token, l] : listeners) l(name, mode);
}

}  // namespace

void SceneLoader::Advance() {
  auto& queue = S().queue;
  // Operations are served in order; one held back at 0.9 holds back the ones behind it.
  while (!queue.empty()) {
    // Copying the pointer keeps the operation alive once it is erased from the queue, even if the
    // caller dropped its own.
    auto op = queue.front();
    if (op->unload) {
      // A scene that has gone since the unload was queued is no error: the operation simply
      // completes.
      if (SceneRecord* scene = FindByName(op->name)) {
        Engine& e = Engine::Get();
        int handle = scene->handle;
        e.DestroySceneRecord(handle);
        // If the unloaded scene was the active one, the first loaded scene left takes over.
        if (!e.FindScene(e.ActiveSceneHandle())) {
          for (const auto& s : e.Scenes())
            if (s->kind == SceneKind::Loaded) {
              e.SetActiveSceneHandle(s->handle);
              break;
            }
        }
      }
      queue.erase(queue.begin());
      op->Complete();
      continue;
    }
    // With activation held back, progress stays at 0.9 from this pass on. With it allowed, the
    // same pass goes straight on to build the scene and ends at 1.
    if (!op->loaded) {
      op->loaded = true;
      op->progress_ = 0.9f;
    }
    if (!op->allowActivation_) return;
    // Taken off before the builder runs. Anything a builder, listener or callback queues joins the
    // end and is served by this same loop, unless an operation ahead of it is held back.
    queue.erase(queue.begin());
    Activate(op->name, op->mode);
    op->Complete();
  }
}

std::shared_ptr<SceneOperation> SceneLoader::Queue(std::string_view name, LoadSceneMode mode) {
  // Bind has to come before the push: on a fresh engine it empties the queue, which would drop the
  // new operation too.
  Bind();
  if (!S().builders.count(std::string(name))) {
    Log::Error("Scene '{}' couldn't be loaded because it has not been registered", name);
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->name = std::string(name);
  op->mode = mode;
  S().queue.push_back(op);
  return op;
}

void SceneOperation::OnCompleted(std::function<void(SceneOperation&)> callback) {
  if (done_) {
    callback(*this);
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void SceneOperation::Complete() {
  progress_ = 1.0f;
  done_ = true;
  // Moved out so that the list being walked cannot change. A callback that calls OnCompleted again
  // finds done_ set, and the new one runs at once.
  auto callbacks = std::move(callbacks_);
  for (auto& cb : callbacks) cb(*this);
}

void Scenes::Register(std::string name, Builder builder) {
  Bind();
  S().builders[std::move(name)] = std::move(builder);
}

bool Scenes::IsRegistered(std::string_view name) {
  return S().builders.count(std::string(name)) > 0;
}

bool Scenes::Load(std::string_view name, LoadSceneMode mode) {
  return SceneLoader::Queue(name, mode) != nullptr;
}

std::shared_ptr<SceneOperation> Scenes::LoadAsync(std::string_view name, LoadSceneMode mode) {
  return SceneLoader::Queue(name, mode);
}

std::shared_ptr<SceneOperation> Scenes::UnloadAsync(std::string_view name) {
  Bind();
  if (!FindByName(name) || LoadedCount() <= 1) {
    Log::Error("Scene '{}' cannot be unloaded: it is not loaded or it is the only scene", name);
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->name = std::string(name);
  op->unload = true;
  S().queue.push_back(op);
  return op;
}

std::string Scenes::ActiveName() {
  Engine& e = Engine::Get();
  // The active handle may find no record, which gives an empty name.
  SceneRecord* s = e.FindScene(e.ActiveSceneHandle());
  return s ? s->name : std::string();
}

bool Scenes::SetActive(std::string_view name) {
  SceneRecord* s = FindByName(name);
  if (!s) return false;
  Engine::Get().SetActiveSceneHandle(s->handle);
  return true;
}

bool Scenes::IsLoaded(std::string_view name) {
  return FindByName(name) != nullptr;
}

int Scenes::LoadedCount() {
  Engine& e = Engine::Get();
  int n = 0;
  for (const auto& s : e.Scenes()) n += s->kind == SceneKind::Loaded;
  return n;
}

std::uint64_t Scenes::AddLoadedListener(std::function<void(const std::string&, LoadSceneMode)> listener) {
  std::uint64_t token = S().nextToken++;
  S().listeners.emplace_back(token, std::move(listener));
  return token;
}

void Scenes::RemoveLoadedListener(std::uint64_t token) {
  std::erase_if(S().listeners, [token](const auto& l) { return l.first == token; });
}

}  // namespace engine
