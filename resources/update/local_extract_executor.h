#pragma once
// LocalExtractExecutor: one packaged first-run archive (".bin", see archive_records.h) unpacked into the
// data folder on a worker of the shared pool. The job touches only its own bytes, its own digest map and
// the files its records name; the digest records are set from SubFileMD5Dic on the main thread afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
  // MD5 of the archive bytes.
  std::string FileMD5;
  // Each extracted relative name and the MD5 of its bytes.
  std::map<std::string, std::string> SubFileMD5Dic;

  // Worker thread. Unwraps FileBytes as one zstd frame that states its size (at most 2,147,483,647 bytes)
  // and writes every record to LocalPath + name, replacing a file there through "<path>.new", so a failed
  // write never leaves a torn file. A record whose name would leave the data folder is refused (logged,
  // nothing written) and the records after it still go on. A broken frame or record stops the archive
  // there; the files written before stay, with their digests in SubFileMD5Dic. Any failure, a refused name
  // included, raises one "UpdateExtractFailed" (FileName, the failure's message) through OnComplete.
  // FileBytes is dropped in every case.
  void ExecuteThreadedWork() override;
  // Does nothing: an archive job runs to its end.
  void AbortThreadedWork() override {}
};
