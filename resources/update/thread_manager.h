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
#include "engine/thread/cancel_token.h"
#include "resources/update/noti_data.h"

namespace Brimwick {

class ThreadManager : public Manager {
  ZR5_TYPE(ThreadManager, Manager, "Brimwick.ThreadManager")

 public:
  // Accepts a job request on any thread. Only the key "DownloadExtract" (exact case) is known: it queues
  // OnExtractDownloadFile at normal priority on the shared work-item pool; any other key is dropped without
  // a message. After Dispose the pool is made again, so a later request still ends with its notice.
  static void AddEvent(ThreadEvent ev);

  // The unwrap job (worker thread). `evParams`: the data folder (text), the relative name (text), the
  // downloaded bytes and, optionally, the listed digest of the unwrapped file (text). The name must pass
  // the shared path check; the bytes must be one zstd frame that states its size (at most
  // ZstdFrame::ContentLimit(), refused before any work). The content streams into "<path>.new" while it is
  // digested; it replaces the file at data folder + name only when its digest is the listed one (or none
  // is listed), so a bad download, a crash or a failed write keeps the previous file byte-exact. Replaced
  // files are made durable in groups: the jobs that finish while no group is being made durable form the
  // next one, made durable once when the pool has no other job waiting, and each job's notice comes after
  // its group. Invokes `func` with "DownloadExtract" (name, the path, and the content's digest in `md5`;
  // a digest other than the listed one means the file was left as it was), or on any failure with
  // "DownloadExtractFailed" (name, the failure's message, its error code: std::errc::no_space_on_device
  // for a full device). An exception of `func` is logged. A `cancel` tripped meanwhile (the run ends)
  // stops the unwrap as a failure would, the file at data folder + name untouched, and sends no notice.
  static void OnExtractDownloadFile(std::vector<ThreadEventParam> evParams, const NotiHandler& func,
                                    const engine::CancelToken& cancel = {});

  // Ends the shared work-item pool: queued jobs still run, then its workers end.
  static void Dispose();
  // Destroys this manager component (at the end of the frame).
  void DestroySelf();

 private:
  // Held only while a request is handed to the pool.
  static std::mutex& Lock();
};

}  // namespace Brimwick
