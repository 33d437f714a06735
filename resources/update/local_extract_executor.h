#pragma once
// LocalExtractExecutor: one packaged first-run archive (".bin", see archive_records.h) unpacked into the
// data folder on a worker of the shared pool. The job touches only its own bytes, its own digest map and
// the files its records name; the digest records are set from SubFileMD5Dic on the main thread afterwards.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/thread/cancel_token.h"
#include "resources/update/noti_data.h"

class LocalExtractExecutor : public Brimwick::IThreadWorkObject {
 public:
  // The data folder (ending in "/"), the archive's relative name, its listed MD5 and its bytes.
  std::string LocalPath;
  std::string FileName;
  std::string SrcMD5;
  std::vector<std::uint8_t> FileBytes;
  // Receives the failure notice; may run on the worker.
  Brimwick::NotiHandler OnComplete;
  // MD5 of the archive bytes: left empty, since nothing reads it and the extraction hashes each byte once
  // (the records' bytes, as they are written).
  std::string FileMD5;
  // Each extracted relative name and the MD5 of its bytes.
  std::map<std::string, std::string> SubFileMD5Dic;
  // The order of the extraction's stores and this archive's rank in it (its place in the first-run list):
  // a name that an archive of a higher rank has put in place is never replaced by this one's copy, which
  // is then not in SubFileMD5Dic. None: this archive's files always go in.
  std::shared_ptr<engine::StoreOrder> Order;
  std::uint64_t Rank = 0;
  // The error code of the failure that stopped the archive when one is known (a full device:
  // std::errc::no_space_on_device); none when it completed or stopped on its own content.
  std::error_code FailureCause;
  // Tripped when the run ends (an engine reset): the archive stops before its next record, its files not
  // made durable yet are dropped (the targets keep their old bytes), SubFileMD5Dic holds the files made
  // durable before, and no notice is raised.
  engine::CancelToken Cancel;

  // Worker thread. Unwraps FileBytes as one zstd frame that states its size (at most
  // Brimwick::ZstdFrame::ContentLimit(), checked before any work) and streams every record, as the content
  // unwraps, into a temporary of its own beside its target while digesting it (records up to 1 MiB are
  // gathered in chunks that this thread and one helper on the shared pool write and digest while the next
  // ones unwrap; without a free worker this thread writes them all): memory stays a few buffers whatever
  // the archive's size. The files go in batches (engine::AtomicFileBatch: made durable together, then
  // renamed over their targets), so a crash or a failed write never leaves a torn file, and a name is in
  // SubFileMD5Dic only once its file is durable under that name. A name that repeats ends with its last
  // copy: a later record replaces the earlier one still waiting in the batch. A record whose name would leave
  // the data folder is refused (the first few logged by name, the rest as one count; nothing written) and the
  // records after it still go on. A broken frame or record (an empty name included) stops the archive
  // there; the files before it stay, with their digests. A failed write (a full device) stops it too, and
  // the files written whole by then stay, with theirs. Any failure, refused names included, raises one
  // "UpdateExtractFailed" (FileName, the failure's message, bounded in length) through OnComplete.
  // FileBytes is dropped in every case.
  void ExecuteThreadedWork() override;
  // Does nothing: an archive job runs to its end, unless its run ends (Cancel).
  void AbortThreadedWork() override {}
};
