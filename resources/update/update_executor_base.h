#pragma once
// What the update executors share: the listed file they stand for, the notice target, and the ways a
// downloaded file is stored (unwrapped and digested for ".ab", digested and written for the rest).
//
// A stored file always replaces its target whole by a rename ("<target>.new", or the complete temporary
// download itself), and only once its digest matches the list, so neither a crash nor a full disk nor a
// wrong file ever takes the place of a good one.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "resources/update/noti_data.h"

class UpdateExecutorBase : public Brimwick::IThreadWorkObject {
 public:
  // URL of the file (with its "?v=" stamp), target path in the data folder, relative name from the list,
  // listed MD5 and listed size.
  std::string DownloadUrl;
  std::string LocalPath;
  std::string FileName;
  std::string SrcMD5;
  std::int64_t FileSize = 0;
  // Receives the failure notices.
  Brimwick::NotiHandler OnComplete;
  // MD5 of what was unwrapped or downloaded (of the unwrapped bytes for ".ab"); unset while nothing was.
  std::optional<std::string> DownloadFileMD5;
  // Set by AbortThreadedWork; nothing else reads it.
  bool isAborted = false;

  void AbortThreadedWork() override { isAborted = true; }

  // Whether a failure's error code tells of a full device.
  static bool IsDiskFull(const std::exception_ptr& error);

 protected:
  // Whether FileName passes the shared path check; a refused name is logged.
  bool HasSafeName() const;
  // Unwraps `buffer` as one zstd frame, streaming, and sets DownloadFileMD5 to the digest of the unwrapped
  // bytes; they replace the file at `localFilePath` only when that digest is SrcMD5, otherwise the file
  // there stays as it was (the caller sees the differing digest). A failure raises
  // "DownloadExtractFailed" (FileName, the failure's message and code) and leaves DownloadFileMD5 unset.
  void BeginDecompressExtract(const std::string& localFilePath, std::span<const std::uint8_t> buffer);
  // Checks the digest of `bytes`: one other than SrcMD5 is set as DownloadFileMD5 and throws engine::Error
  // with the tip text "UPDATE_MD5_ERROR" (Brimwick::Notices::Tip), writing nothing; a matching one replaces
  // the file at LocalPath and only then becomes DownloadFileMD5. A write failure throws with
  // DownloadFileMD5 unset, so the file counts as failed.
  void StorePlainFile(std::span<const std::uint8_t> bytes);
  // The same for a complete downloaded file `path` whose digest is `md5`: a match puts the file itself in
  // the place of LocalPath (engine::ReplaceFileAtomically), a mismatch removes it and throws. A store that
  // fails removes it too, unless the device is full: then it stays, for the next run to store it again
  // without fetching it.
  void StorePlainFile(const std::string& path, const std::string& md5);
  // Passes a notice to OnComplete; an exception of the receiver is logged.
  void Raise(std::string_view evName, std::string extParam, std::error_code cause = {}) const;
  // `text`, followed by "：" and the tip text "DISK_FULL" when `error` tells of a full device.
  static std::string WithDiskFull(std::string text, const std::exception_ptr& error);
};
