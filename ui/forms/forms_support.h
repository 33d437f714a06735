#pragma once
// The UI-forms package's support classes: a key/value configuration reader for built-in JSON texts, a
// text-by-id table, a message hub between forms and a buffered file log with states and levels. Nothing at
// run time reaches them except the package's test forms. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace Pellum {

// The configuration reader's error.
class JsonAnalysisException : public std::runtime_error {
 public:
  explicit JsonAnalysisException(const std::string& message) : std::runtime_error(message) {}
};

class IConfigManager {
 public:
  virtual ~IConfigManager() = default;
  virtual std::shared_ptr<std::map<std::string, std::string>> AppSetting() const = 0;
  virtual int GetAppSettingMaxNumber() const = 0;
};

// Reads a built-in text {"ConfigInfo": [{"Key": ..., "Value": ...}, ...]} into the table all readers
// share; each construction replaces that table with a new one, so a holder of an earlier table keeps it.
class ConfigManagerByJson : public IConfigManager {
 public:
  // An empty name reads nothing; a text that is missing or does not map throws JsonAnalysisException.
  explicit ConfigManagerByJson(const std::string& jsonPath);
  std::shared_ptr<std::map<std::string, std::string>> AppSetting() const override { return _AppSetting; }
  // The shared table's number of entries; 0 without a table.
  int GetAppSettingMaxNumber() const override;

 private:
  static inline std::shared_ptr<std::map<std::string, std::string>> _AppSetting;
};

// Texts by id from the built-in "LauguageJSONConfig", read when the one instance is made.
class LauguageMgr {
 public:
  static LauguageMgr* GetInstance();
  // None for an empty id; none, with a Special log line, for an id without a text.
  std::optional<std::string> ShowText(const std::string& id);

 private:
  LauguageMgr();
  std::map<std::string, std::string> _DicLauguageTraCache;
};

struct KeyValuesUpdate {
  std::string Key;
  engine::Value Values;
};

// A message handler; two are equal when made with the same key.
class DelMessageDelivery {
 public:
  using Fn = std::function<void(const KeyValuesUpdate&)>;
  DelMessageDelivery(Fn fn, const void* key) : fn_(std::move(fn)), key_(key) {}
  void operator()(const KeyValuesUpdate& kv) const {
    if (fn_) fn_(kv);
  }
  bool operator==(const DelMessageDelivery& other) const { return key_ == other.key_; }

 private:
  Fn fn_;
  const void* key_;
};

// Messages between forms by type; each type holds its handlers in the order added.
class MessageCenter {
 public:
  static void AddMsgListener(const std::string& messageType, const DelMessageDelivery& handler);
  static void RemoveMsgListener(const std::string& messageType, const DelMessageDelivery& handler);
  static void RemoveAllMsgListener();
  static void SendMessage(const std::string& msgType, const KeyValuesUpdate& kv);

 private:
  static std::map<std::string, std::vector<DelMessageDelivery>>& dicMessages();
};

// The package's buffered file log. Its settings come from the built-in "SysConfigInfo" when it is first
// used: "LogState" (Develop, Speacial, Deploy or Stop; anything else Stop), "LogMaxCapacity" (default
// 2000) and "LogBufferNumber" (default 1). The file is "UIFormsLog.txt" in the persistent data folder.
class Log {
 public:
  enum class State : std::int32_t { Develop = 0, Speacial = 1, Deploy = 2, Stop = 3 };
  enum class Level : std::int32_t { High = 0, Special = 1, Low = 2 };

  // Nothing with state Stop or an empty text. A full buffer is emptied first. The line goes to the file
  // with Develop; with Speacial for High and Special lines; with Deploy for High lines.
  static void Write(const std::string& writeFileDate, Level level);
  static void Write(const std::string& writeFileDate) { Write(writeFileDate, Level::Low); }
  static std::vector<std::string> QueryAllDateFromLogBuffer();
  // -1 without a buffer.
  static int QueryLogBufferCount();
  static void ClearLogBufferAllDate();
  static std::string LogPath();
  static State CurrentState();

 private:
  static void SetUp();
  static void WriteFile(const std::string& line);
};

}  // namespace Pellum
