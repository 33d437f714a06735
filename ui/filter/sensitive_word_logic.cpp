/*
 * Loads comma-separated word lists into a singleton and tests or rewrites texts against them. A
 * coroutine started at creation fills the lists over several frames, and the add and remove calls
 * can edit them at any time. Sensitive and risk words are searched as UTF-8 substrings, while the
 * highest-level and pinyin lists hold code points because they are compared character by
 * character. The pinyin check first turns the text into initials through a GB2312 conversion and a
 * table of code ranges. The small fixed filter at the end shares none of this state.
 */
#include "ui/filter/sensitive_word_logic.h"

#include <iconv.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/script/lua_manager.h"
#include "engine/asset/asset.h"
#include "engine/asset/builtin_resources.h"
#include "engine/core/text.h"
#include "engine/log/log.h"
#include "engine/ui/code_points.h"
#include "foundation/text/encoding.h"
#include "ui/detail/utf8.h"

namespace {

using Brimwick::detail::DecodeUtf8;

// The pieces of a word file: split at "," and kept as they are (a trailing comma gives an empty word).
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // For the last piece `comma` is npos, and substr cuts the oversized length down to what is
    // left. "a,,b" gives "a", "" and "b"; the checks skip the empty one.
    words.push_back(SensitiveWordLogic::Normalize(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return words;
}

// The text of a word file, or none when it is missing, not text or empty.
std::optional<std::string> ReadWordFile(std::string_view name) {
  std::shared_ptr<engine::TextAsset> asset = engine::BuiltinResources::LoadTextAsset(name);
  if (!asset || asset->Text().empty()) return std::nullopt;
  return std::string(asset->Text());
}

// A byte search is enough: in well-formed UTF-8 a whole word can match only at character
// boundaries. A missing list counts as no match.
bool ContainsAnyWord(std::string_view text, const std::optional<std::vector<std::string>>& words) {
  if (!words) return false;
  return std::any_of(words->begin(), words->end(), [&](const std::string& w) {
    // An empty word would be found at position 0 of any text.
    return !w.empty() && text.find(w) != std::string_view::npos;
  });
}

// Whether every character of one non-empty entry occurs in `text`.
bool ContainsAllCharacters(const std::u32string& text, const std::vector<std::u32string>& entries) {
  for (const std::u32string& entry : entries) {
    // all_of is true for an empty entry, which would make every text match.
    if (entry.empty()) continue;
    // Repeats do not count: the entry "aab" matches "b1a", since each of its characters is found
    // somewhere.
    if (std::all_of(entry.begin(), entry.end(),
                    [&](char32_t c) { return text.find(c) != std::u32string::npos; }))
      return true;
  }
  return false;
}

// Each word is normalised before the comparison, so it is compared in the form the list holds. New
// words go to the end, which matters because filter applies the list in order.
void AddUnique(std::vector<std::string>& list, const std::vector<std::string>& words) {
  for (const std::string& raw : words) {
    std::string word = SensitiveWordLogic::Normalize(raw);
    if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(std::move(word));
  }
}

// The same for the lists kept as code points, the form ContainsAllCharacters walks through.
void AddUnique(std::vector<std::u32string>& list, const std::vector<std::string>& words) {
  for (const std::string& raw : words) {
    std::u32string word = DecodeUtf8(SensitiveWordLogic::Normalize(raw));
    if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(std::move(word));
  }
}

// `key` brings an entry back to the UTF-8 form of the items, so one routine serves both the string
// and the code-point lists. The set is built first, so one pass over the list is enough.
template <typename Entry, typename Key>
void RemoveAll(std::vector<Entry>& list, const std::vector<std::string>& words, Key key) {
  std::unordered_set<std::string> remove;
  for (const std::string& raw : words) remove.insert(SensitiveWordLogic::Normalize(raw));
  std::erase_if(list, [&](const Entry& e) { return remove.count(key(e)) > 0; });
}

// The file's words, then the words a script added before the file was read (they would be lost).
std::vector<std::string> KeepAdded(std::vector<std::string> fromFile,
                                   const std::optional<std::vector<std::string>>& added) {
  // File words stay in front and script words follow without repeats. The caller stores the result
  // in its optional, so after loading there is a list even when the file gave no words.
  if (added) AddUnique(fromFile, *added);
  return fromFile;
}

// Pinyin initials by GB2312 code, first byte x 256 + second byte, inclusive ranges.
struct InitialRange {
  int from, to;
  char initial;
};
// The ranges do not overlap, so at most one fits a code. The bytes 0xB0 0xA1 give 176 * 256 + 161
// = 45217, the first code of the A range.
constexpr std::array<InitialRange, 23> kInitials{{
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'}, {46826, 47009, 'E'},
    {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'}, {48119, 49061, 'J'}, {49062, 49323, 'K'},
    {49324, 49895, 'L'}, {49896, 50370, 'M'}, {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'},
    {50906, 51386, 'Q'}, {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53640, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
}};

// The C library's converter from UTF-8 to GB2312, opened once per thread.
class Gb2312 {
 public:
  // After a failed opening the object can still be used: Encode gives none for every character, so
  // GetSpellCode leaves them all as they are, ASCII letters included.
  Gb2312() : cd_(iconv_open("GB2312", "UTF-8")) {
    // (iconv_t)-1 is iconv_open's failure value.
    if (cd_ == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
      engine::Log::Error("SensitiveWordLogic: GB2312 conversion is not available: {}", std::strerror(errno));
  }
  ~Gb2312() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  Gb2312(const Gb2312&) = delete;
  Gb2312& operator=(const Gb2312&) = delete;

  // The GB2312 bytes of one character; none when it cannot be encoded.
  std::optional<std::string> Encode(char32_t c) {
    if (!ok()) return std::nullopt;
    std::string in;
    engine::AppendUtf8(in, c);
    // A GB2312 character takes at most two bytes, so one character cannot fill this.
    char out[8];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    // Puts the descriptor back into its initial state, so an earlier character that failed cannot
    // affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
      return std::nullopt;
    // iconv lowers outLeft by what it wrote: a two-byte character leaves 6, and 8 - 6 = 2 bytes
    // are returned.
    return std::string(out, sizeof out - outLeft);
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }  // NOLINT(performance-no-int-to-ptr)
  iconv_t cd_;
};

std::string CharSpellCode(char32_t c) {
  // A descriptor carries conversion state, so threads must not convert through the same one at
  // once.
  thread_local Gb2312 gb;
  // A character GB2312 cannot encode gives no bytes and stays as it is; beyond U+FFFF a character is two
  // UTF-16 halves, neither of which encodes, so both stay and it comes out whole.
  const std::string bytes = c > 0xFFFF ? std::string() : gb.Encode(c).value_or(std::string());
  if (bytes.empty()) {
    std::string same;
    engine::AppendUtf8(same, c);
    return same;
  }
  if (bytes.size() == 1) {
    const char b = bytes[0];
    return std::string(1, b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
  }
  // The casts matter where char is signed, as a lead byte would otherwise count as negative.
  // U+4E2D encodes as 0xD6 0xD0, so the code is 214 * 256 + 208 = 54992, which falls in the Z
  // range.
  const int code = static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
  for (const InitialRange& r : kInitials)
    if (code >= r.from && code <= r.to) return std::string(1, r.initial);
  return "?";
}

}  // namespace

// `seen` decides whether a word is new and `order` keeps the sequence; the two must change
// together.
bool SensitiveWordLogic::WordSet::Add(const std::string& word) {
  if (!seen.insert(word).second) return false;
  order.push_back(word);
  return true;
}

void SensitiveWordLogic::WordSet::Clear() {
  order.clear();
  seen.clear();
}

std::string SensitiveWordLogic::Normalize(std::string_view text) {
  return Quillmore::Encoding::GetString(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Returns before any file has been read. Until the lists arrive the checks know only words added
// by scripts, so callers must expect false from them at first.
void SensitiveWordLogic::Init() {
  StartRoutine(LoadWords());
}

engine::Routine SensitiveWordLogic::LoadWords() {
  // A load that completes on a later frame, as the engine's asynchronous loads do.
  co_await engine::NextFrame{};
  if (std::optional<std::string> text = ReadWordFile(kSensitiveResource))
    for (const std::string& word : SplitWords(*text)) SensitiveWordDic.Add(word);
  SensitiveWord = KeepAdded(std::move(SensitiveWordDic.order), SensitiveWord);
  // Only `order` was moved out, and `seen` still holds the words. Without this, a word that also
  // stands in the special list would be dropped there as a repeat.
  SensitiveWordDic.Clear();

  // The sensitive list is assigned before the risk load starts, so the script call at the end of
  // that load finds both lists.
  co_await StartRoutine(LoadRiskWords());

  co_await engine::NextFrame{};
  // These words are appended straight to the list, which exists from creation and may already hold
  // script entries. The set catches repeats within the file only.
  if (std::optional<std::string> text = ReadWordFile(kSpecialResource))
    for (const std::string& word : SplitWords(*text))
      if (SensitiveWordDic.Add(word)) HighestSensitiveWord.push_back(DecodeUtf8(word));
  SensitiveWordDic.Clear();

  co_await engine::NextFrame{};
  if (std::optional<std::string> text = ReadWordFile(kPinyinResource))
    for (const std::string& word : SplitWords(*text))
      if (SensitiveWordDic.Add(word)) HighestPYSensitiveWord.push_back(DecodeUtf8(word));

  Brimwick::Util::CallMethod("COMMONCTRL", "DealWithSensitiveWord");
}

engine::Routine SensitiveWordLogic::LoadRiskWords() {
  co_await engine::NextFrame{};
  if (std::optional<std::string> text = ReadWordFile(kRiskResource))
    for (const std::string& word : SplitWords(*text)) RiskLibDic.Add(word);
  RiskWord = KeepAdded(std::move(RiskLibDic.order), RiskWord);
  RiskLibDic.Clear();
  engine::Log::Info("=-------LoadRiskWord------------");
  // Comes after the assignment, so a script that calls isRiskLib from here is answered from the
  // new list.
  Brimwick::Util::CallMethod("COMMONCTRL", "DealSensitiveWord");
}

// Replaces one word at a time over the whole text. With the word "ab" and the replacement "*",
// "abcab" matches at 0 and 3, `from` goes to 2 and then 5, and the result is "*c*". The search
// runs over `text` and never over `out`, so a replacement that contains the word itself does not
// loop.
std::string SensitiveWordLogic::filter(std::string_view src, std::optional<std::string_view> replace) const {
  if (!SensitiveWord) return std::string(src);
  std::string text = Normalize(src);
  const std::string_view with = replace.value_or("");
  for (const std::string& word : *SensitiveWord) {
    if (word.empty()) continue;
    // Left to right without overlap; later words see the text as earlier ones left it.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
      out.append(text, from, at - from);
      out.append(with);
      from = at + word.size();
    }
    // A match moves `from` by at least one byte, as the word is not empty, so 0 means no match and
    // the text can stay.
    if (from == 0) continue;
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

bool SensitiveWordLogic::isSensitive(std::string_view src) const {
  return ContainsAnyWord(Normalize(src), SensitiveWord);
}

bool SensitiveWordLogic::isRiskLib(std::string_view src) const {
  return ContainsAnyWord(Normalize(src), RiskWord);
}

// Decoded first so that whole characters are compared; single bytes are shared by many unrelated
// characters.
bool SensitiveWordLogic::isHighestSensitive(std::string_view src) const {
  return ContainsAllCharacters(DecodeUtf8(Normalize(src)), HighestSensitiveWord);
}

// GetSpellCode upper-cases ASCII letters and gives capital initials, but list entries keep their
// case, so a pinyin entry needs capital letters to match.
bool SensitiveWordLogic::isPinYinSensitive(std::string_view src) const {
  return ContainsAllCharacters(DecodeUtf8(GetSpellCode(src)), HighestPYSensitiveWord);
}

bool SensitiveWordLogic::isChineseCharacters(std::string_view src) {
  // Compiled on the first call and kept, as building the pattern costs far more than a short
  // match.
  static const RE2 any("[\\x{4e00}-\\x{9fa5}]+");
  const std::string text = Normalize(src);
  return RE2::PartialMatch(text, any);
}

bool SensitiveWordLogic::isAllChineseCharacters(std::string_view src) {
  // The end anchor also matches before one final line break.
  static const RE2 all("\\A[\\x{4e00}-\\x{9fa5}]+\\n?\\z");
  const std::string text = Normalize(src);
  return RE2::FullMatch(text, all);
}

std::string SensitiveWordLogic::GetSpellCode(std::string_view CnStr) {
  std::string out;
  // NextCodePoint moves `i` past the character it reads, so the loop has no step of its own. "a",
  // U+4E2D and "1" together give "AZ1".
  for (std::size_t i = 0; i < CnStr.size();)
    out += CharSpellCode(engine::NextCodePoint(CnStr.data(), CnStr.size(), i));
  return out;
}

void SensitiveWordLogic::AddSensitiveWord(const std::vector<std::string>& srcWords) {
  // Before the load there is no list, so one is made here; the checks use it at once, and
  // KeepAdded later puts its words behind the file's.
  if (!SensitiveWord) SensitiveWord.emplace();
  AddUnique(*SensitiveWord, srcWords);
}

void SensitiveWordLogic::RemoveSensitiveWord(const std::vector<std::string>& srcWords) {
  if (SensitiveWord) RemoveAll(*SensitiveWord, srcWords, [](const std::string& e) { return e; });
}

void SensitiveWordLogic::AddRiskLib(const std::vector<std::string>& srcWords) {
  if (!RiskWord) RiskWord.emplace();
  AddUnique(*RiskWord, srcWords);
}

void SensitiveWordLogic::RemoveRiskLib(const std::vector<std::string>& srcWords) {
  if (RiskWord) RemoveAll(*RiskWord, srcWords, [](const std::string& e) { return e; });
}

void SensitiveWordLogic::AddHighestSensitiveWord(const std::vector<std::string>& srcWords) {
  AddUnique(HighestSensitiveWord, srcWords);
}

// Entries are encoded back to UTF-8 for the comparison, since the items arrive as UTF-8 strings.
void SensitiveWordLogic::RemoveHighestSensitiveWord(const std::vector<std::string>& srcWords) {
  RemoveAll(HighestSensitiveWord, srcWords,
            [](const std::u32string& e) { return Brimwick::detail::EncodeUtf8(e); });
}

void SensitiveWordLogic::AddPinYinSensitiveWord(const std::vector<std::string>& srcWords) {
  AddUnique(HighestPYSensitiveWord, srcWords);
}

void SensitiveWordLogic::RemovePinYinSensitiveWord(const std::vector<std::string>& srcWords) {
  RemoveAll(HighestPYSensitiveWord, srcWords,
            [](const std::u32string& e) { return Brimwick::detail::EncodeUtf8(e); });
}

namespace Quillmore {

const std::vector<std::string>& SensitiveWord::_words() {
  // A place name and a nickname, as the makers left them.
  static const std::vector<std::string> words{"\xe6\x9f\x90\xe5\x9c\xb0", "\xe6\x9f\x90\xe4\xba\xba"};
  return words;
}

// Works on the bytes as given, without normalising. The built-in words must not be empty: `from`
// would then stop advancing and the inner loop would not end.
std::string SensitiveWord::filter(std::string_view src, std::string_view replace) {
  std::string text(src);
  for (const std::string& word : _words()) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
      out.append(text, from, at - from);
      out.append(replace);
      from = at + word.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

bool SensitiveWord::isSensitive(std::string_view src) {
  return std::any_of(_words().begin(), _words().end(),
                     [&](const std::string& w) { return src.find(w) != std::string_view::npos; });
}

}  // namespace Quillmore
