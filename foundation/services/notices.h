#pragma once
// Notices: what the system's own code tells the player. The code that finds a failure (the configuration,
// the update, the account client) sits below the user interface that shows it, so it raises a notice on
// the sink installed here (Notices::sink) and ui/ shows it as a message box; the same sink gives the
// built-in tip texts and the current loading bar. The start-up composition installs ui's sink; tests
// install their own. Until one is installed a notice is only logged, a tip is "" and there is no loading
// bar. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/services/slot.h"

namespace Quillmore::MessageBox {

// The answer a box closes with.
enum class DialogResult : std::int32_t {
  Yes = 0,
  No = 1,
  OK = 2,
  Cancel = 3,
  Abort = 4,
  Retry = 5,
  Ignore = 6,
  Close = 7,  // the close button
};

// The answer buttons a box shows.
enum class MessageBoxButtons : std::int32_t {
  OK = 0,
  OKCancel = 1,
  YesNo = 2,
  YesNoCancel = 3,
  RetryCancel = 4,
  AbortRetryIgnore = 5,
  YesNoCustomText = 6,
};

}  // namespace Quillmore::MessageBox

namespace Quillmore {

// The loading bar: a message line and a whole-number percentage shown while the application starts,
// extracts, updates and loads.
class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  // Builds and shows a new bar object; `proshow` shows or hides its percentage part.
  virtual void Show(bool proshow) = 0;
  // Records a progress value (0 to 1) and writes the percentage.
  virtual void UpdateProgress(float value) = 0;
  // Sets the message line; with `ignore` only while the percentage part is shown.
  virtual void SetMessage(std::string_view msg, bool ignore) = 0;
  // Destroys the bar object; the component stays the current bar.
  virtual void Hide() = 0;
  // Sets the progress to `value` and writes it as a percentage with its decimals.
  virtual void Reset(float value) = 0;
};

}  // namespace Quillmore

namespace Brimwick {

// What a notice reports; each stands for one kind of box the system shows.
enum class NoticeCode : std::int32_t {
  DiskFull,                 // the configuration could not be saved for want of space ("DISK_FULL")
  ExtractError,             // a packaged or downloaded file could not be unpacked ("EXTRACT_ERROR")
  UpdateFailed,             // one file of the update failed ("UPDATE_FAILED" and its name)
  UpdateCancelled,          // one download of the update gave up ("UPDATE_CANCELLED")
  UpdateMd5Error,           // the update ended with files that failed ("UPDATE_MD5_ERROR")
  NoConfig,                 // no packaged configuration for the first run ("NO_CONFIG_VIA_MOBLIEPLATFORM")
  NetworkNotReachable,      // "NETWORK_NOT_REACHABLE"
  ServerListFailed,         // the server list did not come; the text is the request's error
  VersionError,             // the account server names a newer application package ("VERSION_ERROR")
  BackgroundDownloadError,  // a background pack file could not be stored ("BACKGROUND_DOWNLOADING_ERROR")
  NoWifiDownloading,        // the question whether to download without Wi-Fi ("NO_WIFI_DOWNLOADING")
  LoginTimeout,             // a login request failed or timed out (a fixed text)
  AccountError,             // the account server answered with an error code ("ERROR_CODE_<n>")
};

// The code's name as logs show it ("DiskFull").
std::string_view NoticeCodeName(NoticeCode code);

// Whether an error code says that the device has no space left (a full quota counts).
bool IsDiskFull(const std::error_code& error);

struct Notice {
  NoticeCode code = NoticeCode::UpdateFailed;
  // What the box says, made by the raiser from the tip texts (Notices::Tip).
  std::string text{};
  // The failure behind the notice, when there is one; disk full is std::errc::no_space_on_device.
  std::error_code cause{};
  Quillmore::MessageBox::MessageBoxButtons buttons = Quillmore::MessageBox::MessageBoxButtons::OK;
  // Receives the answer when the player closes the box; may be none. A notice that cannot be shown never
  // answers.
  std::function<void(Quillmore::MessageBox::DialogResult)> onAnswer{};
};

class INoticeSink {
 public:
  virtual ~INoticeSink() = default;
  // Shows the notice to the player. Never throws: a notice that cannot be shown is logged.
  virtual void Show(Notice notice) = 0;
  // The built-in tip text of `key`; "" for a key without one.
  virtual std::string Tip(std::string_view key) = 0;
  // The current loading bar, shown anew first unless `showOld` (`proshow`: with its percentage part);
  // none when there is none.
  virtual Quillmore::IProgressBar* ShowProgressBar(bool showOld, bool proshow) = 0;
  // The current loading bar as it is; none when there is none.
  virtual Quillmore::IProgressBar* CurrentProgressBar() = 0;
};

// The installed sink, reached statically by the code that raises notices.
class Notices {
 public:
  Notices() = delete;

  // ui's sink, installed by the start-up composition. Default: none, and the notices are only logged.
  static foundation::Slot<std::shared_ptr<INoticeSink>> sink;

  static void Show(Notice notice);
  static std::string Tip(std::string_view key);
  static Quillmore::IProgressBar* ShowProgressBar(bool showOld, bool proshow);
  static Quillmore::IProgressBar* CurrentProgressBar();
};

}  // namespace Brimwick
