/*
 * Passes notices, tip requests and loading-bar requests from lower-level code to whatever sink is
 * installed, and turns notice codes and disk errors into forms that callers can log or test. The
 * four forwarding calls share one slot and read it afresh on each call, so a sink can be installed
 * or replaced between calls. An engine reset also resets the slot, after which the fallbacks here
 * apply until a sink is installed again.
 */
#include "foundation/services/notices.h"

#include <cerrno>
#include <utility>

#include "engine/log/log.h"

namespace Brimwick {
foundation::Slot<std::shared_ptr<INoticeSink>> Notices::sink{"Notices.sink"};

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
  // Reached only by a value outside the enumerators, such as a cast integer; with no default case,
  // compilers can warn when a new code lacks its name.
  return "Unknown";
}

bool IsDiskFull(const std::error_code& error) {
  return error == std::errc::no_space_on_device || error == std::error_code(EDQUOT, std::generic_category());
}

void Notices::Show(Notice notice) {
  // The local shared_ptr keeps the sink alive through the call, even if the slot is reset
  // meanwhile.
  if (const std::shared_ptr<INoticeSink> installed = sink.Get()) {
    // The move happens only on this returning path, so the warning below still reads an intact
    // text.
    installed->Show(std::move(notice));
    return;
  }
  engine::Log::Warning("Notice {} with nothing to show it: {}", NoticeCodeName(notice.code), notice.text);
}

std::string Notices::Tip(std::string_view key) {
  const std::shared_ptr<INoticeSink> installed = sink.Get();
  return installed ? installed->Tip(key) : std::string();
}

Quillmore::IProgressBar* Notices::ShowProgressBar(bool showOld, bool proshow) {
  const std::shared_ptr<INoticeSink> installed = sink.Get();
  // The local reference to the sink ends on return, so the raw pointer keeps nothing alive;
  // callers must also handle null.
  return installed ? installed->ShowProgressBar(showOld, proshow) : nullptr;
}

Quillmore::IProgressBar* Notices::CurrentProgressBar() {
  const std::shared_ptr<INoticeSink> installed = sink.Get();
  return installed ? installed->CurrentProgressBar() : nullptr;
}

}  // namespace Brimwick
