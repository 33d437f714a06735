#pragma once
// SensitiveWordLogic: the word filter the scripts ask about the texts players type. A component singleton
// that, once created, reads four comma-separated word lists from the package's built-in text resources over
// a few frames ("sensitivewordtable", "risklibtable", "specialsensitivewordtable",
// "pinyinsensitivewordtable"), tells the scripts when they are ready (COMMONCTRL.DealSensitiveWord once the
// sensitive and risk lists are in, COMMONCTRL.DealWithSensitiveWord once all four are), and then answers:
// does a text hold a sensitive or a risk word, all the characters of a highest-level word, or all the
// letters of a pinyin word among its characters' initials; and it replaces sensitive words. Scripts may
// add and remove words at run time. Main thread only.
//
// Quillmore::SensitiveWord is a second, fixed filter of two built-in words that nothing calls.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/routine/routine.h"
#include "foundation/services/singleton.h"

class SensitiveWordLogic : public Quillmore::Singleton<SensitiveWordLogic> {
  ZR5_TYPE(SensitiveWordLogic, Quillmore::Singleton<SensitiveWordLogic>, "SensitiveWordLogic")

 public:
  // The words of one file in order of first appearance, without repeats.
  struct WordSet {
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    // False when already present.
    bool Add(const std::string& word);
    void Clear();
  };

  // The resources read, in this order.
  static constexpr std::string_view kSensitiveResource = "sensitivewordtable";
  static constexpr std::string_view kRiskResource = "risklibtable";
  static constexpr std::string_view kSpecialResource = "specialsensitivewordtable";
  static constexpr std::string_view kPinyinResource = "pinyinsensitivewordtable";

  static SensitiveWordLogic* GetInstance() { return Instance(); }

  // `src` with every sensitive word (non-empty, in list order) replaced by `replace` (a missing one
  // removes the word); `src` unchanged before the list is loaded.
  std::string filter(std::string_view src, std::optional<std::string_view> replace) const;
  bool isSensitive(std::string_view src) const;
  bool isRiskLib(std::string_view src) const;
  // True when every character of a highest-level word occurs somewhere in `src`, in any order.
  bool isHighestSensitive(std::string_view src) const;
  // The same for the pinyin words over the initials of `src` (GetSpellCode).
  bool isPinYinSensitive(std::string_view src) const;
  // At least one character of U+4E00 to U+9FA5.
  static bool isChineseCharacters(std::string_view src);
  // Not empty and only such characters, with at most one final line break.
  static bool isAllChineseCharacters(std::string_view src);
  // The pinyin initial of each character by its GB2312 code ("A" to "Z" without I, U and V; "?" for a code
  // of no initial), an ASCII character upper-cased, and a character GB2312 cannot encode as it is (no
  // bytes); a character beyond U+FFFF is two UTF-16 halves that neither encodes, so it stays whole.
  static std::string GetSpellCode(std::string_view CnStr);

  // The list edits; each item is converted to text and normalised. Add appends what is not listed yet;
  // Remove takes out every entry equal to one of the items.
  void AddSensitiveWord(const std::vector<std::string>& srcWords);
  void RemoveSensitiveWord(const std::vector<std::string>& srcWords);
  void AddRiskLib(const std::vector<std::string>& srcWords);
  void RemoveRiskLib(const std::vector<std::string>& srcWords);
  void AddHighestSensitiveWord(const std::vector<std::string>& srcWords);
  void RemoveHighestSensitiveWord(const std::vector<std::string>& srcWords);
  void AddPinYinSensitiveWord(const std::vector<std::string>& srcWords);
  void RemovePinYinSensitiveWord(const std::vector<std::string>& srcWords);

  // The lists: none until their file has been read (the first two), empty at creation (the others).
  WordSet SensitiveWordDic;
  WordSet RiskLibDic;
  std::optional<std::vector<std::string>> SensitiveWord;
  std::optional<std::vector<std::string>> RiskWord;
  std::vector<std::u32string> HighestSensitiveWord;
  std::vector<std::u32string> HighestPYSensitiveWord;

  // A text as the lists hold it: well-formed UTF-8, each malformed part one U+FFFD.
  static std::string Normalize(std::string_view text);

 protected:
  void Init() override;

 private:
  engine::Routine LoadWords();
  engine::Routine LoadRiskWords();
};

namespace Quillmore {

class SensitiveWord {
 public:
  SensitiveWord() = delete;
  static const std::vector<std::string>& _words();
  static std::string filter(std::string_view src, std::string_view replace);
  static bool isSensitive(std::string_view src);
};

}  // namespace Quillmore
