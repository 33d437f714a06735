#include "resources/update/update_executor_base.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/constants.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/detail/text.h"
#include "foundation/md5.h"
#include "foundation/safe_path.h"
#include "resources/download/contract/events.h"
#include "resources/update/zstd_frame.h"
#include "ui/text/language_tips.h"

namespace {

void Store(const std::string& path, std::span<const std::uint8_t> bytes) {
  engine::WriteFileAtomically(path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool UpdateExecutorBase::IsDiskFull(const std::exception_ptr& error) {
  if (!error) return false;
  const std::string message = engine::AsciiLower(Vellor::Downloader::Business::Contract::Events::ErrorMessage(error));
  return message.find("disk full") != std::string::npos ||
         message.find(engine::AsciiLower(std::strerror(ENOSPC))) != std::string::npos ||
         message.find(engine::AsciiLower(std::strerror(EDQUOT))) != std::string::npos;
}

std::string UpdateExecutorBase::WithDiskFull(std::string text, const std::exception_ptr& error) {
  if (!IsDiskFull(error)) return text;
  return fmt::format("{0}：{1}", text, LanguageTips::GetValue("DISK_FULL"));
}

bool UpdateExecutorBase::HasSafeName() const {
  if (Brimwick::IsSafeRelativeName(foundation::detail::TrimWhite(FileName))) return true;
  engine::Log::Error("Refused the listed name {}: it would leave the data folder", FileName);
  return false;
}

void UpdateExecutorBase::Raise(std::string_view evName, std::string extParam) const {
  if (!OnComplete) return;
  try {
    OnComplete(Brimwick::NotiData(std::string(evName), FileName, std::move(extParam)));
  } catch (const std::exception& e) {
    engine::Log::Exception("Receiver of the notice {} of {}: {}", evName, FileName, e.what());
  }
}

void UpdateExecutorBase::BeginDecompressExtract(const std::string& localFilePath,
                                                std::span<const std::uint8_t> buffer) {
  try {
    std::vector<std::uint8_t> content = Brimwick::ZstdFrame::Decompress(buffer);
    std::string digest = Quillmore::MD5::ComputeHashString(content);
    if (digest != SrcMD5) {
      engine::Log::Warning("{} unwraps to the digest {} instead of {}; the stored file stays", FileName,
                           digest, SrcMD5);
      DownloadFileMD5 = std::move(digest);
      return;
    }
    Store(localFilePath, content);
    DownloadFileMD5 = std::move(digest);
  } catch (const std::exception& e) {
    DownloadFileMD5.reset();
    Raise(Brimwick::NotiConst::DOWNLOAD_EXTRACT_FAILED, e.what());
  }
}

void UpdateExecutorBase::StorePlainFile(std::span<const std::uint8_t> bytes) {
  DownloadFileMD5 = Quillmore::MD5::ComputeHashString(bytes);
  if (*DownloadFileMD5 != SrcMD5) throw engine::Error(LanguageTips::GetValue("UPDATE_MD5_ERROR"));
  Store(LocalPath, bytes);
}
