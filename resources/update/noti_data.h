#pragma once
// The traffic between the update's worker jobs and the main thread: the notice record a job or an executor
// raises, the job request handed to the thread manager, and the contract of the work objects (the
// extraction and update executors).

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace Brimwick {

// A notice: its name (a NotiConst text such as "UpdateFailed"), as a rule the relative file name, a path or
// a message text, and for a failure the error code behind it when one is known (a full device:
// std::errc::no_space_on_device), which receivers test instead of the message.
struct NotiData {
  NotiData(std::string name, std::string param, std::string extra, std::error_code error = {})
      : evName(std::move(name)), evParam(std::move(param)), extParam(std::move(extra)), cause(error) {}

  std::string evName;
  std::string evParam;
  std::string extParam;
  std::error_code cause;
  // The digest of the unwrapped bytes, for a job that computed one ("DownloadExtract").
  std::string md5;
};

// Receives a notice; may run on a worker thread.
using NotiHandler = std::function<void(const NotiData&)>;

// One parameter of a job request: a text or bytes.
using ThreadEventParam = std::variant<std::string, std::vector<std::uint8_t>>;

// A job request: the job kind, its parameters in order, and the completion that receives its notice.
struct ThreadEvent {
  std::string Key;
  std::vector<ThreadEventParam> evParams;
  NotiHandler func;
};

// A work object: execute does the work, abort asks it to stop.
class IThreadWorkObject {
 public:
  virtual ~IThreadWorkObject() = default;
  virtual void ExecuteThreadedWork() = 0;
  virtual void AbortThreadedWork() = 0;
};

}  // namespace Brimwick
