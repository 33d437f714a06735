#pragma once
// An INI text in memory: named sections of key/value texts, with a current section through which all
// reads and writes go. Used on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillmore {

class IniFile {
 public:
  // An empty model with debug logging off.
  IniFile() = default;
  // An empty model.
  explicit IniFile(bool debug) : debug(debug) {}
  // An empty model, then Read_From_String(fileString).
  IniFile(std::string_view fileString, bool debug);
  // A bare text would otherwise convert to IniFile(bool); texts always come with the debug flag.
  IniFile(const char*) = delete;

  // The moved-from model is empty with no section selected.
  IniFile(IniFile&& other) noexcept;
  IniFile& operator=(IniFile&& other) noexcept;

  // Loading adds to what is held; nothing is cleared first. Every parse ends with no section selected.
  //
  // Parses `data`: lines split at line feeds and trimmed; blank lines, lines starting with "#", lines
  // without "=" and pairs before the first header are skipped. "[name]" selects the section of the trimmed
  // name (text after a "]" is ignored, a missing "]" takes the rest of the line), creating it at the end
  // when new. "key=value" splits at the first "=", both parts taken as they stand. A key that the section
  // already holds throws engine::DuplicateKeyError; what was read before it stays. With `debug` set, logs
  // "IniFile Read String: " and the text first.
  void Read_From_String(std::string_view data);
  // Parses the built-in text resource `fileName`; engine::FileNotFoundError when there is none.
  void Read_From_Resource(std::string_view fileName);
  // Parses the whole file, its encoding taken from a byte-order mark, UTF-8 without one.
  // engine::FileNotFoundError for a missing file, engine::IoError for one that cannot be read.
  void Read_From_File(std::string_view fileName);
  // Removes every section and selects none.
  void Clear();

  // Selects the section and returns true when it exists; otherwise returns false and keeps the selection.
  bool goTo(std::string_view selctor);
  // Selects the section, creating it empty at the end when missing.
  void SetSelctor(std::string_view selctor);
  // Removes the section (selecting none when it was selected); a missing name does nothing.
  void RemoveSelector(std::string_view name);

  // The value of `name` in the selected section; `defaultValue` when none is selected or the key is missing.
  std::string GetValue_String(std::string_view name, std::string_view defaultValue) const;
  // The value parsed as a decimal 32-bit integer (optional sign, blanks around it allowed), the default
  // standing in for a missing value. engine::FormatError when the text is not such a number.
  std::int32_t GetValue_Int(std::string_view name, std::int32_t defaultValue) const;
  // The value parsed as a decimal number, as GetValue_Int. engine::FormatError when it is not one.
  float GetValue_Float(std::string_view name, float defaultValue) const;
  // True when a section is selected and holds `name`.
  bool IsContainsName(std::string_view name) const;

  // Edits of the selected section: replace the value in place, or append the key. No section: nothing.
  void SetString(std::string_view name, std::string_view value);
  void SetInt(std::string_view name, std::int32_t value);
  // Stores the shortest text of at most 7 significant digits with "." as decimal mark (0.7 as "0.7").
  void SetFloat(std::string_view name, float value);
  // Removes `name` from the selected section, keeping the order of the other keys; a missing key or no
  // selection does nothing.
  void RemoveKey(std::string_view name);

  // Every section in order as "[name]\n" followed by its pairs as "key=value\n"; comments and blank lines
  // of parsed texts are not kept.
  std::string ToString() const;

  // When set, each parse logs its input.
  bool debug = false;
  // Kept for the script surface; nothing sets or reads it.
  std::string fileName;

 private:
  struct Hash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  template <typename V>
  using Index = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  // Key/value pairs in insertion order.
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;
    Index<std::size_t> index;

    const std::string* Find(std::string_view key) const;
    // False, changing nothing, when the key is present.
    bool Add(std::string_view key, std::string_view value);
    void Set(std::string_view key, std::string_view value);
    void Remove(std::string_view key);
  };

  Section* FindSection(std::string_view name) const;
  Section& AddSection(std::string_view name);
  void Parse(std::string_view data);

  // Sections in insertion order; each on the heap so that the selector survives additions and moves.
  std::vector<std::pair<std::string, std::unique_ptr<Section>>> storedData;
  Index<Section*> sectionIndex;
  Section* currentSelctor = nullptr;
};

}  // namespace Quillmore
