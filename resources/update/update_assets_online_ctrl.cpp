#include "resources/update/update_assets_online_ctrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "core/constants.h"
#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/web_request.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/config/lua_const.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/safe_path.h"
#include "foundation/paths/util.h"
#include "foundation/services/notices.h"
#include "foundation/text/text_read.h"
#include "resources/file_manager.h"
#include "resources/package_request.h"
#include "resources/update/custom_prefs.h"
#include "resources/update/update_file_formats.h"

namespace {

using Brimwick::NoticeCode;
using Brimwick::Notices;
using Brimwick::NotiConst;
using foundation::DropCarriageReturn;
using foundation::ParseDecimal;
using foundation::Split;
using Quillmore::MessageBox::DialogResult;

// The file list must answer within this much real time.
constexpr float kFileListTimeout = 15.0f;
// Archive jobs in flight at most: the pool has two workers.
constexpr std::size_t kMaxArchiveJobs = 2;
// Loose files of the extraction made durable together at most, by count and bytes.
constexpr std::size_t kLooseBatchFiles = 256;
constexpr std::uint64_t kLooseBatchBytes = std::uint64_t{32} << 20;

// Whether the file at `path` holds exactly `text` (a missing or unreadable one does not).
bool HoldsText(const std::string& path, std::string_view text) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size != text.size()) return false;
  std::ifstream in(path, std::ios::binary);
  std::string held(text.size(), '\0');
  return in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == text;
}

std::string Tip(std::string_view key) {
  return Notices::Tip(key);
}

// An OK box; one that cannot be shown is logged by the sink and its answer never comes.
void ShowBox(NoticeCode code, std::string text, std::function<void(DialogResult)> onAnswer = nullptr,
             std::error_code cause = {}) {
  Notices::Show({.code = code, .text = std::move(text), .cause = cause, .onAnswer = std::move(onAnswer)});
}

// Whether a failure to store a file came from the device (out of space, a quota, an I/O error, a
// read-only file system) rather than from what was to be stored: another run may then succeed.
bool IsDeviceFailure(const std::error_code& cause) {
  return Brimwick::IsDiskFull(cause) || cause == std::errc::io_error ||
         cause == std::errc::read_only_file_system;
}

// "EXTRACT_ERROR", with "：" and "DISK_FULL" when the device is full.
std::string ExtractErrorText(const std::error_code& cause) {
  return Brimwick::IsDiskFull(cause) ? fmt::format("{0}：{1}", Tip("EXTRACT_ERROR"), Tip("DISK_FULL"))
                                     : Tip("EXTRACT_ERROR");
}

// The packaged platform folder in its URL form, "jar:file://<package>!/assets/Android".
std::string PackageFolder() {
  return Brimwick::Util::StreamingAssetsPath() + std::string(LuaConst::osDir());
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Trim(std::string_view s) {
  return std::string(foundation::TrimWhite(s));
}

void Contains(std::vector<std::string>& list, const std::string& name, bool present) {
  auto it = std::find(list.begin(), list.end(), name);
  if (present && it == list.end()) list.push_back(name);
  if (!present && it != list.end()) list.erase(it);
}

// Progress of done out of total: 0 for no total, unless finished.
float Fraction(std::int64_t done, std::int64_t total, bool finished = false) {
  if (total <= 0) return finished ? 1.0f : 0.0f;
  return static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace

// ---- Instance and host ----

UpdateAssetsOnlineCtrl& UpdateAssetsOnlineCtrl::Instance() {
  static UpdateAssetsOnlineCtrl instance;
  // First use in this run (the process's, or since an engine reset) shows the run's bar.
  if (!instance.barShown_) {
    instance.barShown_ = true;
    // The percentage part hides only on iOS SDK builds, which this platform never is.
    const bool proshow = !(Brimwick::Util::isIOS() && Config::User_Config::internal_sdk == 1);
    instance.bar = Notices::ShowProgressBar(false, proshow);
  }
  return instance;
}

UpdateAssetsOnlineCtrl::UpdateAssetsOnlineCtrl() {
  // An engine reset ends every routine and object a run relies on: the run ends with them, and the next
  // run starts as the first did. The controller itself lives as long as the process.
  engine::Engine::AddResetListener([this] {
    ++updateRun_;
    resumingUpdates.clear();
    updateRunning_ = false;
    bar = nullptr;
    barShown_ = false;
    downloadFiles.clear();
    extractFiles.clear();
    downloadErrorFiles.clear();
    extractLeftFiles.clear();
    curSingleStreamingIndex = 0;
    totalSingleStreamingCount = 0;
    totalExtractCount = 0;
    totalSize = 0;
    downloadedSize = 0;
    onExtractFinish.Clear();
    onUpdateFinish.Clear();
    filesText.clear();
    extractOrder_.reset();
    recordRanks_.clear();
    extractIncomplete_ = false;
  });
}

foundation::Slot<std::function<Brimwick::IUpdateHost*()>> UpdateAssetsOnlineCtrl::host{
    "UpdateAssetsOnlineCtrl.host", []() -> Brimwick::IUpdateHost* { return nullptr; }};

Quillmore::IProgressBar* UpdateAssetsOnlineCtrl::CurrentBar() const {
  // The bar may have been replaced or destroyed since; only the current one is safe to touch.
  Quillmore::IProgressBar* current = Notices::CurrentProgressBar();
  return bar && current == bar ? bar : nullptr;
}

void UpdateAssetsOnlineCtrl::SetMessage(const std::string& message, bool ignore) const {
  if (Quillmore::IProgressBar* b = CurrentBar()) b->SetMessage(message, ignore);
}

void UpdateAssetsOnlineCtrl::SetProgress(float value) const {
  if (Quillmore::IProgressBar* b = CurrentBar()) b->UpdateProgress(value);
}

void UpdateAssetsOnlineCtrl::SetDownloadMessage(std::int64_t done) const {
  SetMessage(fmt::format("{0}（{1}/{2}）", Tip("DOWNLOAD_FILE_ING"), SizeText(done), SizeText(totalSize)),
             true);
  SetProgress(Fraction(done, totalSize));
}

std::vector<std::string> UpdateAssetsOnlineCtrl::GetLocalizationFiles(const std::vector<std::string>& files) {
  return UpdateFileFormats::GetLocalizationFiles(files);
}

std::string UpdateAssetsOnlineCtrl::SizeText(std::int64_t size) {
  if (size > 1048576) return fmt::format("{:.2f}{}", static_cast<double>(size) / 1048576.0, "MB");
  if (size > 1024) return fmt::format("{:.2f}{}", static_cast<double>(size) / 1024.0, "KB");
  return fmt::format("{:.2f}{}", static_cast<double>(size), "B");
}

// ---- Notices ----

void UpdateAssetsOnlineCtrl::OnUpdateChangeStatus(const Brimwick::NotiData& data) {
  engine::MainThreadQueue::Run([data] {
    if (data.evName == NotiConst::UPDATE_EXTRACT_FAILED) {
      engine::Log::Error("decompress error: {} {}", data.extParam, data.evParam);
      ShowBox(NoticeCode::ExtractError, ExtractErrorText(data.cause), nullptr, data.cause);
    } else if (data.evName == NotiConst::DOWNLOAD_EXTRACT_FAILED) {
      engine::Log::Error("Download extract error! {}", data.extParam);
      if (Brimwick::IsDiskFull(data.cause))
        ShowBox(NoticeCode::ExtractError, ExtractErrorText(data.cause), nullptr, data.cause);
    } else if (data.evName == NotiConst::UPDATE_FAILED) {
      ShowBox(NoticeCode::UpdateFailed, data.extParam, nullptr, data.cause);
    } else if (data.evName == NotiConst::UPDATE_CANCELLED) {
      ShowBox(NoticeCode::UpdateCancelled, data.extParam, nullptr, data.cause);
    }
  });
}

// ---- Update ----

engine::Routine UpdateAssetsOnlineCtrl::OnUpdateResource() {
  // A new run ends whatever an earlier one left queued.
  const std::uint64_t run = ++updateRun_;
  resumingUpdates.clear();
  updateRunning_ = true;
  struct RunGuard {
    UpdateAssetsOnlineCtrl* self;
    std::uint64_t run;
    // A stopped routine takes its run's downloads with it.
    ~RunGuard() {
      if (self->updateRun_ != run) return;
      self->resumingUpdates.clear();
      self->updateRunning_ = false;
    }
  } guard{this, run};

  downloadFiles.clear();
  extractFiles.clear();
  downloadErrorFiles.clear();
  totalExtractCount = 0;
  Brimwick::IUpdateHost* host = Host();
  if (!host) {
    engine::Log::Error("The update has no start-up driver to report to");
    co_return;
  }
  // An iOS SDK package under review fetches nothing.
  if (engine::Device::Facts().platform == engine::RuntimePlatform::IPhonePlayer &&
      Config::User_Config::internal_sdk == 1 && host->InReview()) {
    onThreadWorkComplete();
    co_return;
  }

  const std::string url =
      fmt::format("{0}/files.txt?v={1}", Config::User_Config::web_url, UpdateFileFormats::RequestStamp());
  engine::Log::Info("{}", url);
  SetProgress(0);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  const float deadline = engine::Time::RealtimeSinceStartup() + kFileListTimeout;
  bool success = false;
  while (engine::Time::RealtimeSinceStartup() < deadline) {
    if (request->IsDone()) {
      success = request->Error().empty();
      break;
    }
    co_await engine::NextFrame{};
  }
  if (!success) {
    engine::Log::Warning("No file list from {}: {}", url,
                         request->IsDone() ? request->Error() : "no reply in time");
    request->Abort();
    updateRunning_ = false;
    host->OnResourceInited();
    co_return;
  }

  // A list without a single line lists nothing it could be compared with: it is no list at all (a server
  // that answered with an empty body), and must never be stored over the good one.
  if (foundation::TrimWhite(request->Text()).empty()) {
    engine::Log::Warning("The file list from {} is empty; the game starts with the local files", url);
    updateRunning_ = false;
    host->OnResourceInited();
    co_return;
  }

  std::error_code ec;
  std::filesystem::create_directories(Brimwick::Util::DataPath(), ec);
  filesText = request->Text();
  request.reset();

  if (!host->DownloadAll()) {
    auto split = Quillmore::PackageRequest::Get(PackageFolder() + "/split.txt");
    co_await split;
    if (split->Error().empty() && UpdateFileFormats::IsSplitAll(AsText(split->TakeBytes())))
      host->SetDownloadAll(true);
  }

  const std::vector<std::string> files = GetLocalizationFiles(Split(filesText, '\n'));
  downloadedSize = 0;
  totalSize = host->GetTotalDownloadSize(files);
  CustomPrefs::Save();

  if (totalSize > 0 && !Brimwick::Util::NetAvailable()) {
    updateRunning_ = false;
    ShowBox(NoticeCode::NetworkNotReachable, Tip("NETWORK_NOT_REACHABLE"), [this](DialogResult) {
      if (!CurrentBar()) return;
      if (Brimwick::IUpdateHost* h = Host()) h->RetryUpdateOnTap();
      SetMessage(Tip("CLICK_SCREEN_UPDATE"), true);
    });
    co_return;
  }

  co_await engine::NextFrame{};
  startResumingUpdate(host->NeedDownloadFiles());
  co_await engine::WaitUntil{[this, run] { return updateRun_ != run || !updateRunning_; }};
}

void UpdateAssetsOnlineCtrl::startResumingUpdate(const std::vector<std::string>& needDownloadFiles) {
  SetProgress(0);
  const std::string baseUrl = Config::User_Config::web_url + "/";
  const std::string stamp = UpdateFileFormats::RequestStamp();
  resumingUpdates.clear();
  for (const std::string& raw : needDownloadFiles) {
    const std::string_view line = DropCarriageReturn(raw);
    const std::vector<std::string> fields = Split(line, '|');
    const std::string& name = fields[0];
    const std::optional<std::int64_t> size =
        fields.size() >= 3 ? UpdateFileFormats::ParseSize(fields[2]) : std::nullopt;
    if (!size) {
      // A line the list cannot describe is a file that cannot be updated.
      engine::Log::Error("A files.txt line without a name, a digest and a size from 0 to {}: {}",
                         UpdateFileFormats::MaxListedSize, line);
      RecordFailed(name);
      ShowBox(NoticeCode::UpdateFailed, Tip("UPDATE_FAILED") + name);
      continue;
    }
    const std::string md5 = Trim(fields[1]);
    const std::string localName = Trim(name);
    const std::optional<std::string> local = Brimwick::SafeDataPath(localName);
    if (local && CustomPrefs::GetString(CustomPrefs::Md5Key(name)) == md5 && FileManager::FileExist(*local)) {
      downloadedSize = UpdateFileFormats::AddSizes(downloadedSize, *size);
      continue;
    }
    // A refused name makes an executor too: it touches no file and fails as "UpdateFailed".
    auto executor = std::make_shared<ResumingUpdateExecutor>();
    executor->DownloadUrl = baseUrl + name + "?v=" + stamp;
    executor->LocalPath = Brimwick::Util::DataPath() + localName;
    executor->FileName = name;
    executor->SrcMD5 = md5;
    executor->FileSize = *size;
    executor->OnComplete = [this](const Brimwick::NotiData& data) { OnUpdateChangeStatus(data); };
    executor->OnWorkDone = [this](ResumingUpdateExecutor& done) { StartResumingDownload(done); };
    resumingUpdates.push_back(std::move(executor));
  }
  if (resumingUpdates.empty()) {
    onThreadWorkComplete();
    return;
  }
  SetDownloadMessage(downloadedSize);
  RunQueue();
}

void UpdateAssetsOnlineCtrl::RunQueue() {
  // A download that completes at once reports from inside its start; the loop then takes the next one
  // instead of nesting.
  if (pumping_) {
    pumpAgain_ = true;
    return;
  }
  pumping_ = true;
  do {
    pumpAgain_ = false;
    if (resumingUpdates.empty()) {
      onThreadWorkComplete();
      break;
    }
    std::shared_ptr<ResumingUpdateExecutor> next = resumingUpdates.front();
    next->ExecuteThreadedWork();
  } while (pumpAgain_);
  pumping_ = false;
}

void UpdateAssetsOnlineCtrl::StartResumingDownload(ResumingUpdateExecutor& workerObj) {
  onResumingWorkerObjectDone(workerObj);
  auto it = std::find_if(resumingUpdates.begin(), resumingUpdates.end(),
                         [&](const auto& e) { return e.get() == &workerObj; });
  if (it == resumingUpdates.end()) return;  // an executor of an ended run
  resumingUpdates.erase(it);
  RunQueue();
}

void UpdateAssetsOnlineCtrl::onResumingWorkerObjectDone(ResumingUpdateExecutor& finishedObject) {
  engine::Log::Info("Download file>>{}", finishedObject.DownloadUrl);
  downloadedSize = UpdateFileFormats::AddSizes(downloadedSize, finishedObject.FileSize);
  SetDownloadMessage(downloadedSize);
  downloadFiles.push_back(finishedObject.FileName);
  if (finishedObject.DownloadFileMD5 && *finishedObject.DownloadFileMD5 == finishedObject.SrcMD5) {
    Contains(downloadErrorFiles, finishedObject.FileName, false);
    if (Brimwick::IUpdateHost* host = Host())
      host->SetMd5(finishedObject.FileName, *finishedObject.DownloadFileMD5, downloadFiles.size() % 3 == 0);
  } else {
    RecordFailed(finishedObject.FileName);
  }
}

void UpdateAssetsOnlineCtrl::onWorkObjectDone(ResumingUpdateExecutor& finishedObject) {
  onResumingWorkerObjectDone(finishedObject);
}

void UpdateAssetsOnlineCtrl::RecordFailed(const std::string& name) {
  Contains(downloadErrorFiles, name, true);
}

void UpdateAssetsOnlineCtrl::onThreadWorkComplete() {
  updateRunning_ = false;
  resumingUpdates.clear();
  CustomPrefs::Save();
  Brimwick::IUpdateHost* host = Host();
  if (!downloadErrorFiles.empty()) {
    engine::Log::Warning("{} files failed to update", downloadErrorFiles.size());
    if (host) host->OnUpdateFailed(Tip("UPDATE_MD5_ERROR"));
    return;
  }
  SetMessage(Tip("UPDATE_FINISHED"), true);
  SetProgress(1);
  try {
    // The list of the last update again (a start with nothing new) is not written again: no flush to
    // wait for on this thread.
    const std::string listPath = Brimwick::Util::DataPath() + "files.txt";
    if (!HoldsText(listPath, filesText)) engine::WriteFileAtomically(listPath, filesText);
  } catch (const std::exception& e) {
    engine::Log::Exception("Cannot write files.txt: {}", e.what());
  }
  Brimwick::Util::ClearMemory();
  onUpdateFinish.Invoke();
}

void UpdateAssetsOnlineCtrl::UpdateResumingDownloadProgress() {
  if (resumingUpdates.empty() || !resumingUpdates.front()) return;
  SetDownloadMessage(downloadedSize + resumingUpdates.front()->GetCurrentDownloadSize());
}

// ---- First-run extraction ----

engine::Routine UpdateAssetsOnlineCtrl::OnExtractResources() {
  extractFiles.clear();
  BeginExtractRun();
  if (engine::Device::Facts().platform != engine::RuntimePlatform::WindowsPlayer) {
    // Nothing inside the data folder must survive: the secret store and the recordings live beside it.
    const std::string dataPath = Brimwick::Util::DataPath();
    try {
      if (FileManager::DirectoryExist(dataPath)) FileManager::DeleteFolder(dataPath);
    } catch (const std::exception& e) {
      engine::Log::Exception("Cannot empty the data folder {}: {}", dataPath, e.what());
    }
    std::error_code ec;
    std::filesystem::create_directories(dataPath, ec);
    if (ec) engine::Log::Error("Cannot create the data folder {}: {}", dataPath, ec.message());
    // The records went with the files they describe: none of them may be saved into the new folder.
    CustomPrefs::DeleteAll();
  }
  co_await ResetConfig();

  Brimwick::IUpdateHost* host = Host();
  {
    auto split = Quillmore::PackageRequest::Get(PackageFolder() + "/split.txt");
    co_await split;
    if (split->Error().empty() && UpdateFileFormats::IsSplitAll(AsText(split->TakeBytes())) && host)
      host->SetDownloadAll(true);
  }
  if (host && host->DownloadAll()) {
    onExtractComplete();
    co_return;
  }

  co_await engine::EndOfFrame{};
  std::string listText;
  {
    auto list = Quillmore::PackageRequest::Get(PackageFolder() + "/packlist.txt");
    co_await list;
    if (list->Error().empty()) {
      listText = AsText(list->TakeBytes());
    } else {
      engine::Log::Error("{}", list->Error());
    }
  }
  co_await engine::EndOfFrame{};

  const std::vector<std::string> lines =
      listText.empty() ? std::vector<std::string>{} : GetLocalizationFiles(Split(listText, '\n'));
  extractLeftFiles.insert(extractLeftFiles.end(), lines.begin(), lines.end());
  curSingleStreamingIndex = 0;
  totalSingleStreamingCount = static_cast<std::int32_t>(lines.size());
  SetProgress(0);
  if (!lines.empty()) {
    if (Brimwick::Util::isIOS() && Config::User_Config::internal_sdk == 1)
      SetMessage(Tip("CONNECTINT_TO_SERVER"), false);
    else
      SetMessage(Tip("READ_FILES"), true);
  }
  co_await ExtractOneByOne();
}

engine::Routine UpdateAssetsOnlineCtrl::ResetConfig() {
  const std::string source = PackageFolder() + "/config.txt";
  auto request = Quillmore::PackageRequest::Get(source);
  co_await request;
  std::string text;
  if (!request->Error().empty()) {
    engine::Log::Error("{}", request->Error());
    ShowBox(NoticeCode::NoConfig, Tip("NO_CONFIG_VIA_MOBLIEPLATFORM"),
            [](DialogResult) { engine::Engine::Get().RequestQuit(); });
  } else {
    text = AsText(request->TakeBytes());
    // Replaced through "<file>.new", so a failed write keeps the old file.
    FileManager::WriteFile(Brimwick::Util::DataPath() + "config.txt", text);
  }
  try {
    Config::User_Config::ResetConfig(text);
  } catch (const std::exception& e) {
    engine::Log::Exception("The packaged configuration cannot be loaded: {}", e.what());
  }
}

engine::Routine UpdateAssetsOnlineCtrl::OnCopyBundleResourcesToGamePath() {
  const std::string source =
      engine::Device::Facts().dataPath + "/StreamingAssets/" + std::string(LuaConst::osDir());
  BeginExtractRun();
  co_await ResetConfig();
  if (engine::Device::Facts().platform == engine::RuntimePlatform::WindowsPlayer) {
    CustomPrefs::DeleteAll();
    CustomPrefs::Save();
  }
  co_await engine::EndOfFrame{};
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(source, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) engine::Log::Error("Cannot list {}: {}", source, ec.message());
  constexpr std::string_view kKinds[] = {".ab", ".txt", ".bytes", ".ormbund", ".pb", ".conf"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SetMessage(Tip("EXTRACT_PACKAGE"), true);
    SetProgress(Fraction(static_cast<std::int64_t>(i), static_cast<std::int64_t>(files.size()), true));
    const std::string from = files[i].string();
    const bool wanted = std::any_of(std::begin(kKinds), std::end(kKinds),
                                    [&](std::string_view kind) { return from.ends_with(kind); });
    if (wanted) {
      std::string name = from.substr(source.size());
      std::replace(name.begin(), name.end(), '\\', '/');
      while (name.starts_with('/')) name.erase(0, 1);
      const std::optional<std::string> target = Brimwick::SafeDataPath(name);
      if (!target) {
        engine::Log::Error("Refused the packaged name {}: it would leave its folder", name);
      } else {
        try {
          const std::string md5 = Quillmore::MD5::ComputeHashString(from);
          if (!FileManager::FileExist(*target) || Quillmore::MD5::ComputeHashString(*target) != md5) {
            std::filesystem::create_directories(std::filesystem::path(*target).parent_path());
            std::filesystem::copy_file(from, *target, std::filesystem::copy_options::overwrite_existing);
            CustomPrefs::SetString(CustomPrefs::Md5Key(name), md5);
            if (i % 3 == 0) CustomPrefs::Save();
            engine::Log::Info("Copy file: {0} to {1}", from, *target);
          }
        } catch (const std::exception& e) {
          engine::Log::Exception("Cannot copy {} to the data folder: {}", from, e.what());
          if (IsDeviceFailure(engine::ErrorCodeOf(e))) extractIncomplete_ = true;
        }
      }
    }
    co_await engine::NextFrame{};
  }
  onExtractComplete();
}

engine::Routine UpdateAssetsOnlineCtrl::ExtractOneByOne() {
  const std::string dataPath = Brimwick::Util::DataPath();
  // Loose files wait as temporaries and go to their places together, each ranked by its place in the
  // list; their records follow only once they are there and durable. Stopping the routine removes what
  // still waits.
  engine::AtomicFileBatch looseFiles(extractOrder_);
  struct LooseRecord {
    std::string name;
    std::string md5;
    std::uint64_t rank;
  };
  std::unordered_map<std::uint64_t, LooseRecord> looseRecords;
  auto placeLooseFiles = [&] {
    bool recorded = false;
    try {
      looseFiles.Commit([&](std::uint64_t number, const std::string&) {
        auto record = looseRecords.find(number);
        if (record == looseRecords.end()) return;
        recorded = Record(record->second.name, record->second.md5, record->second.rank) || recorded;
      });
    } catch (const std::exception& e) {
      engine::Log::Exception("Cannot extract the packaged files: {}", e.what());
      StoreFailed("packlist.txt", e);
    }
    if (recorded) SaveExtractRecords();
    looseRecords.clear();
  };
  while (!extractLeftFiles.empty()) {
    const std::string line = Trim(extractLeftFiles.front());
    ++curSingleStreamingIndex;
    // A later line wins a name that an earlier one stores too, whatever finishes first.
    const auto rank = static_cast<std::uint64_t>(curSingleStreamingIndex);
    SetMessage(Tip("LOADING_LUA_ING"), true);
    SetProgress(Fraction(curSingleStreamingIndex, totalSingleStreamingCount, true));
    if (!line.empty()) {
      const std::vector<std::string> fields = Split(line, '|');
      const std::string& name = fields[0];
      const std::string md5 = fields.size() > 1 ? Trim(fields[1]) : std::string();
      const bool archive = name.ends_with(".bin");
      const std::optional<std::string> target = Brimwick::SafeDataPath(name);
      if (!target) {
        engine::Log::Error("Refused the packaged name {}: it would leave its folder", name);
      } else {
        const std::string key = CustomPrefs::Md5Key(name);
        if (archive || !FileManager::FileExist(*target)) CustomPrefs::DeleteKey(key);
        if (md5 == CustomPrefs::GetString(key)) {
          // Only a present loose file already recorded with that digest, or an archive without one; the
          // latter still counts as an archive job, done at once.
          if (archive) ++totalExtractCount;
        } else {
          const std::string source = PackageFolder() + "/" + name;
          auto request = Quillmore::PackageRequest::Get(source);
          co_await request;
          if (!request->Error().empty()) {
            engine::Log::Error("{}", source);
          } else {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(*target).parent_path(), ec);
            std::vector<std::uint8_t> bytes = request->TakeBytes();
            if (!archive) {
              try {
                // A name listed twice: the later copy replaces the earlier one while it waits.
                looseFiles.SetRank(rank);
                const std::uint64_t number = looseFiles.Add(*target, bytes);
                // The record says what was written: a packaged file that differs from its list is found
                // different by the next update instead of passing for verified.
                std::string written = Quillmore::MD5::ComputeHashString(bytes);
                if (written != md5)
                  engine::Log::Warning("The packaged {} has the digest {}, its list says {}", name, written,
                                       md5);
                looseRecords.insert_or_assign(number, LooseRecord{name, std::move(written), rank});
                if (looseFiles.Pending() >= kLooseBatchFiles || looseFiles.PendingBytes() >= kLooseBatchBytes)
                  placeLooseFiles();
              } catch (const std::exception& e) {
                engine::Log::Exception("Cannot extract {}: {}", name, e.what());
                StoreFailed(name, e);
              }
            } else {
              if (extractFiles.size() >= kMaxArchiveJobs)
                co_await engine::WaitWhile{[this] { return extractFiles.size() >= kMaxArchiveJobs; }};
              auto job = std::make_shared<LocalExtractExecutor>();
              job->LocalPath = dataPath;
              job->FileName = name;
              job->SrcMD5 = md5;
              job->FileBytes = std::move(bytes);
              job->OnComplete = [this](const Brimwick::NotiData& data) { OnUpdateChangeStatus(data); };
              job->Order = extractOrder_;
              job->Rank = rank;
              ++totalExtractCount;
              extractFiles.push_back(name);
              // The controller lives as long as the process; the run number is the owner's token, so a
              // job that finishes after an engine reset leaves the next run's lists alone.
              const std::uint64_t run = updateRun_;
              engine::WorkItemPool::QueueShared(
                  [this, run, job](const engine::CancelToken& cancel) {
                    job->Cancel = cancel;
                    job->ExecuteThreadedWork();
                    engine::MainThreadQueue::Enqueue([this, run, job] {
                      if (updateRun_ == run) onExtractDone(*job);
                    });
                  },
                  engine::WorkItemPriority::Normal);
            }
          }
        }
      }
    }
    extractLeftFiles.erase(extractLeftFiles.begin());
  }
  placeLooseFiles();
  co_await WaitForThreadExtractDone();
}

void UpdateAssetsOnlineCtrl::BeginExtractRun() {
  extractOrder_ = std::make_shared<engine::StoreOrder>();
  recordRanks_.clear();
  extractIncomplete_ = false;
}

bool UpdateAssetsOnlineCtrl::Record(const std::string& name, const std::string& md5, std::uint64_t rank) {
  auto [at, first] = recordRanks_.try_emplace(name, rank);
  // The file of a later entry is the one in place: an earlier entry's digest reported after it is stale.
  if (!first && at->second > rank) return false;
  at->second = rank;
  CustomPrefs::SetString(CustomPrefs::Md5Key(name), md5);
  return true;
}

void UpdateAssetsOnlineCtrl::StoreFailed(const std::string& name, const std::exception& error) {
  const std::error_code cause = engine::ErrorCodeOf(error);
  if (IsDeviceFailure(cause)) extractIncomplete_ = true;
  OnUpdateChangeStatus(Brimwick::NotiData(NotiConst::UPDATE_EXTRACT_FAILED, name, error.what(), cause));
}

void UpdateAssetsOnlineCtrl::SaveExtractRecords() {
  try {
    CustomPrefs::SaveOrThrow();
  } catch (const std::exception& e) {
    engine::Log::Exception("CustomPrefs.Save: {}", e.what());
    StoreFailed("custom_prefs.json", e);
  }
}

void UpdateAssetsOnlineCtrl::onExtractDone(const LocalExtractExecutor& finishedObject) {
  for (const auto& [name, md5] : finishedObject.SubFileMD5Dic) Record(name, md5, finishedObject.Rank);
  SaveExtractRecords();
  if (IsDeviceFailure(finishedObject.FailureCause)) extractIncomplete_ = true;
  Contains(extractFiles, finishedObject.FileName, false);
  Brimwick::Util::ClearMemory();
}

engine::Routine UpdateAssetsOnlineCtrl::WaitForThreadExtractDone() {
  SetProgress(0);
  while (!extractFiles.empty()) {
    SetMessage(Tip("EXTRACT_PACKAGE"), true);
    SetProgress(
        Fraction(totalExtractCount - static_cast<std::int64_t>(extractFiles.size()), totalExtractCount));
    co_await engine::NextFrame{};
  }
  onExtractComplete();
}

void UpdateAssetsOnlineCtrl::onExtractComplete() {
  engine::Log::Info("启动：{0}", Tip("EXTRACT_FINISHED"));
  Brimwick::IUpdateHost* host = Host();
  const std::int64_t packVersion = host ? host->PackVersion() : 0;
  const std::string dataPath = Brimwick::Util::DataPath();
  if (extractIncomplete_) {
    // Files the device could not take are missing: the next start extracts again, with space by then.
    engine::Log::Warning("The extraction could not store every file; it runs again at the next start");
  } else {
    try {
      engine::WriteFileAtomically(dataPath + "extract.txt", std::to_string(packVersion));
    } catch (const std::exception& e) {
      engine::Log::Exception("Cannot write extract.txt: {}", e.what());
      // Unmarked, the extraction runs again at the next start; a full device still says so now.
      StoreFailed("extract.txt", e);
    }
  }
  Brimwick::Util::ClearMemory();
  std::int64_t localVersion = packVersion;
  if (FileManager::FileExist(dataPath + "version.txt")) {
    try {
      if (auto v = UpdateFileFormats::ParseVersion(FileManager::ReadFileString(dataPath + "version.txt")))
        localVersion = *v;
      else
        engine::Log::Error("{}version.txt holds no version; the pack version {} stands for it", dataPath,
                           packVersion);
    } catch (const std::exception& e) {
      engine::Log::Exception("Cannot read {}version.txt: {}", dataPath, e.what());
    }
  }
  if (host) host->SetLocalVersion(localVersion);
  if (!onExtractFinish.Empty()) onExtractFinish.Invoke();
}
