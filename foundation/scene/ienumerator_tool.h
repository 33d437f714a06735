#pragma once
// IEnumeratorTool: routines and actions queued by any code, components or not, and started on the next
// frame beat of the runner component. The queues are static; a component supplies the beat and the routine
// scheduler, so nothing queued here runs until some object carries the component (the fight manager adds
// it to its own object). Main thread only; not visible to scripts.
//
//   int id = IEnumeratorTool::StartCoroutine(Blink(lamp));   // starts at the next beat
//   IEnumeratorTool::StopCoroutine(id);
//   IEnumeratorTool::WaitingForExecTimeScale(0.5f, [effect] { Recycle(effect); });
//
// LoomOld: the older main-thread dispatcher, with a launcher of pool jobs. Nothing uses it.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/routine/routine.h"

class IEnumeratorTool : public engine::Component {
  ZR5_TYPE(IEnumeratorTool, engine::Component, "IEnumeratorTool")

 public:
  struct ActionTask {
    std::function<void()> willDoAction;
    std::function<void()> callBackAction;  // may be none
  };

  // Queues the routine under a new id (the first of the run is 0) and returns the id; it starts at the next
  // beat. Ids are never reused within a run.
  static int StartCoroutine(engine::Routine ie);
  // Queues a stop of the routine under the id, done at the next beat: a routine that has not started by
  // then is not found (logged), and starts anyway.
  static void StopCoroutine(int id);
  // At the next beat, stops every routine running on the beating component; queued ones still start.
  static void StopAllCroutine();
  // Runs `action` (unless none) after `f` seconds of real time, through a routine started as above.
  static void WaitingForExec(float f, std::function<void()> action);
  // The same after `f` seconds of scaled game time.
  static void WaitingForExecTimeScale(float f, std::function<void()> action);
  // Queues a task; one task of this queue runs per beat.
  static void ExecAction(std::function<void()> action, std::function<void()> callBack = {});
  // Queues a task; every task of this queue runs at the next beat, tasks they queue included.
  static void ExecActionImmediately(std::function<void()> action, std::function<void()> callBack = {});

  // Forgets the queues and ids (a new run of the engine in the same process, tests).
  static void ResetForTests();
  // How many ids the tool keeps something for (listed routines and stopped ids), for tests.
  static std::size_t KeptIdsForTests() { return coroutineDictionary.size() + forgotten.size(); }

 protected:
  void OnUpdate() override;

 private:
  static void Run(ActionTask& task);

  static inline int counter = -1;
  // The routines waiting for the next beat to start, by id, in the order they came: one queue, which
  // reuses its room, rather than a map entry made for each.
  static inline std::deque<std::pair<int, engine::Routine>> IEnumeratorQueue;
  // The started routines by id. Those that ended are taken out in bulk, so that a long fight does not keep
  // one entry (and the ended routine's state) per routine it ever ran; `startedBelow` and `forgotten` still
  // tell a stop of an ended one (quiet) from one of an id never started or already stopped (logged).
  // Routines start in the order of their ids, so the ids below `startedBelow` are those that started: a
  // flag per id would grow with every routine of the run.
  static inline std::map<int, engine::RoutineHandle> coroutineDictionary;
  static inline std::size_t keptAfterPrune = 0;
  static inline int startedBelow = 0;
  static inline std::set<int> forgotten;  // started ids that were stopped
  static inline std::queue<int> stopIEIdQueue;
  static inline bool isStopAllCroutine = false;
  static inline std::queue<ActionTask> actionTaskQueueImmediately;
  static inline std::queue<ActionTask> actionTaskQueue;
};

class LoomOld : public engine::Component {
  ZR5_TYPE(LoomOld, engine::Component, "LoomOld")

 public:
  static constexpr int maxThreads = 8;

  // The dispatcher, once Initialize has made it; none before.
  static LoomOld* Current();
  // Once per run: makes the object "LoomOld" with the component, kept across scene loads.
  static void Initialize();
  // Runs `action` on the main thread at the dispatcher's next frame; with `time` not 0, at the first frame
  // at which `time` more seconds of scaled game time have passed (counted, for a call from another thread,
  // from the dispatcher's next frame: game time belongs to the main thread). Any thread.
  static void QueueOnMainThread(std::function<void()> action, float time = 0);
  // Runs `a` on the shared work-item pool, waiting first while maxThreads jobs of this dispatcher run; an
  // error it raises is ignored. Any thread but the one whose jobs it waits for.
  static void RunAsync(std::function<void()> a);

  static int RunningJobs() { return numThreads.load(); }

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  struct Delayed {
    double due;   // scaled game time at which it runs, once timed
    float delay;  // seconds asked for
    bool timed;   // false until the main thread has read the clock for it
    std::function<void()> action;
  };

  static inline std::atomic<int> numThreads{0};
  static inline bool initialized = false;
  static inline engine::Handle<LoomOld> _current;
  // Instance-wide queues, shared by every thread that posts to the dispatcher.
  static inline std::mutex actionsLock;
  static inline std::vector<std::function<void()>> _actions;
  static inline std::mutex delayedLock;
  static inline std::vector<Delayed> _delayed;
  std::vector<std::function<void()>> _currentActions;
  std::vector<Delayed> _currentDelayed;
};
