#pragma once
// Test helpers: a temporary folder, and a temporary application package plus data folder that the device
// facts point at while the helper lives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/platform/device.h"

namespace zr5::test {

// A fresh folder under the system's temporary folder, removed with its content on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zr5-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes `content` to the file `relative` below the folder, creating its folders; returns its path.
  std::filesystem::path Write(std::string_view relative, std::string_view content) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
  }

 private:
  std::filesystem::path path_;
};

// A package folder ("package", the application data path) and a persistent folder ("persistent") in a
// temporary folder; the device facts point at them until destruction, then return to their defaults.
class TempPackage {
 public:
  TempPackage() {
    std::filesystem::create_directories(PackagePath());
    std::filesystem::create_directories(PersistentPath());
    UseFolders();
  }
  // Makes the device facts name this package's folders again (after an engine reset, say).
  void UseFolders() const {
    engine::DeviceFacts facts;
    facts.dataPath = PackagePath().string();
    facts.persistentDataPath = PersistentPath().string();
    engine::Device::Set(facts);
  }
  ~TempPackage() { engine::Device::Reset(); }

  std::filesystem::path PackagePath() const { return folder_.Path() / "package"; }
  std::filesystem::path PersistentPath() const { return folder_.Path() / "persistent"; }
  const TempFolder& Folder() const { return folder_; }

  // Writes a built-in resource file: `file` is its name with extension, below "resources/".
  std::filesystem::path WriteResource(std::string_view file, std::string_view content) const {
    return folder_.Write("package/resources/" + std::string(file), content);
  }

 private:
  TempFolder folder_;
};

}  // namespace zr5::test
