#include "foundation/services/notices.h"

#include <cerrno>
#include <utility>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace Brimwick {
namespace {

std::shared_ptr<INoticeSink>& Slot() {
  static std::shared_ptr<INoticeSink> sink;
  // The sink belongs to the run that installed it.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] { sink.reset(); }), true);
  (void)resetRegistered;
  return sink;
}

}  // namespace

std::string_view NoticeCodeName(NoticeCode code) {
  switch (code) {
    case NoticeCode::DiskFull:
      return "DiskFull";
    case NoticeCode::ExtractError:
      return "ExtractError";
    case NoticeCode::UpdateFailed:
      return "UpdateFailed";
    case NoticeCode::UpdateCancelled:
      return "UpdateCancelled";
    case NoticeCode::UpdateMd5Error:
      return "UpdateMd5Error";
    case NoticeCode::NoConfig:
      return "NoConfig";
    case NoticeCode::NetworkNotReachable:
      return "NetworkNotReachable";
    case NoticeCode::ServerListFailed:
      return "ServerListFailed";
    case NoticeCode::VersionError:
      return "VersionError";
    case NoticeCode::BackgroundDownloadError:
      return "BackgroundDownloadError";
    case NoticeCode::NoWifiDownloading:
      return "NoWifiDownloading";
    case NoticeCode::LoginTimeout:
      return "LoginTimeout";
    case NoticeCode::AccountError:
      return "AccountError";
  }
  return "Unknown";
}

bool IsDiskFull(const std::error_code& error) {
  return error == std::errc::no_space_on_device || error == std::error_code(EDQUOT, std::generic_category());
}

void Notices::Install(std::shared_ptr<INoticeSink> sink) {
  Slot() = std::move(sink);
}

INoticeSink* Notices::Installed() {
  return Slot().get();
}

void Notices::Show(Notice notice) {
  if (INoticeSink* sink = Installed()) {
    sink->Show(std::move(notice));
    return;
  }
  engine::Log::Warning("Notice {} with nothing to show it: {}", NoticeCodeName(notice.code), notice.text);
}

std::string Notices::Tip(std::string_view key) {
  INoticeSink* sink = Installed();
  return sink ? sink->Tip(key) : std::string();
}

Quillmore::IProgressBar* Notices::ShowProgressBar(bool showOld, bool proshow) {
  INoticeSink* sink = Installed();
  return sink ? sink->ShowProgressBar(showOld, proshow) : nullptr;
}

Quillmore::IProgressBar* Notices::CurrentProgressBar() {
  INoticeSink* sink = Installed();
  return sink ? sink->CurrentProgressBar() : nullptr;
}

}  // namespace Brimwick
