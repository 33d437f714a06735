#include "resources/update/local_extract_executor.h"

#include <fmt/format.h>

#include <filesystem>

#include "core/constants.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/md5.h"
#include "foundation/safe_path.h"
#include "resources/update/archive_records.h"
#include "resources/update/zstd_frame.h"

void LocalExtractExecutor::ExecuteThreadedWork() {
  SubFileMD5Dic.clear();
  FileMD5 = Quillmore::MD5::ComputeHashString(FileBytes);
  std::string failure;
  std::error_code cause;
  try {
    const std::vector<std::uint8_t> content = Brimwick::ZstdFrame::Decompress(FileBytes);
    std::vector<std::uint8_t>().swap(FileBytes);
    std::vector<std::string> refused;
    Brimwick::ArchiveRecords::Read(content, [&](std::string_view name, std::span<const std::uint8_t> bytes) {
      std::optional<std::string> path = Brimwick::SafeJoin(LocalPath, name);
      if (!path) {
        engine::Log::Error("Refused the record {} of {}: it would leave the data folder", name, FileName);
        refused.emplace_back(name);
        return;
      }
      std::filesystem::create_directories(std::filesystem::path(*path).parent_path());
      engine::WriteFileAtomically(
          *path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      SubFileMD5Dic[std::string(name)] = Quillmore::MD5::ComputeHashString(bytes);
    });
    if (!refused.empty()) {
      std::string names;
      for (const std::string& n : refused) names += (names.empty() ? "" : ", ") + n;
      failure = fmt::format("Refused record names: {}", names);
    }
  } catch (const std::exception& e) {
    failure = e.what();
    cause = engine::ErrorCodeOf(e);
  }
  std::vector<std::uint8_t>().swap(FileBytes);
  if (failure.empty() || !OnComplete) return;
  try {
    OnComplete(Brimwick::NotiData(Brimwick::NotiConst::UPDATE_EXTRACT_FAILED, FileName, failure, cause));
  } catch (const std::exception& e) {
    engine::Log::Exception("Receiver of the extraction notice of {}: {}", FileName, e.what());
  }
}
