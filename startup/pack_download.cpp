/*
 * Fetches listed pack files in a routine on the main thread, checks each against its listed MD5
 * and records the digest in CustomPrefs. ReadPackageList fills the pack list, GetTotalDownloadSize
 * brings it in line with another file list, and StartPackPass runs UpdatePackResources over a copy
 * of it. Files ending in ".ab" go to the thread pool through BeginDownloadExtract and come back in
 * OnPackExtracted, while other files are written directly by DownloadSave. The pass waits until
 * extractFiles is empty, then AdjustPackDownloadCompletion decides whether to repeat it. A stored
 * digest record equal to the listed one is what marks a present file as done, so files and records
 * must change together.
 */
#include "startup/pack_download.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "core/constants.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/web_request.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/main_thread_queue.h"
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
#include "resources/update/noti_data.h"
#include "resources/update/thread_manager.h"
#include "resources/update/update_assets_online_ctrl.h"
#include "resources/update/update_file_formats.h"

namespace Brimwick {
namespace {

using foundation::DropCarriageReturn;
using foundation::ParseDecimal;
using foundation::Split;
using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MessageBoxButtons;

// Seconds a pack request may go without any progress, and at most, of counted frame time.
constexpr float kPackStallTimeout = 20.0f;
constexpr float kPackTimeout = 300.0f;
// Failed completion checks repeated at most.
constexpr std::int32_t kPackRepeats = 3;

std::string Trim(std::string_view s) {
  return std::string(foundation::TrimWhite(s));
}

// The name without folder and extension.
std::string BareName(const std::string& name) {
  // "ui/main.v2.ab" gives "main.v2": only the last extension goes. Listeners of fileDownloaded
  // receive names in this form.
  std::string file = std::filesystem::path(name).filename().string();
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// The download rate is measured on this clock, whereas a request's timeout adds up frame times.
double Now() {
  return engine::Time::RealtimeSinceStartup();
}

}  // namespace

// ---- PackData and the pack list ----

PackData PackData::ParseData(std::string_view line) {
  // With the fields "ui/a.ab|<md5>|120|<fourth>|order:3" the size is 120 and the order is 3, the
  // text after the first colon of the fifth field. The fourth field is not looked at here; callers
  // have judged the type before.
  line = DropCarriageReturn(line);
  const std::vector<std::string> fields = Split(line, '|');
  if (fields.size() < 5) throw engine::FormatError(fmt::format("A pack line needs five fields: {}", line));
  PackData data;
  data.fileName = fields[0];
  data.md5 = Trim(fields[1]);
  const auto size = UpdateFileFormats::ParseSize(fields[2]);
  const std::size_t colon = fields[4].find(':');
  // A missing colon and an unreadable number both end as an empty order, so one check below covers
  // them.
  const auto order =
      colon == std::string::npos ? std::nullopt : ParseDecimal<std::int32_t>(fields[4].substr(colon + 1));
  if (!size || !order)
    throw engine::FormatError(
        fmt::format("A pack line with an order that is no number or a size that is none from 0 to {}: {}",
                    UpdateFileFormats::MaxListedSize, line));
  // localFile is later written to and removed, so a name leading out of the data folder is refused
  // before an entry exists.
  const std::optional<std::string> local = SafeDataPath(data.fileName);
  if (!local)
    throw engine::ArgumentError(
        fmt::format("Refused the listed name {}: it would leave the data folder", data.fileName));
  data.localFile = *local;
  data.fileSize = *size;
  data.downloadOrder = *order;
  return data;
}

// The pointer refers into the vector, so it must not be kept across a change of the list.
const PackData* PackFileList::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second];
}

void PackFileList::Add(PackData data) {
  if (Contains(data.fileName))
    throw engine::DuplicateKeyError(fmt::format("{} is already listed", data.fileName));
  // The size before the push is the position of the new entry: with two entries listed, the third
  // gets index 2.
  index_.emplace(data.fileName, items_.size());
  items_.push_back(std::move(data));
}

void PackFileList::Set(PackData data) {
  if (auto it = index_.find(data.fileName); it != index_.end()) {
    // The entry keeps its position, so a changed downloadOrder moves it only at the next
    // SortByOrder.
    items_[it->second] = std::move(data);
    return;
  }
  Add(std::move(data));
}

void PackFileList::Remove(const std::string& name) {
  if (!Contains(name)) return;
  std::erase_if(items_, [&](const PackData& d) { return d.fileName == name; });
  // Erasing shifts the entries behind the removed one, so the stored positions would point at the
  // wrong packs without a rebuild.
  Reindex();
}

void PackFileList::RemoveMissing(const std::set<std::string>& keep) {
  std::erase_if(items_, [&](const PackData& d) { return !keep.count(d.fileName); });
  Reindex();
}

void PackFileList::SortByOrder() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const PackData& a, const PackData& b) { return a.downloadOrder < b.downloadOrder; });
  Reindex();
}

void PackFileList::Clear() {
  items_.clear();
  index_.clear();
}

// Rebuilds the map from name to position. Any change that moves entries in items_ has to end with
// this, since Find and Set index the vector through the map.
void PackFileList::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].fileName, i);
}

// ---- The download ----

BackgroundPackDownload::BackgroundPackDownload(engine::Component& host) : host_(&host) {}

// ---- Pack list, file status and download list ----

engine::Routine BackgroundPackDownload::ReadPackageList() {
  // The routine keeps its owner alive.
  auto self = shared_from_this();
  needDownloadPackFiles.Clear();
  const std::string url = Util::StreamingAssetsPath() + std::string(LuaConst::osDir()) + "/files.txt";
  auto request = Quillmore::PackageRequest::Get(url);
  co_await request;
  if (!request->Error().empty()) {
    engine::Log::Error("{}", request->Error());
  } else {
    const std::vector<std::uint8_t> bytes = request->TakeBytes();
    const std::string text(bytes.begin(), bytes.end());
    constexpr std::string_view kType = "AssetType:";
    for (const std::string& raw : Split(text, '\n')) {
      const std::string_view line = DropCarriageReturn(raw);
      const std::size_t at = line.find(kType);
      if (at == std::string_view::npos) continue;
      // Caught for each line, so one malformed entry does not cost the rest of the list.
      try {
        // One character only: "AssetType:12" is type 1.
        const std::size_t typeAt = at + kType.size();
        const auto type = typeAt < line.size() ? ParseDecimal<int>(line.substr(typeAt, 1)) : std::nullopt;
        if (!type) throw engine::FormatError(fmt::format("no asset type in {}", line));
        if (*type != UpdateFileFormats::AssetTypePack) continue;
        PackData data = PackData::ParseData(line);
        // Copied first because data is moved into the list on the next line.
        const std::int64_t size = data.fileSize;
        needDownloadPackFiles.Add(std::move(data));
        // Comes after Add, which throws for a repeated name, so a duplicate line is logged and its
        // size is not counted twice.
        totalNeedDownloadSize = UpdateFileFormats::AddSizes(totalNeedDownloadSize, size);
      } catch (const std::exception& e) {
        engine::Log::Error("parse files.txt error!");
        engine::Log::Exception("{}", e.what());
      }
    }
    needDownloadPackFiles.SortByOrder();
  }
}

std::string BackgroundPackDownload::GetSizeString(std::int64_t size) {
  return UpdateAssetsOnlineCtrl::SizeText(size);
}

void BackgroundPackDownload::SetMd5(const std::string& name, const std::string& realMd5, bool isSave) {
  CustomPrefs::SetString(CustomPrefs::Md5Key(name), realMd5);
  if (isSave) CustomPrefs::Save();
}

// Decides by the stored record, not by hashing the file each time; the file is hashed only when no
// record exists. The record set here is not saved by this method.
int BackgroundPackDownload::GetFileStatus(const std::string& file, std::string_view line) {
  line = DropCarriageReturn(line);
  const std::vector<std::string> fields = Split(line, '|');
  const int type = UpdateFileFormats::AssetType(line);
  if (type == UpdateFileFormats::AssetTypeNever) return 0;
  // For a missing file, a pack gives 3 while downloadAll is off. Any other type, or a pack with
  // downloadAll on, gives 1.
  if (!FileManager::FileExist(file)) return type != UpdateFileFormats::AssetTypePack || downloadAll ? 1 : 3;
  const std::string key = CustomPrefs::Md5Key(fields[0]);
  std::string record = CustomPrefs::GetString(key);
  if (record.empty()) {
    record = Util::md5file(file);
    CustomPrefs::SetString(key, record);
  }
  const std::string listed = fields.size() > 1 ? Trim(fields[1]) : std::string();
  // A line without a digest field compares against an empty string, so it counts as differing
  // unless the computed record is empty too.
  return record != listed ? 1 : 0;
}

// Of three lines with status 1 (100 bytes), 1 (50 bytes) and 3 (70 bytes), the result is 150 and
// the third line goes to the pack list. An empty input also empties the pack list, because no name
// is left to keep.
std::int64_t BackgroundPackDownload::GetTotalDownloadSize(const std::vector<std::string>& files) {
  needDownloadFiles.clear();
  std::int64_t total = 0;
  std::set<std::string> listed;
  for (const std::string& raw : files) {
    const std::string line(foundation::TrimWhite(raw));
    if (line.empty()) continue;
    const std::vector<std::string> fields = Split(line, '|');
    const std::string& name = fields[0];
    listed.insert(name);
    // Stays 1 when the name is refused or GetFileStatus throws, which is how such lines reach the
    // update.
    int status = 1;
    if (std::optional<std::string> local = SafeDataPath(Trim(name))) {
      try {
        status = GetFileStatus(*local, line);
      } catch (const std::exception& e) {
        // The update fetches and verifies what cannot be classified.
        engine::Log::Error("parse files.txt error! {}: {}", line, e.what());
      }
    } else {
      engine::Log::Error("Refused the listed name {}: it would leave the data folder", name);
    }
    if (status == 1) {
      needDownloadFiles.push_back(raw);
      // A refused size counts nothing here; the update reports that line as failed.
      if (fields.size() >= 3)
        total = UpdateFileFormats::AddSizes(total, UpdateFileFormats::ParseSize(fields[2]).value_or(0));
    }
    // Packs already known take over the new digest, size and order whatever their status; missing
    // packs not known yet are added through status 3.
    if (needDownloadPackFiles.Contains(name) || status == 3) {
      try {
        needDownloadPackFiles.Set(PackData::ParseData(line));
      } catch (const std::exception& e) {
        // A pack line that cannot be parsed is left out of the pack list.
        engine::Log::Error("parse files.txt error! {}: {}", line, e.what());
      }
    }
  }
  // Packs the given list no longer names are dropped, so a later pass does not ask for them.
  needDownloadPackFiles.RemoveMissing(listed);
  return total;
}

// ---- Background pack download ----

double BackgroundPackDownload::GetDownloadPackProgress() const {
  if (finishedBackgroundDownloading) return 1;
  // Guards the division. Otherwise 30 of 120 bytes gives 0.25.
  if (totalNeedDownloadSize <= 0) return 0;
  return static_cast<double>(curDownloadedSize) / static_cast<double>(totalNeedDownloadSize);
}

float BackgroundPackDownload::GetExtractingPercent() const {
  if (totalExtractCount == 0) return 0;
  // With 4 files handed to the pool and 1 still in the set, this gives 0.75.
  return 1.0f - static_cast<float>(extractFiles.size()) / static_cast<float>(totalExtractCount);
}

std::string BackgroundPackDownload::GetDownloadedPackSizeString() const {
  const auto seconds = static_cast<std::int64_t>(Now() - downloadStartTime);
  // Within the first second there is no whole second to divide by, so a random number is shown as
  // the rate.
  if (seconds <= 0)
    return fmt::format("{0}/{1} ({2}k/s)", GetSizeString(curDownloadedSize),
                       GetSizeString(totalNeedDownloadSize), Util::Random(1, 100));
  return fmt::format("{0}/{1} ({2}/s)", GetSizeString(curDownloadedSize),
                     GetSizeString(totalNeedDownloadSize), GetSizeString(realDownloadedSize / seconds));
}

bool BackgroundPackDownload::IsStopped() const {
  if (!Util::IsWifi() && !allowCarrierDataDownload) return true;
  return pauseDownloading_;
}

void BackgroundPackDownload::setPauseDownloading(bool value) {
  if (value) {
    // Pausing withdraws the consent to mobile data, so IsStopped stays true off Wi-Fi until the
    // player agrees again.
    allowCarrierDataDownload = false;
    downloadStartTime = Now();
  } else if (!Util::IsWifi()) {
    // The question may still be open when the download object is gone; the weak pointer lets a
    // late answer do nothing.
    std::weak_ptr<BackgroundPackDownload> self = weak_from_this();
    Notices::Show({.code = NoticeCode::NoWifiDownloading,
                   .text = Notices::Tip("NO_WIFI_DOWNLOADING"),
                   .buttons = MessageBoxButtons::YesNo,
                   .onAnswer = [self](DialogResult answer) {
                     auto download = self.lock();
                     if (!download) return;
                     download->allowCarrierDataDownload = answer == DialogResult::Yes;
                     const std::function<void()>& callback =
                         answer == DialogResult::Yes ? download->MessageBoxYes : download->MessageBoxNo;
                     if (callback) callback();
                   }});
  }
  pauseDownloading_ = value;
}

// Stopping the routine does not run the lines that would clear beginPackDownload, so it is cleared
// here. Left set, it would make the next pass return at once.
void BackgroundPackDownload::RestartUpatePack() {
  if (engine::Component* host = host_.Get(); host && packRoutine_) host->StopRoutine(packRoutine_);
  beginPackDownload = false;
}

void BackgroundPackDownload::OnHostRoutinesStopped() {
  progressChanged = nullptr;
  beginPackDownload = false;
}

void BackgroundPackDownload::StartPackPass() {
  if (engine::Component* host = host_.Get()) packRoutine_ = host->StartRoutine(UpdatePackResources());
}

void BackgroundPackDownload::ReportPackProgress(double progress) const {
  // Reports made while paused are dropped, not held back for later.
  if (progressChanged && !pauseDownloading_) progressChanged(progress);
}

engine::Routine BackgroundPackDownload::UpdatePackResources() {
  // Keeps two passes from sharing the counters and extractFiles. The flag also stays set after the
  // last pass, so another start does nothing until RestartUpatePack or OnHostRoutinesStopped
  // clears it.
  if (beginPackDownload) co_return;
  // The routine keeps its owner alive.
  auto self = shared_from_this();
  engine::Log::Info("<color=red>begin UpdatePackResources</color>");
  // Names left over from a stopped pass would otherwise keep the waiting loop below busy and
  // distort the extracting percentage.
  extractFiles.clear();
  totalExtractCount = 0;
  beginPackDownload = true;
  // One stamp for the whole pass, so its requests all carry the same "v" value.
  const std::string stamp = UpdateFileFormats::RequestStamp();
  std::error_code ec;
  std::filesystem::create_directories(Util::DataPath(), ec);
  // Packs to fetch with orders 1, 1 and 2 cause two pauses of 0.2 s: before the first, since 1
  // differs from the starting 0, and before the third.
  std::int32_t currentOrder = 0;
  downloadStartTime = Now();
  curDownloadedSize = 0;
  for (const PackData& pack : needDownloadPackFiles.Items())
    if (FileManager::FileExist(pack.localFile))
      curDownloadedSize = UpdateFileFormats::AddSizes(curDownloadedSize, pack.fileSize);

  // The list may change while the pass waits (a foreground comparison); the pass works on its copy.
  const std::vector<PackData> packs = needDownloadPackFiles.Items();
  for (const PackData& pack : packs) {
    const std::string folder = std::filesystem::path(pack.localFile).parent_path().string();
    std::filesystem::create_directories(folder, ec);
    if (ec)
      engine::Log::Error("CreateDirectory error: {0}, {1}, {2}: {3}", pack.fileName, pack.localFile, folder,
                         ec.message());
    // Presence and a matching record are enough; the file is not hashed again. This is what makes
    // a repeated pass fetch just the packs that are still open.
    if (FileManager::FileExist(pack.localFile) &&
        CustomPrefs::GetString(CustomPrefs::Md5Key(pack.fileName)) == pack.md5) {
      ReportPackProgress(GetDownloadPackProgress());
      continue;
    }
    while (pauseDownloading_) co_await engine::NextFrame{};
    if (pack.downloadOrder != currentOrder) {
      if (!unlimited) co_await engine::WaitSeconds{0.2f};
      currentOrder = pack.downloadOrder;
    }
    const std::string url = fmt::format("{0}/{1}?v={2}", Config::User_Config::web_url, pack.fileName, stamp);
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
    packDownloadTimeout = 0;
    timeout = false;
    while (!request->IsDone()) {
      // A request still at zero progress ends after 20 s. Once any progress shows, the limit is
      // 300 s in total, even if it stalls later.
      if ((packDownloadTimeout >= kPackStallTimeout && request->Progress() <= 0) ||
          packDownloadTimeout >= kPackTimeout) {
        timeout = true;
        break;
      }
      packDownloadTimeout += engine::Time::DeltaTime();
      // Gives the frame back; without it the loop would block the main thread.
      co_await engine::EndOfFrame{};
    }
    if (timeout) {
      // The loop was left with the request unfinished, so it has to be ended here. The pack is
      // passed over, and the completion check finds it open and asks for another pass.
      request->Abort();
      engine::Log::Error("[0]Background download error:>> timeout\nfile url: {0}", url);
      continue;
    }
    if (!request->Error().empty()) {
      engine::Log::Error("[0]Background download error:>>{0}\nfile url: {1}", request->Error(), url);
      continue;
    }
    // A failed write or hand-over is logged for this pack and the pass moves on to the next one.
    try {
      std::vector<std::uint8_t> bytes = request->Bytes();
      if (pack.fileName.ends_with(".ab")) {
        BeginDownloadExtract(pack, std::move(bytes));
      } else {
        DownloadSave(pack, bytes, url);
      }
    } catch (const std::exception& e) {
      engine::Log::Error("[0]Background downloading error: {0}\nFile url: {1}", e.what(), url);
    }
  }

  // The pool's results arrive through the main-thread queue, so this loop must yield for the set
  // to shrink. The completion check would otherwise fail packs still being unwrapped.
  while (!extractFiles.empty()) {
    backgroundExtracting = true;
    ReportPackProgress(GetExtractingPercent());
    co_await engine::WaitSeconds{0.5f};
  }

  if (AdjustPackDownloadCompletion()) {
    packDownloadErrorCount = 0;
  } else if (packDownloadErrorCount < kPackRepeats) {
    // Cleared before StartPackPass, or the repeated pass would return at its first line.
    beginPackDownload = false;
    ++packDownloadErrorCount;
    ReportPackProgress(0);
    co_await engine::WaitSeconds{3.0f};
    StartPackPass();
    co_return;
  }
  // From here GetDownloadPackProgress returns 1 whatever the byte counters say.
  finishedBackgroundDownloading = true;
  backgroundExtracting = false;
  co_await engine::WaitSeconds{3.0f};
  ThreadManager::Dispose();
  ReportPackProgress(1);
}

bool BackgroundPackDownload::DownloadSave(const PackData& pack, const std::vector<std::uint8_t>& bytes,
                                          const std::string& url) {
  // Checked before anything is written, so a mismatch leaves both the present file and its record
  // as they were.
  const std::string md5 = Quillmore::MD5::ComputeHashString(bytes);
  if (md5 != pack.md5) {
    engine::Log::Error("[0]Background downloading md5 error!\nfile url: {0}", url);
    return false;
  }
  // The verified bytes replace the file whole, so a failed write keeps the old one.
  engine::WriteFileAtomically(pack.localFile,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  realDownloadedSize = UpdateFileFormats::AddSizes(realDownloadedSize, pack.fileSize);
  curDownloadedSize = UpdateFileFormats::AddSizes(curDownloadedSize, pack.fileSize);
  // The record follows the write. If the write throws, no record claims a digest for bytes that
  // never reached the file.
  const std::string key = CustomPrefs::Md5Key(pack.fileName);
  CustomPrefs::DeleteKey(key);
  CustomPrefs::SetString(key, md5);
  CustomPrefs::Save();
  // The listener is told after file and record are both stored.
  if (fileDownloaded) fileDownloaded(BareName(pack.fileName));
  ReportPackProgress(GetDownloadPackProgress());
  return true;
}

void BackgroundPackDownload::BeginDownloadExtract(const PackData& pack, std::vector<std::uint8_t> bytes) {
  ++totalExtractCount;
  // Entered before the job is queued, so the pass cannot miss it when it starts waiting.
  extractFiles.insert(pack.fileName);
  std::weak_ptr<BackgroundPackDownload> self = weak_from_this();
  ThreadEvent ev;
  ev.Key = NotiConst::DOWNLOAD_EXTRACT;
  // The parameters are read by position: data folder, file name, bytes, listed digest.
  ev.evParams.emplace_back(Util::DataPath());
  ev.evParams.emplace_back(pack.fileName);
  ev.evParams.emplace_back(std::move(bytes));
  // The job replaces the file only when the unwrapped bytes have the listed digest: a bad download never
  // takes the place of the bundle there, which the bundle manager may have open.
  ev.evParams.emplace_back(pack.md5);
  // Captures copies and a weak pointer because this callback reports for a job on the pool.
  // Members are touched only inside the functions posted to the main thread.
  ev.func = [self, name = pack.fileName, md5 = pack.md5, size = pack.fileSize](const NotiData& data) {
    if (data.evName == NotiConst::DOWNLOAD_EXTRACT) {
      const bool matched = data.md5 == md5;
      engine::MainThreadQueue::Run([self, name, md5, size, matched, hasPath = !data.extParam.empty()] {
        auto download = self.lock();
        if (!download) return;
        // A result without a path counts no bytes and stores no record. The name must still leave
        // the set, or the pass would wait forever.
        if (!hasPath) {
          download->extractFiles.erase(name);
          return;
        }
        download->OnPackExtracted(name, md5, size, matched);
      });
      return;
    }
    engine::MainThreadQueue::Run([self, data] {
      auto download = self.lock();
      if (!download) return;
      // A failed job also gives up its place in the set; the completion check then decides whether
      // the pack needs another pass.
      download->extractFiles.erase(data.evParam);
      engine::Log::Error("Download extract error!\n FileName:{0}\n ErrorMsg:{1}", data.evParam,
                         data.extParam);
      // Only a full disk is shown to the player; other causes end in the log.
      if (IsDiskFull(data.cause))
        Notices::Show({.code = NoticeCode::BackgroundDownloadError,
                       .text = fmt::format("{0}，{1}", Notices::Tip("BACKGROUND_DOWNLOADING_ERROR"),
                                           Notices::Tip("DISK_FULL")),
                       .cause = data.cause});
    });
  };
  ThreadManager::AddEvent(std::move(ev));
}

void BackgroundPackDownload::OnPackExtracted(const std::string& name, const std::string& md5,
                                             std::int64_t size, bool matched) {
  const PackData* pack = needDownloadPackFiles.Find(name);
  // The list may have changed while the job ran. A pack no longer listed is not counted, recorded
  // or announced.
  if (!pack) {
    extractFiles.erase(name);
    return;
  }
  if (matched) {
    realDownloadedSize = UpdateFileFormats::AddSizes(realDownloadedSize, size);
    curDownloadedSize = UpdateFileFormats::AddSizes(curDownloadedSize, size);
    // After a restart has cleared the flag, a late result is still counted and recorded, but the
    // listener is not called.
    if (fileDownloaded && beginPackDownload) fileDownloaded(BareName(name));
    ReportPackProgress(GetDownloadPackProgress());
    // Stores the digest the job was given, not the one listed now. If the entry changed meanwhile,
    // the completion check sees the difference and has the pack fetched again.
    SetMd5(name, md5, true);
  } else {
    engine::Log::Error("[0]Background downloading md5 error!\nfile url: {0}", name);
  }
  // Happens in the same call that stores the record, so the pass finds the record once the set is
  // empty.
  extractFiles.erase(name);
}

// Works from records without hashing. The loop goes on after a failure, so all stale packs are
// cleared in one call.
bool BackgroundPackDownload::AdjustPackDownloadCompletion() {
  bool passed = true;
  for (const PackData& pack : needDownloadPackFiles.Items()) {
    if (!FileManager::FileExist(pack.localFile)) {
      passed = false;
      continue;
    }
    const std::string key = CustomPrefs::Md5Key(pack.fileName);
    if (CustomPrefs::GetString(key) != pack.md5) {
      passed = false;
      std::error_code ec;
      // The error code keeps a failed removal from throwing. The record goes either way, so the
      // next pass does not skip this pack.
      std::filesystem::remove(pack.localFile, ec);
      CustomPrefs::DeleteKey(key);
    }
  }
  CustomPrefs::Save();
  return passed;
}

}  // namespace Brimwick
