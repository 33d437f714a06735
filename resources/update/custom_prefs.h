#pragma once
// CustomPrefs: the small process-wide key/value store in the data folder's "custom_prefs.json". The update
// keeps one kind of entry there, the digest record: key "{0}_md5" with a file's relative name as listed,
// value the verified MD5 of the file as stored in the data folder. Loaded once, changed in memory, saved
// whole by its users. Main thread only: the table has no lock.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

class CustomPrefs {
 public:
  CustomPrefs() = delete;

  // The data folder's "custom_prefs.json".
  static std::string PREFS_PATH();
  // The digest record key of a relative name: "{0}_md5" filled with it.
  static std::string Md5Key(std::string_view name);

  // Loads the table once per process. A missing file leaves it empty and writes nothing; so does a file
  // that holds a JSON object (a start only reads it). A file that is not a JSON object (invalid or cut-off
  // text, an array, a plain value) loads as an empty table with a warning and is replaced by it at once.
  // A read failure is logged and leaves the store unloaded, so a later call tries again.
  static void Init();
  // Writes the whole table as one JSON object, through a temporary renamed over the file, so a crash or a
  // full disk leaves the previous file whole; but only when the table differs from what the file holds
  // (it changed since it was loaded or last written, or the file is gone): an unchanged table costs no
  // write and no flush. A failure is logged, not passed on; the table stays, and the next save tries
  // again.
  static void Save();
  // Save, passing a failure on to the caller (who reports a full device, say) instead of logging it.
  static void SaveOrThrow();

  // The value as text (a stored number or flag as its JSON text), or `defaultValue` when absent.
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  // Sets the value in memory only; callers save. Setting the value a key holds already changes nothing.
  static void SetString(std::string_view key, std::string_view value);
  // Removes the key if present, in memory only.
  static void DeleteKey(std::string_view key);
  // Empties the table and saves.
  static void DeleteAll();

  // The value as a 32-bit integer or float, or `defaultValue` when absent or not a number.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  // Store the number as text (through SetValue).
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  // The common setter; a failure logs "Prefs set error: {0}, {1}" with key and value, then the error.
  static void SetValue(std::string_view key, std::string_view value);

  // Whether a load has succeeded.
  static bool IsInitialized();
  // Forgets the table and the loaded flag, as a new process would start. For tests.
  static void Unload();

 private:
  static std::map<std::string, nlohmann::json, std::less<>>& Values();
  static inline bool init = false;
  // Whether the file holds the table as it is.
  static inline bool saved_ = false;
};
