/*
 * Keeps small secrets behind one replaceable store, either as one file per key or in a map in
 * memory. The file store turns a key into a file name by escaping it or, when that gets too long,
 * by hashing it, and Get, Set and Remove share that mapping. Only Set makes the folder, so a Get
 * or Remove before it simply finds nothing. File system failures come out as IoError, while a
 * missing file counts as no secret.
 */
#include "engine/platform/secret_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"

namespace engine {
namespace {

constexpr std::size_t kMaxFileName = 200;
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

// A function-local static is built at its first use, so the slot works even when asked for during
// static initialisation.
std::unique_ptr<SecretStore>& CurrentSlot() {
  static std::unique_ptr<SecretStore> current;
  return current;
}

bool IsPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string Sha256Hex(std::string_view key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw CryptoError("SHA-256 of a secret key failed");
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kLowerHex[digest[i] >> 4];
    hex += kLowerHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  // "<path>/secure/" names the same folder as "<path>/secure"; keep the form whose parent is the parent.
  if (!folder_.has_filename() && folder_.has_parent_path()) folder_ = folder_.parent_path();
}

SecretStore& SecretStore::Current() {
  std::unique_ptr<SecretStore>& current = CurrentSlot();
  if (!current) current = std::make_unique<FileSecretStore>(DefaultFolder());
  return *current;
}

// The store held before is destroyed here, so a reference taken earlier from Current() must not be
// used afterwards.
void SecretStore::SetCurrent(std::unique_ptr<SecretStore> store) {
  CurrentSlot() = std::move(store);
}

std::filesystem::path SecretStore::DefaultFolder() {
  return std::filesystem::path(Device::Facts().persistentDataPath + "/secure/");
}

// The key "a.b" becomes "k-a%2Eb". "%" is itself escaped, as "%25", so an escape cannot be
// confused with a key's own text.
std::string FileSecretStore::FileNameFor(std::string_view key) {
  std::string name = "k-";
  for (unsigned char c : key) {
    if (IsPlain(c)) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
    // 198 plain characters make exactly 200 and stay readable; 199 switch to the hash. The other
    // prefix keeps hashed names apart from escaped ones.
    if (name.size() > kMaxFileName) return "h-" + Sha256Hex(key);
  }
  return name;
}

void FileSecretStore::EnsureFolder() const {
  std::error_code ec;
  // The error code is not looked at: without the parent the mkdir below fails too, and its errno
  // goes into the message.
  if (folder_.has_parent_path()) std::filesystem::create_directories(folder_.parent_path(), ec);
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    throw IoError(
        fmt::format("Could not create the secret folder {}: {}", folder_.string(), std::strerror(errno)));
  }
  // mkdir also reports EEXIST for a file or a symbolic link. lstat does not follow links, so both
  // are refused here, before the chmod.
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw IoError(fmt::format("The secret folder {} is not a folder", folder_.string()));
  }
  // A folder made by someone else, or before a umask change, is narrowed to its owner.
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder_.c_str(), 0700) != 0) {
    throw IoError(
        fmt::format("Could not restrict the secret folder {}: {}", folder_.string(), std::strerror(errno)));
  }
}

std::optional<std::string> FileSecretStore::Get(std::string_view key) const {
  const std::filesystem::path path = PathFor(key);
  // With O_NOFOLLOW a symbolic link in the file's place makes the open fail, which ends in the
  // IoError below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw IoError(fmt::format("Could not read the secret file {}: {}", path.string(), std::strerror(errno)));
  }
  std::string secret;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno before the message is built.
      const int error = errno;
      ::close(fd);
      throw IoError(
          fmt::format("Could not read the secret file {}: {}", path.string(), std::strerror(error)));
    }
    if (n == 0) break;
    secret.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return secret;
}

void FileSecretStore::Set(std::string_view key, std::string_view secret) {
  EnsureFolder();
  WriteFileAtomically(PathFor(key).string(), secret,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void FileSecretStore::Remove(std::string_view key) {
  const std::filesystem::path path = PathFor(key);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    throw IoError(
        fmt::format("Could not remove the secret file {}: {}", path.string(), std::strerror(errno)));
  }
}

std::optional<std::string> MemorySecretStore::Get(std::string_view key) const {
  auto it = secrets_.find(key);
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

void MemorySecretStore::Set(std::string_view key, std::string_view secret) {
  secrets_.insert_or_assign(std::string(key), std::string(secret));
}

void MemorySecretStore::Remove(std::string_view key) {
  // Erased through the iterator, since erasing by a std::string_view key needs C++23.
  if (auto it = secrets_.find(key); it != secrets_.end()) secrets_.erase(it);
}

namespace {

// A store a run installed goes with the run; the next one opens the device's own.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&SecretStore::Reset), true);

}  // namespace

}  // namespace engine
