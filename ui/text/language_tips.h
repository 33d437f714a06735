#pragma once
// The built-in tip texts: what the system's own start-up, update, account, quit and message-box code shows
// apart from the scripts (progress messages, error boxes, button labels), each by a fixed key. The table is
// filled once during start-up from the built-in resource "Language/<localization>/language", before any
// bundle or script is available, and never cleared. Main thread only.
//
// The resource is a JSON array of {"name": key, "value": text} objects.

#include <string>
#include <string_view>

class LanguageTips {
 public:
  // Adds every entry of a JSON array of objects with "name" and "value" (a number counts as its decimal
  // text). A text that is not JSON, or whose top level is not an array, adds nothing. An entry that is not
  // such an object, or whose name the table already holds, is logged as an error and skipped: the first text
  // of a name stays.
  static void Initialize(std::string_view jsonContent);

  // The tip text of `key`. A key missing from the table gives "" and one exception entry in the log; it
  // never fails.
  static std::string GetValue(std::string_view key);

  // Fills the table (as Initialize) from the built-in resource "Language/{0}/language" formatted with
  // `localization`, the configuration's localization. A missing resource is logged as an error and adds
  // nothing. Returns whether the resource was found.
  static bool LoadFromResources(std::string_view localization);
};
