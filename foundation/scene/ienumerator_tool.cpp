/*
 * Turns calls made at any moment into work done on a component's frame update. The static
 * functions of IEnumeratorTool only append to queues or set a flag; its OnUpdate then works
 * through them in a fixed order: the stop of all, single stops, routine starts, immediate tasks,
 * and last one ordinary task. LoomOld does the like for callbacks posted from several threads:
 * posts go into static lists under a mutex, and its OnUpdate moves what is due into lists of its
 * own and runs it with no lock held.
 */
#include "foundation/scene/ienumerator_tool.h"

#include <chrono>
#include <thread>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"

namespace {

// The two-step delayed routines: the first step waits, the second runs the action.
template <typename Wait>
engine::Routine WaitThenRun(Wait wait, std::function<void()> action) {
  // Both parameters are taken by value, so they live in the coroutine's frame and outlast the call
  // that made the routine.
  co_await wait;
  if (action) action();
}

}  // namespace

int IEnumeratorTool::StartCoroutine(engine::Routine ie) {
  const int id = ++counter;
  IEnumeratorQueue.emplace_back(id, std::move(ie));
  return id;
}

void IEnumeratorTool::StopCoroutine(int id) {
  stopIEIdQueue.push(id);
}

void IEnumeratorTool::StopAllCroutine() {
  isStopAllCroutine = true;
}

void IEnumeratorTool::WaitingForExec(float f, std::function<void()> action) {
  StartCoroutine(WaitThenRun(engine::WaitRealSeconds{f}, std::move(action)));
}

void IEnumeratorTool::WaitingForExecTimeScale(float f, std::function<void()> action) {
  StartCoroutine(WaitThenRun(engine::WaitSeconds{f}, std::move(action)));
}

void IEnumeratorTool::ExecAction(std::function<void()> action, std::function<void()> callBack) {
  actionTaskQueue.push({std::move(action), std::move(callBack)});
}

void IEnumeratorTool::ExecActionImmediately(std::function<void()> action, std::function<void()> callBack) {
  actionTaskQueueImmediately.push({std::move(action), std::move(callBack)});
}

void IEnumeratorTool::ResetForTests() {
  counter = -1;
  IEnumeratorQueue.clear();
  coroutineDictionary.clear();
  keptAfterPrune = 0;
  // Goes back together with the counter: left at 5, it would make the new ids 0 to 4 count as
  // started before they are.
  startedBelow = 0;
  forgotten.clear();
  stopIEIdQueue = {};
  isStopAllCroutine = false;
  actionTaskQueueImmediately = {};
  actionTaskQueue = {};
}

void IEnumeratorTool::Run(ActionTask& task) {
  if (task.willDoAction) task.willDoAction();
  if (task.callBackAction) task.callBackAction();
}

void IEnumeratorTool::OnUpdate() {
  if (isStopAllCroutine) {
    engine::Log::Info("停止所有携程");
    // The dictionary keeps its entries here, so a later stop of one of these ids is still quiet.
    StopAllRoutines();
    isStopAllCroutine = false;
  }
  while (!stopIEIdQueue.empty()) {
    const int id = stopIEIdQueue.front();
    stopIEIdQueue.pop();
    auto it = coroutineDictionary.find(id);
    if (it != coroutineDictionary.end()) {
      StopRoutine(it->second);
      coroutineDictionary.erase(it);
      forgotten.insert(id);
      continue;
    }
    // One that ended by itself and was taken out keeps its id as if it were listed.
    const bool ended = id >= 0 && id < startedBelow && !forgotten.contains(id);
    // With startedBelow at 5, a first stop of a pruned id 3 passes quietly and marks it forgotten;
    // a second one is logged, as is a stop of id 7.
    if (!ended) {
      engine::Log::Info("此id协程不存在,无法停止:{}", id);
      continue;
    }
    forgotten.insert(id);
  }
  while (!IEnumeratorQueue.empty()) {
    // Id and routine leave the queue before the start, because the routine's first step may append
    // to this same queue.
    const int id = IEnumeratorQueue.front().first;
    engine::Routine routine = std::move(IEnumeratorQueue.front().second);
    IEnumeratorQueue.pop_front();
    // Runs to its first wait now; a routine it queues meanwhile starts in this same pass.
    startedBelow = id + 1;
    coroutineDictionary.insert_or_assign(id, StartRoutine(std::move(routine)));
  }
  // Once the list has doubled since the last time: O(1) a routine on the average.
  if (coroutineDictionary.size() >= 2 * keptAfterPrune + 64) {
    // The first pruning comes at 64 entries; if 40 still run after it, the next comes at 2 * 40 +
    // 64 = 144.
    std::erase_if(coroutineDictionary, [](const auto& entry) { return !entry.second.IsRunning(); });
    keptAfterPrune = coroutineDictionary.size();
  }
  while (!actionTaskQueueImmediately.empty()) {
    ActionTask task = std::move(actionTaskQueueImmediately.front());
    actionTaskQueueImmediately.pop();
    Run(task);
  }
  // One task a beat, so three queued together take three beats.
  if (!actionTaskQueue.empty()) {
    ActionTask task = std::move(actionTaskQueue.front());
    actionTaskQueue.pop();
    Run(task);
  }
}

// ---- LoomOld ----

LoomOld* LoomOld::Current() {
  return _current.Get();
}

void LoomOld::Initialize() {
  // OnDisable empties _current, after which another call builds a new object although initialized
  // stays true.
  if (initialized && _current) return;
  engine::SceneObject* object = engine::SceneObject::Create("LoomOld");
  _current = object->AddComponent<LoomOld>();
  engine::KeepAcrossLoads(object);
}

void LoomOld::OnCreate() {
  _current = this;
  initialized = true;
}

void LoomOld::OnDisable() {
  // An instance that has already been replaced must not clear its successor's registration.
  if (_current.Get() == this) _current = nullptr;
}

void LoomOld::QueueOnMainThread(std::function<void()> action, float time) {
  if (time != 0) {
    // Game time belongs to the main thread: from another thread the wait counts from the frame that takes
    // the pair.
    const bool main = engine::MainThreadQueue::IsMainThread();
    std::lock_guard lock(delayedLock);
    _delayed.push_back(
        {main ? engine::Time::TimeSinceStartDouble() + time : 0, time, main, std::move(action)});
    return;
  }
  std::lock_guard lock(actionsLock);
  _actions.push_back(std::move(action));
}

void LoomOld::RunAsync(std::function<void()> a) {
  while (numThreads.load() >= maxThreads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++numThreads;
  const bool queued = engine::WorkItemPool::Shared()->Queue([a = std::move(a)] {
    try {
      if (a) a();
    } catch (...) {
      // Errors of the job are ignored, as the dispatcher promises.
    }
    // Reached after a throw too; otherwise the slot would stay taken and later callers could wait
    // forever.
    --numThreads;
  });
  // A refused job never runs its own decrement.
  if (!queued) --numThreads;
}

void LoomOld::OnUpdate() {
  {
    std::lock_guard lock(actionsLock);
    // The swap keeps the lock short and lets an action post again without locking a mutex its
    // thread already holds; that post runs next frame.
    if (!_actions.empty()) _currentActions.swap(_actions);
  }
  for (auto& action : _currentActions)
    if (action) action();
  _currentActions.clear();

  const double now = engine::Time::TimeSinceStartDouble();
  {
    std::lock_guard lock(delayedLock);
    for (auto it = _delayed.begin(); it != _delayed.end();) {
      if (!it->timed) {  // posted from another thread: the wait counts from now
        // A delay of 1.5 first seen at 12.2 falls due at 13.7.
        it->due = now + it->delay;
        it->timed = true;
      }
      if (it->due <= now) {
        _currentDelayed.push_back(std::move(*it));
        it = _delayed.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& delayed : _currentDelayed)
    if (delayed.action) delayed.action();
  _currentDelayed.clear();
}
