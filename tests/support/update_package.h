#pragma once
// Test helpers of the extraction, the update and start-up: a package whose platform folder holds real
// packaged content (loose files, first-run archives, packlist.txt, files.txt), the built-in resources
// their boxes and loading bar need, the tip texts their notices use, and frame stepping.

#include <gtest/gtest.h>
#include <zstd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "foundation/crypto/md5.h"
#include "resources/update/archive_records.h"
#include "support/step_until.h"
#include "support/temp_package.h"

namespace zr5::test {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

inline std::string Md5(std::string_view text) {
  return Quillmore::MD5::ComputeString(text);
}

// The bytes of a first-run archive holding `records` in order.
inline std::string Archive(const std::vector<std::pair<std::string, std::string>>& records) {
  std::vector<Brimwick::ArchiveRecord> list;
  for (const auto& [name, bytes] : records)
    list.push_back({name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  const std::vector<std::uint8_t> content = Brimwick::ArchiveRecords::Encode(list);
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  const std::size_t n = ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), 3);
  if (ZSTD_isError(n)) throw std::runtime_error(ZSTD_getErrorName(n));
  frame.resize(n);
  return frame;
}

// The tip texts of the extraction, the update and start-up (a tip array, as LanguageTips reads it).
inline constexpr const char* kUpdateTips = R"([
      {"name": "OK", "value": "OK"}, {"name": "YES", "value": "Yes"}, {"name": "NO", "value": "No"},
      {"name": "EXTRACT_ERROR", "value": "tip: extract error"}, {"name": "DISK_FULL", "value": "tip: disk full"},
      {"name": "NO_CONFIG_VIA_MOBLIEPLATFORM", "value": "tip: no config"},
      {"name": "EXTRACT_FINISHED", "value": "tip: extracted"}, {"name": "READ_FILES", "value": "tip: reading"},
      {"name": "LOADING_LUA_ING", "value": "tip: loading"}, {"name": "EXTRACT_PACKAGE", "value": "tip: unpacking"},
      {"name": "DOWNLOAD_FILE_ING", "value": "tip: downloading"}, {"name": "UPDATE_FINISHED", "value": "tip: updated"},
      {"name": "UPDATE_MD5_ERROR", "value": "tip: md5 error"}, {"name": "UPDATE_FAILED", "value": "tip: failed "},
      {"name": "UPDATE_CANCELLED", "value": "tip: cancelled"},
      {"name": "NETWORK_NOT_REACHABLE", "value": "tip: no network"},
      {"name": "CLICK_SCREEN_UPDATE", "value": "tip: tap to update"},
      {"name": "LOADING_GAME_ING", "value": "tip: loading game"},
      {"name": "LOADING_GAME_FINISHED", "value": "tip: game loaded"}])";

// The same texts by key, for a notice sink of a test.
inline std::map<std::string, std::string, std::less<>> UpdateTipTable() {
  std::map<std::string, std::string, std::less<>> table;
  for (const auto& entry : nlohmann::json::parse(kUpdateTips)) table[entry["name"]] = entry["value"];
  return table;
}

// A temporary package whose platform folder "assets/Android" the test fills, with the built-in resources
// of boxes and the loading bar of the channel "Tavrin".
class UpdatePackage : public TempPackage {
 public:
  UpdatePackage() {
    WriteResource("Message Box.json",
                  ReadText(std::string(ZR5_SOURCE_DIR) + "/tests/data/ui/Message Box.json"));
    WriteResource("Other/loading/Tavrin/ProgressBar.json",
                  ReadText(std::string(ZR5_SOURCE_DIR) + "/tests/data/ui/loading/ProgressBar.json"));
    WriteResource("Other/loading/Ui_loading.json",
                  ReadText(std::string(ZR5_SOURCE_DIR) + "/tests/data/ui/loading/Ui_loading.json"));
  }

  std::filesystem::path Platform() const { return PackagePath() / "assets" / "Android"; }
  std::filesystem::path Data() const { return PersistentPath() / "zr5"; }

  // Writes a packaged file; returns its MD5.
  std::string Put(const std::string& name, const std::string& bytes) const {
    Folder().Write("package/assets/Android/" + name, bytes);
    return Md5(bytes);
  }
  // Writes packlist.txt from its lines.
  void PackList(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Put("packlist.txt", text);
  }
  // A file of the data folder.
  void PutData(const std::string& name, const std::string& bytes) const {
    Folder().Write("persistent/zr5/" + name, bytes);
  }
  std::string DataText(const std::string& name) const { return ReadText(Data() / name); }
  bool HasData(const std::string& name) const { return Exists(Data() / name); }
};

}  // namespace zr5::test
