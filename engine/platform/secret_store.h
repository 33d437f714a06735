#pragma once
// The protected store for small secrets on the device (the saved account password, keyed by account
// name). It lives outside the data folder, which the first-run extraction empties, and nothing in it is
// reachable through the configuration file. One process-wide current store, replaceable for tests. Used on
// the main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The secret stored under `key`, or none. engine::IoError when it exists but cannot be read.
  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // Stores `secret` under `key`, replacing an earlier one. engine::IoError when it cannot be stored; the
  // earlier secret then stays. Error messages never contain the secret.
  virtual void Set(std::string_view key, std::string_view secret) = 0;
  // Removes the secret under `key`; nothing when there is none. engine::IoError when it cannot be removed.
  virtual void Remove(std::string_view key) = 0;

  // The current store: the one given to SetCurrent, else a FileSecretStore in DefaultFolder(), made on
  // first use (so from the device facts of that moment).
  static SecretStore& Current();
  // Makes `store` the current one; none returns to the default.
  static void SetCurrent(std::unique_ptr<SecretStore> store);
  // Drops the current store (tests).
  static void Reset() { SetCurrent(nullptr); }
  // The default folder: the persistent data path + "/secure/", beside the data folder, not inside it.
  static std::filesystem::path DefaultFolder();
};

// One file per key in a folder of its own: folder mode 0700, files 0600, each written whole through
// "<file>.new" and a rename. The file holds the secret's bytes as they are; the owner-only modes are what
// protects them.
class FileSecretStore final : public SecretStore {
 public:
  // The folder is created (with its parents) at the first Set.
  explicit FileSecretStore(std::filesystem::path folder);

  std::optional<std::string> Get(std::string_view key) const override;
  void Set(std::string_view key, std::string_view secret) override;
  void Remove(std::string_view key) override;

  const std::filesystem::path& Folder() const { return folder_; }
  // The file name that holds `key`: "k-" followed by the key with every byte other than an ASCII letter,
  // digit, "_" or "-" written as "%" and two upper-case hex digits (so no name has a "." or a "/", and
  // distinct keys have distinct names); a name that would be longer than 200 characters is "h-" followed
  // by the hex SHA-256 of the key instead.
  static std::string FileNameFor(std::string_view key);

 private:
  std::filesystem::path PathFor(std::string_view key) const { return folder_ / FileNameFor(key); }
  void EnsureFolder() const;

  std::filesystem::path folder_;
};

// Secrets held in memory only, for tests and for runs that must leave nothing on the device.
class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::string> Get(std::string_view key) const override;
  void Set(std::string_view key, std::string_view secret) override;
  void Remove(std::string_view key) override;

  std::size_t Count() const { return secrets_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace engine
