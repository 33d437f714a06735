/*
 * Checks downloaded update files against their listed digest, stores them and passes failures to
 * the notice target. BeginDecompressExtract turns its exceptions into a notice, while the two
 * StorePlainFile overloads let theirs reach the caller. All three report through DownloadFileMD5:
 * SrcMD5 there means the file is stored, another digest means wrong content, and unset means the
 * attempt failed.
 */
#include "resources/update/update_executor_base.h"

#include <fmt/format.h>

#include <filesystem>

#include "core/constants.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/safe_path.h"
#include "foundation/services/notices.h"
#include "foundation/text/text_read.h"
#include "resources/update/zstd_frame.h"

namespace {

void Store(const std::string& path, std::span<const std::uint8_t> bytes) {
  engine::WriteFileAtomically(path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool UpdateExecutorBase::IsDiskFull(const std::exception_ptr& error) {
  return Brimwick::IsDiskFull(engine::ErrorCodeOf(error));
}

std::string UpdateExecutorBase::WithDiskFull(std::string text, const std::exception_ptr& error) {
  if (!IsDiskFull(error)) return text;
  return fmt::format("{0}：{1}", text, Brimwick::Notices::Tip("DISK_FULL"));
}

bool UpdateExecutorBase::HasSafeName() const {
  if (Brimwick::IsSafeRelativeName(foundation::TrimWhite(FileName))) return true;
  engine::Log::Error("Refused the listed name {}: it would leave the data folder", FileName);
  return false;
}

void UpdateExecutorBase::Raise(std::string_view evName, std::string extParam, std::error_code cause) const {
  if (!OnComplete) return;
  // BeginDecompressExtract calls this from its own catch block, where an exception of the receiver
  // would otherwise escape to its caller.
  try {
    OnComplete(Brimwick::NotiData(std::string(evName), FileName, std::move(extParam), cause));
  } catch (const std::exception& e) {
    engine::Log::Exception("Receiver of the notice {} of {}: {}", evName, FileName, e.what());
  }
}

void UpdateExecutorBase::BeginDecompressExtract(const std::string& localFilePath,
                                                std::span<const std::uint8_t> buffer) {
  try {
    Brimwick::UnwrappedFile unwrapped = Brimwick::UnwrapToFile(buffer, localFilePath, SrcMD5);
    if (!unwrapped.replaced)
      engine::Log::Warning("{} unwraps to the digest {} instead of {}; the stored file stays", FileName,
                           unwrapped.md5, SrcMD5);
    DownloadFileMD5 = std::move(unwrapped.md5);
  } catch (const std::exception& e) {
    // A throw skips the assignment above, so a digest of an earlier attempt could still stand
    // here. It goes before the notice, so the receiver already finds it unset.
    DownloadFileMD5.reset();
    Raise(Brimwick::NotiConst::DOWNLOAD_EXTRACT_FAILED, e.what(), engine::ErrorCodeOf(e));
  }
}

// The verified digest is set only once the file is in place: a store that fails leaves the file
// unverified, so the update counts it failed.
void UpdateExecutorBase::StorePlainFile(std::span<const std::uint8_t> bytes) {
  // Without this, a matching digest of an earlier attempt would outlast a failed Store and pass
  // for a stored file.
  DownloadFileMD5.reset();
  std::string md5 = Quillmore::MD5::ComputeHashString(bytes);
  if (md5 != SrcMD5) {
    DownloadFileMD5 = std::move(md5);
    throw engine::Error(Brimwick::Notices::Tip("UPDATE_MD5_ERROR"));
  }
  Store(LocalPath, bytes);
  DownloadFileMD5 = std::move(md5);
}

// The digest is taken from the caller: the file's bytes are not read again here.
void UpdateExecutorBase::StorePlainFile(const std::string& path, const std::string& md5) {
  DownloadFileMD5.reset();
  if (md5 != SrcMD5) {
    DownloadFileMD5 = md5;
    // Its bytes are not the file's: the next run starts it afresh.
    std::error_code ec;
    // The error_code overload does not throw for a failed removal, so the caller still gets the
    // digest error below.
    std::filesystem::remove(path, ec);
    throw engine::Error(Brimwick::Notices::Tip("UPDATE_MD5_ERROR"));
  }
  try {
    engine::ReplaceFileAtomically(path, LocalPath);
  } catch (const std::exception& e) {
    // A place the file can never take (a folder of its name) would keep a checked copy forever.
    if (!Brimwick::IsDiskFull(engine::ErrorCodeOf(e))) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    // Rethrows the caught exception itself, so its error code survives for IsDiskFull and
    // WithDiskFull.
    throw;
  }
  DownloadFileMD5 = md5;
}
