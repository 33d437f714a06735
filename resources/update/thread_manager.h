#pragma once
// ThreadManager: worker jobs and main-thread notices. A manager on the facade's host object, added by the
// start-up command. It hands the unwrap jobs of the background pack download to the shared work-item pool
// (at most two workers) and ends that pool when the pack download is over.
//
// Completions run on the worker that did the job: a receiver that touches scripts, engine objects, the UI
// or the digest records hands its work to engine::MainThreadQueue itself.

#include <mutex>
#include <vector>

#include "core/base.h"
#include "resources/update/noti_data.h"

namespace Brimwick {

class ThreadManager : public Manager {
  ZR5_TYPE(ThreadManager, Manager, "Brimwick.ThreadManager")

 public:
  // Accepts a job request on any thread. Only the key "DownloadExtract" (exact case) is known: it queues
  // OnExtractDownloadFile at normal priority on the shared work-item pool; any other key is dropped without
  // a message. After Dispose the pool is made again, so a later request still ends with its notice.
  static void AddEvent(ThreadEvent ev);

  // The unwrap job (worker thread). `evParams`: the data folder (text), the relative name (text) and the
  // downloaded bytes. The name must pass the shared path check; the bytes must be one zstd frame that
  // states its size (at most 2,147,483,647 bytes). The unwrapped bytes replace the file at data folder +
  // name through "<path>.new", so a failure never leaves a torn file and keeps the previous one. Invokes
  // `func` with "DownloadExtract" (name, written path), or on any failure with "DownloadExtractFailed"
  // (name, the failure's message, its error code: std::errc::no_space_on_device for a full device). An
  // exception of `func` is logged.
  static void OnExtractDownloadFile(std::vector<ThreadEventParam> evParams, const NotiHandler& func);

  // Ends the shared work-item pool: queued jobs still run, then its workers end.
  static void Dispose();
  // Destroys this manager component (at the end of the frame).
  void DestroySelf();

 private:
  // Held only while a request is handed to the pool.
  static std::mutex& Lock();
};

}  // namespace Brimwick
