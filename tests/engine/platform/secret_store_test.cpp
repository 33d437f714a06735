/*
 * Checks two secret stores against one contract, then what the file-backed one does on disk:
 * owner-only modes, file names derived from keys, and an old secret that survives a failed write.
 * The last test follows the current store, which starts as a file store in the default folder, can
 * be swapped for another, and starts over after a reset. The current store is shared by the whole
 * process, so that test ends with a reset. The other tests build their own stores in temporary
 * folders.
 */
#include "engine/platform/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "engine/log/error.h"
#include "engine/platform/atomic_file.h"
#include "support/temp_package.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
  // lstat reports on the path itself, so a symbolic link would show its own mode and not its
  // target's. The mask keeps the nine permission bits and drops the file type.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// Both stores keep the same contract.
void CheckContract(SecretStore& store) {
  EXPECT_EQ(store.Get("alice"), std::nullopt);
  store.Remove("alice");  // nothing to remove: no error

  store.Set("alice", "pw-1");
  store.Set("bob", "");
  // The empty string is a key like any other, and an empty secret differs from an absent one: Get
  // gives "" for bob but nullopt for a key never set.
  store.Set("", "no name");
  EXPECT_EQ(store.Get("alice"), "pw-1");
  EXPECT_EQ(store.Get("bob"), "");
  EXPECT_EQ(store.Get(""), "no name");
  EXPECT_EQ(store.Get("Alice"), std::nullopt);

  // The explicit length of 7 keeps the zero byte inside the secret; without it the string would
  // end after "pw".
  store.Set("alice", std::string("pw\0two\n", 7));
  EXPECT_EQ(store.Get("alice"), std::string("pw\0two\n", 7));

  store.Remove("alice");
  EXPECT_EQ(store.Get("alice"), std::nullopt);
  EXPECT_EQ(store.Get("bob"), "");
}

TEST(SecretStoreTest, FileAndMemoryStoresGetSetAndRemove) {
  MemorySecretStore memory;
  CheckContract(memory);

  zr5::test::TempFolder folder;
  FileSecretStore files(folder.Path() / "secure");
  CheckContract(files);
  // Another store on the same folder sees what was stored: the secrets are on the device.
  EXPECT_EQ(FileSecretStore(folder.Path() / "secure").Get("bob"), "");
}

TEST(SecretStoreTest, FolderAndFilesAreOwnerOnly) {
  zr5::test::TempFolder folder;
  // The umask belongs to the whole process, so it is put back once both stores have written and
  // before the last checks.
  const mode_t oldMask = ::umask(0);  // even a permissive umask gives nothing away
  FileSecretStore fresh(folder.Path() / "a" / "secure");
  fresh.Set("alice", "pw");
  EXPECT_EQ(ModeOf(folder.Path() / "a" / "secure"), 0700u);
  EXPECT_EQ(ModeOf(folder.Path() / "a" / "secure" / FileSecretStore::FileNameFor("alice")), 0600u);

  // A folder that exists with a wider mode is narrowed.
  fs::create_directories(folder.Path() / "b" / "secure");
  fs::permissions(folder.Path() / "b" / "secure", fs::perms::all);
  FileSecretStore existing(folder.Path() / "b" / "secure/");
  existing.Set("alice", "pw");
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(folder.Path() / "b" / "secure"), 0700u);
  EXPECT_EQ(ModeOf(folder.Path() / "b" / "secure" / FileSecretStore::FileNameFor("alice")), 0600u);
}

TEST(SecretStoreTest, KeysBecomeDistinctNamesInsideTheFolder) {
  struct Case {
    std::string key;
    std::string name;
  };
  // Letters, digits, underscore and hyphen stay, and other bytes become a percent sign with two
  // hex digits. The percent sign is escaped too, which keeps "a.b" (k-a%2Eb) apart from the key
  // "a%2Eb" (k-a%252Eb).
  const Case cases[] = {
      {"alice", "k-alice"},           {"", "k-"},
      {"Player_1-x", "k-Player_1-x"}, {"a.b", "k-a%2Eb"},
      {"a%2Eb", "k-a%252Eb"},         {"../../etc/passwd", "k-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
      {"x.new", "k-x%2Enew"},         {"\xC3\xBC \\", "k-%C3%BC%20%5C"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSecretStore::FileNameFor(c.key), c.name) << c.key;

  // Escaped, 150 slashes would take 2 + 450 = 452 characters, over the 200 that a name may have,
  // so the name becomes "h-" and a 64-character digest.
  const std::string longKey(150, '/');
  const std::string hashed = FileSecretStore::FileNameFor(longKey);
  EXPECT_EQ(hashed.size(), 2u + 64u);
  EXPECT_EQ(hashed.rfind("h-", 0), 0u);
  EXPECT_NE(hashed, FileSecretStore::FileNameFor(longKey + "/"));
  // The limit counts the prefix: 198 letters make exactly 200 characters and stay readable, while
  // 199 would make 201 and are hashed.
  EXPECT_EQ(FileSecretStore::FileNameFor(std::string(198, 'a')).size(), 200u);
  EXPECT_EQ(FileSecretStore::FileNameFor(std::string(199, 'a')).rfind("h-", 0), 0u);

  // Whatever the key, the secret lands in the store's own folder.
  zr5::test::TempFolder folder;
  FileSecretStore store(folder.Path() / "secure");
  for (const std::string& key : {std::string("../escaped"), std::string("/abs"), longKey}) {
    store.Set(key, "s");
    EXPECT_EQ(store.Get(key), "s") << key;
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "escaped"));
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    if (entry.is_regular_file()) {
      ++files;
      EXPECT_EQ(entry.path().parent_path(), folder.Path() / "secure") << entry.path();
    }
  }
  // Three keys leave three files, so no temporary file from the writes stays behind either.
  EXPECT_EQ(files, 3u);
}

TEST(SecretStoreTest, AFailedSetKeepsTheEarlierSecretAndNeverNamesTheNewOne) {
  zr5::test::TempFolder folder;
  FileSecretStore store(folder.Path() / "secure");
  store.Set("alice", "old-secret");
  // Makes the next Set fail as a full disk would.
  InjectWriteFailure(ENOSPC);
  try {
    store.Set("alice", "new-secret");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()).find("new-secret"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store.Get("alice"), "old-secret");
}

TEST(SecretStoreTest, TheCurrentStoreDefaultsToASecureFolderBesideTheDataFolder) {
  zr5::test::TempPackage package;
  const fs::path persistent = package.PersistentPath();
  EXPECT_EQ(SecretStore::DefaultFolder(), persistent / "secure/");

  SecretStore& current = SecretStore::Current();
  // The cast shows that the store made by default is the file-backed one.
  auto* files = dynamic_cast<FileSecretStore*>(&current);
  ASSERT_NE(files, nullptr);
  current.Set("alice", "pw");
  EXPECT_TRUE(fs::exists(persistent / "secure" / "k-alice"));
  EXPECT_FALSE(fs::exists(persistent / "zr5"));
  EXPECT_EQ(&SecretStore::Current(), &current);

  // From here the store is looked up again through Current(), because the earlier reference
  // belongs to the store just replaced.
  SecretStore::SetCurrent(std::make_unique<MemorySecretStore>());
  EXPECT_EQ(SecretStore::Current().Get("alice"), std::nullopt);
  SecretStore::Current().Set("bob", "x");
  EXPECT_FALSE(fs::exists(persistent / "secure" / "k-bob"));

  SecretStore::Reset();
  // The new file store finds the secret that the first one wrote, so a reset drops the store
  // object and not what is on disk.
  EXPECT_EQ(SecretStore::Current().Get("alice"), "pw");
  SecretStore::Reset();
}

}  // namespace
}  // namespace engine
