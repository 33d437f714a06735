/*
 * Holds the services behind the forms: key-value configuration from JSON, texts looked up by id,
 * message handlers grouped by type, and a buffered file log. The text table and the log settings
 * are both read through the configuration class on first use, and both turn its exception into an
 * engine log line. A text that cannot be found is reported through the log. The text manager, the
 * handlers and the log settings live in function statics that an engine reset listener clears, so
 * the next use starts afresh.
 */
#include "ui/forms/forms_support.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/asset/builtin_resources.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace Pellum {

// ---- configuration ----

ConfigManagerByJson::ConfigManagerByJson(const std::string& jsonPath) {
  // Created before the early return, so an empty path still gives a valid, empty table.
  _AppSetting = std::make_shared<std::map<std::string, std::string>>();
  if (jsonPath.empty()) return;
  try {
    std::optional<std::string> text = engine::BuiltinResources::LoadText(jsonPath);
    if (!text) throw std::runtime_error("missing");
    const nlohmann::json info = engine::ParseJson(*text, jsonPath);
    // Expects {"ConfigInfo": [{"Key": "LogState", "Value": "Develop"}]}. Both members must be
    // strings, since get throws on a number, and a repeated key keeps its last value.
    for (const nlohmann::json& node : info.at("ConfigInfo"))
      (*_AppSetting)[node.at("Key").get<std::string>()] = node.at("Value").get<std::string>();
  } catch (const std::exception&) {
    // A missing resource, broken JSON and a wrong shape all end here, so callers have one
    // exception type to catch.
    throw JsonAnalysisException(
        "/InitAndAnalysisJson()/Json Analysis Exception! ,please Check Json file Or Json file Path! "
        "Parameter "
        "JsonPath= " +
        jsonPath);
  }
}

int ConfigManagerByJson::GetAppSettingMaxNumber() const {
  return _AppSetting ? static_cast<int>(_AppSetting->size()) : 0;
}

// ---- texts by id ----

LauguageMgr* LauguageMgr::GetInstance() {
  static std::unique_ptr<LauguageMgr> instance;
  // The static's initialiser runs once, so the listener is registered once; the comma expression
  // only supplies a value. A reset destroys the instance, so a pointer from this method must not
  // be kept across one.
  static const bool hooked = (engine::Engine::AddResetListener([] { instance.reset(); }), true);
  (void)hooked;
  if (!instance) instance.reset(new LauguageMgr());
  return instance.get();
}

LauguageMgr::LauguageMgr() {
  try {
    ConfigManagerByJson config("LauguageJSONConfig");
    if (auto table = config.AppSetting()) _DicLauguageTraCache = *table;
  } catch (const JsonAnalysisException& e) {
    // Without the table every id is logged as missing.
    engine::Log::Error("{}", e.what());
  }
}

std::optional<std::string> LauguageMgr::ShowText(const std::string& id) {
  if (id.empty()) return std::nullopt;
  if (!_DicLauguageTraCache.empty())
    if (auto it = _DicLauguageTraCache.find(id); it != _DicLauguageTraCache.end() && !it->second.empty())
      return it->second;
  Log::Write("/GetDisplayText()/從集合中查詢無法查詢出有效結果。參數strLauguageId='" + id,
             Log::Level::Special);
  return std::nullopt;
}

// ---- messages ----

std::map<std::string, std::vector<DelMessageDelivery>>& MessageCenter::dicMessages() {
  static std::map<std::string, std::vector<DelMessageDelivery>> messages;
  // Registered once, as for the text manager; a reset drops the handlers of every type.
  static const bool hooked = (engine::Engine::AddResetListener([] { messages.clear(); }), true);
  (void)hooked;
  return messages;
}

void MessageCenter::AddMsgListener(const std::string& messageType, const DelMessageDelivery& handler) {
  dicMessages()[messageType].push_back(handler);
}

void MessageCenter::RemoveMsgListener(const std::string& messageType, const DelMessageDelivery& handler) {
  auto it = dicMessages().find(messageType);
  if (it == dicMessages().end()) return;
  auto& list = it->second;
  // Removes the first equal handler only, so one that was added twice needs two removals.
  if (auto found = std::find(list.begin(), list.end(), handler); found != list.end()) list.erase(found);
}

void MessageCenter::RemoveAllMsgListener() {
  dicMessages().clear();
}

void MessageCenter::SendMessage(const std::string& msgType, const KeyValuesUpdate& kv) {
  auto it = dicMessages().find(msgType);
  if (it == dicMessages().end()) return;
  // A copy: a handler may add or remove handlers.
  const std::vector<DelMessageDelivery> handlers = it->second;
  for (const DelMessageDelivery& handler : handlers) handler(kv);
}

// ---- the log ----

namespace {

struct LogSettings {
  bool ready = false;
  std::vector<std::string> buffer;
  std::string path;
  Log::State state = Log::State::Stop;
  int maxCapacity = 2000;
  int bufferMaxNumber = 1;
};

LogSettings& Settings() {
  // A reset puts back the defaults with `ready` false, so SetUp reads the configuration again.
  // Lines still waiting in the buffer go with the old settings.
  static LogSettings settings;
  static const bool hooked = (engine::Engine::AddResetListener([] { settings = LogSettings{}; }), true);
  (void)hooked;
  return settings;
}

// These spellings are also what SetUp compares with the LogState value, so the configuration must
// use them exactly.
const char* StateName(Log::State state) {
  switch (state) {
    case Log::State::Develop:
      return "Develop";
    case Log::State::Speacial:
      return "Speacial";
    case Log::State::Deploy:
      return "Deploy";
    case Log::State::Stop:
      return "Stop";
  }
  return "Stop";
}

int Number(const std::map<std::string, std::string>& table, const char* key, int fallback) {
  auto it = table.find(key);
  if (it == table.end() || it->second.empty()) return fallback;
  int value = fallback;
  const std::string& text = it->second;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits: "12" gives 12, while "12x", " 5" and an overflowing
  // value give the fallback.
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

void Log::SetUp() {
  LogSettings& s = Settings();
  if (s.ready) return;
  // Set before the read, so a configuration that fails to load is tried once and not again on
  // every log line.
  s.ready = true;
  std::map<std::string, std::string> table;
  try {
    ConfigManagerByJson config("SysConfigInfo");
    if (auto shared = config.AppSetting()) table = *shared;
  } catch (const JsonAnalysisException& e) {
    // Written with engine:: because plain Log means this package's own class here.
    engine::Log::Error("{}", e.what());
  }
  // A missing or unknown LogState leaves the log stopped, and Write then returns without writing.
  s.state = State::Stop;
  if (auto it = table.find("LogState"); it != table.end())
    for (State candidate : {State::Develop, State::Speacial, State::Deploy, State::Stop})
      if (it->second == StateName(candidate)) s.state = candidate;
  s.maxCapacity = Number(table, "LogMaxCapacity", 2000);
  // At least 1, because WriteFile takes a remainder by this number and 0 would divide by zero.
  s.bufferMaxNumber = std::max(1, Number(table, "LogBufferNumber", 1));
  s.path = engine::Device::Facts().persistentDataPath + "//UIFormsLog.txt";
}

void Log::Write(const std::string& writeFileDate, Level level) {
  SetUp();
  LogSettings& s = Settings();
  if (s.state == State::Stop) return;
  // Lines dropped here have not been written, so LogBufferNumber should not be higher than
  // LogMaxCapacity.
  if (static_cast<int>(s.buffer.size()) >= s.maxCapacity) s.buffer.clear();
  if (writeFileDate.empty()) return;
  const std::time_t now = std::time(nullptr);
  // localtime_r: the workers' log lines are stamped too, and std::localtime shares one result.
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::string line = std::string(StateName(s.state)) + "|" + stamp + "|   " + writeFileDate + "\r\n";
  if (level == Level::High) line = "@Important !!! " + line;
  if (level == Level::Special) line = "Warning " + line;
  // Develop keeps every level, Speacial keeps High and Special, and Deploy keeps High alone.
  const bool keep = s.state == State::Develop ||
                    (s.state == State::Speacial && (level == Level::High || level == Level::Special)) ||
                    (s.state == State::Deploy && level == Level::High);
  if (keep) WriteFile(line);
}

void Log::WriteFile(const std::string& line) {
  LogSettings& s = Settings();
  s.buffer.push_back(line);
  // With a buffer number of 3 the first two lines wait, and the third writes all three and empties
  // the buffer.
  if (static_cast<int>(s.buffer.size()) % s.bufferMaxNumber != 0) return;
  std::filesystem::path file(s.path);
  std::error_code ec;
  // The error_code overload does not throw when the directory cannot be made.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Binary mode keeps the "\r\n" endings as they are, and append mode keeps earlier lines.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (const std::string& buffered : s.buffer) out << buffered;
  s.buffer.clear();
}

std::vector<std::string> Log::QueryAllDateFromLogBuffer() {
  // A copy of the lines still waiting; those already written to the file are no longer among them.
  return Settings().buffer;
}

int Log::QueryLogBufferCount() {
  return static_cast<int>(Settings().buffer.size());
}

void Log::ClearLogBufferAllDate() {
  Settings().buffer.clear();
}

std::string Log::LogPath() {
  // This may be the first call into the log, and the path is empty until SetUp has run.
  SetUp();
  return Settings().path;
}

Log::State Log::CurrentState() {
  SetUp();
  return Settings().state;
}

}  // namespace Pellum
