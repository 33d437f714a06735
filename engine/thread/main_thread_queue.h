#pragma once
// The main-thread queue: how other threads (work-item pool, HTTP, WebSocket) hand work to the main thread,
// which owns every scene object, script and UI element.

#include <functional>

namespace engine {

class MainThreadQueue {
 public:
  // Runs `task` at once when called on the main thread; from any other thread queues it for the next
  // frame's drain, which runs tasks in the order they were queued.
  static void Run(std::function<void()> task);
  // Always queues, even on the main thread.
  static void Enqueue(std::function<void()> task);
  // Runs everything queued so far (tasks queued while draining wait for the next drain). Each task is
  // guarded: an exception is logged and the drain goes on.
  static void Drain();
  static std::size_t Pending();
  static void Clear();

  static bool IsMainThread();
  // The engine binds the thread that creates it.
  static void BindToCurrentThread();
};

}  // namespace engine
