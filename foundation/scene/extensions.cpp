/*
 * Reads booleans, numbers and colours from text, renders integers, vectors and objects as text,
 * and adds small helpers over transforms, coroutines, chance and streams. Reading is layered: a
 * Parse overload calls the TryParse for its type and returns the caller's default when that fails,
 * the integer forms share ParseInteger on top of ParseMagnitude, and colours branch into a
 * hexadecimal and a named reader. A failed TryParse still writes its result: false, zero or white.
 * The one piece of lasting state here is the generator behind random(), created on first use.
 */
#include "foundation/scene/extensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "foundation/scene/engine_math.h"
#include "foundation/text/text_read.h"

using engine::Color;

namespace {

// Plain range arithmetic rather than the C locale functions, so the result does not depend on the
// locale and bytes outside A to Z, such as those of UTF-8 sequences, pass unchanged.
constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ToLowerAscii(x) == ToLowerAscii(y);
         });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A sign (kept in `negative`) and decimal digits, with white space around; the magnitude in `magnitude`.
bool ParseMagnitude(std::string_view text, bool& negative, std::uint64_t& magnitude) {
  // Trimming happens once, before the sign is taken, so " -5 " is accepted but "- 5" is not.
  std::string_view s = foundation::TrimAsciiWhite(text);
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Refuses empty text, a lone sign and a second sign such as "+-5" before any number is read.
  if (s.empty() || !IsDigit(s.front())) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  // Both tests are needed: the error reports a magnitude beyond 64 bits, the end position catches
  // trailing characters as in "12a".
  return error == std::errc() && end == s.data() + s.size();
}

// Range check on top of ParseMagnitude, which has already limited the magnitude to 64 bits. The
// result stays 0 on every failing path.
template <typename T>
bool ParseInteger(std::string_view text, T& result) {
  result = 0;
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (!ParseMagnitude(text, negative, magnitude)) return false;
  if constexpr (std::is_signed_v<T>) {
    // A negative number may be one larger in magnitude than a positive one: for 32 bits the limit
    // is 2147483647, or 2147483648 after a minus sign.
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
    if (magnitude > limit) return false;
    // The subtraction is done unsigned, where it wraps, and then narrowed. That way -2147483648
    // comes out right, while negating it as a signed 32-bit value would overflow.
    result = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
  } else {
    // "-0" is zero; any other negative number does not fit.
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<T>::max()) return false;
    result = static_cast<T>(magnitude);
  }
  return true;
}

// Lists the bytes from the lowest to the highest, though inside a byte the highest bit comes
// first: the 16-bit value 258 (0x0102) gives "00000010 00000001".
template <typename T>
std::string IntegerBits(T value) {
  using U = std::make_unsigned_t<T>;
  // Made unsigned so that the right shifts below work on the plain bit pattern of a negative
  // value.
  const auto bits = static_cast<U>(value);
  std::string text;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    if (i > 0) text += ' ';
    text += Extensions::ToBitString(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return text;
}

// A value's text in a dump: vectors, rotations and colours in their own forms, numbers in their shortest
// exact forms (a float field arrives widened to double and prints as the float it was).
std::string ValueText(const engine::Value& value) {
  using foundation::TextForm;
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // An empty value adds no text, so Dump shows such a field as its name and a bare "=".
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, double>) {
          const auto f = static_cast<float>(v);
          // The round trip through float tells the two apart: a double that survives it unchanged
          // prints as a float, so a true double such as 0.5 does too. NaN never equals itself and
          // takes the double form.
          return static_cast<double>(f) == v ? foundation::FloatText(f) : foundation::DoubleText(v);
        } else if constexpr (std::is_same_v<V, std::shared_ptr<const engine::Value::List>>) {
          // Elements go through ValueText again, so lists nest. A null list pointer prints as
          // "[]", the same as an empty list.
          std::string text = "[";
          if (v) {
            for (std::size_t i = 0; i < v->size(); ++i) text += (i ? ", " : "") + ValueText((*v)[i]);
          }
          return text + "]";
        } else {
          return TextForm(v);
        }
      },
      value.Raw());
}

// The action is taken by value so that the coroutine frame owns it; a reference could dangle once
// the caller's temporary is gone. An empty function is skipped, since calling it would throw.
engine::Routine OneStep(std::function<void()> action) {
  if (action) action();
  co_return;
}

}  // namespace

// Seeded from the clock once, on the first call; later calls continue the same sequence. The
// caller gets a reference, so every draw through it advances the state for all users.
engine::Random& Extensions::random() {
  static engine::Random shared(static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count()));
  return shared;
}

engine::Routine Extensions::ActionToEnumerator::ToRoutine() const {
  return OneStep(action);
}

// Symmetric: true when either text is a prefix of the other, so "ab" and "abc" match in both
// orders, and an empty text matches anything. The comparison is byte by byte.
bool Extensions::CustomStartsWith(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return (i == b.size() && a.size() >= b.size()) || (i == a.size() && b.size() >= a.size());
}

// The mirror of CustomStartsWith, comparing from the last character back: true when either text is
// a suffix of the other.
bool Extensions::CustomEndsWith(std::string_view a, std::string_view b) {
  // Signed indices, because they run down to -1, which marks a text that was matched completely.
  auto ap = static_cast<std::ptrdiff_t>(a.size()) - 1;
  auto bp = static_cast<std::ptrdiff_t>(b.size()) - 1;
  while (ap >= 0 && bp >= 0 && a[static_cast<std::size_t>(ap)] == b[static_cast<std::size_t>(bp)]) {
    --ap;
    --bp;
  }
  if (bp < 0 && a.size() >= b.size()) return true;
  if (ap >= 0) return false;
  return b.size() >= a.size();
}

bool Extensions::Contains(std::string_view source, std::string_view text, StringComparison comparison) {
  if (comparison == StringComparison::Ordinal) return source.find(text) != std::string_view::npos;
  const auto found = std::search(source.begin(), source.end(), text.begin(), text.end(),
                                 [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
  // With an empty source and an empty text the search returns the end iterator, which would look
  // like a miss; the empty text is therefore tested separately, agreeing with the ordinal branch.
  return text.empty() || found != source.end();
}

bool Extensions::TryParse(std::string_view text, bool& result) {
  const std::string_view s = foundation::TrimAsciiWhite(text);
  result = false;
  if (EqualsIgnoreCaseAscii(s, "true")) return result = true, true;
  // The result is already false here, so only the return value separates a read "false" from
  // unreadable text.
  return EqualsIgnoreCaseAscii(s, "false");
}

bool Extensions::TryParse(std::string_view text, std::int32_t& result) {
  return ParseInteger(text, result);
}

bool Extensions::TryParse(std::string_view text, std::uint32_t& result) {
  return ParseInteger(text, result);
}

bool Extensions::TryParse(std::string_view text, std::uint64_t& result) {
  return ParseInteger(text, result);
}

bool Extensions::TryParse(std::string_view text, float& result) {
  result = 0.0f;
  std::string_view s = foundation::TrimAsciiWhite(text);
  bool negative = false;
  // The sign is taken by hand because from_chars does not accept a leading plus.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Without this test from_chars would take a minus of its own and "+-5" or "--5" would pass.
  if (s.empty() || s.front() == '+' || s.front() == '-') return false;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Also refuses numbers outside the float range, such as "1e50".
  if (error != std::errc() || end != s.data() + s.size()) return false;
  result = negative ? -value : value;
  return true;
}

bool Extensions::Parse(std::string_view text, bool defaultValue) {
  bool value = false;
  return TryParse(text, value) ? value : defaultValue;
}

std::int32_t Extensions::Parse(std::string_view text, std::int32_t defaultValue) {
  std::int32_t value = 0;
  return TryParse(text, value) ? value : defaultValue;
}

std::uint32_t Extensions::Parse(std::string_view text, std::uint32_t defaultValue) {
  std::uint32_t value = 0;
  return TryParse(text, value) ? value : defaultValue;
}

std::uint64_t Extensions::Parse(std::string_view text, std::uint64_t defaultValue) {
  std::uint64_t value = 0;
  return TryParse(text, value) ? value : defaultValue;
}

float Extensions::Parse(std::string_view text, float defaultValue) {
  float value = 0.0f;
  return TryParse(text, value) ? value : defaultValue;
}

// A leading "#" selects the hexadecimal reader and anything else is looked up as a name. Unlike
// the number readers this does not trim, so " red" fails.
bool Extensions::TryParse(std::string_view text, Color& color) {
  color = Color::White;
  if (text.empty()) return false;
  if (text.front() == '#') return TryParseColorFromRGBA(text.substr(1), color);
  return TryParseColorFromName(text, color);
}

Color Extensions::Parse(std::string_view text, Color defaultValue) {
  Color color;
  return TryParse(text, color) ? color : defaultValue;
}

bool Extensions::TryParseColorFromRGBA(std::string_view hex, Color& color) {
  color = Color::White;
  std::string digits;
  // Every accepted length is brought to eight digits, with FF as the last two when they are not
  // given. The three-digit form doubles each digit: "f80" becomes "ff8800FF".
  switch (hex.size()) {
    case 8:
      digits = hex;
      break;
    case 6:
      digits = std::string(hex) + "FF";
      break;
    case 3:
      for (char c : hex) digits.append(2, c);
      digits += "FF";
      break;
    default:
      return false;
  }
  // Digits only: from_chars takes no sign, prefix or white space for an unsigned number.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  // Eight digits fill all 32 bits, so values from 80000000 up turn negative in the cast; the bits
  // themselves are kept.
  color = IntToColor(static_cast<int>(value));
  return true;
}

Color Extensions::IntToColor(int val) {
  return EngineMath::IntToColor(val);
}

bool Extensions::TryParseColorFromName(std::string_view name, Color& color) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}},   {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
      {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},  {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
      {"black", {0.0f, 0.0f, 0.0f, 1.0f}}, {"yellow", {1.0f, 0.9215686f, 0.01568628f, 1.0f}},
      {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},  {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},  {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"clear", {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  // The match is exact and case-sensitive: "red" is found, "Red" is not.
  for (const Named& n : kNames) {
    if (n.name == name) {
      color = n.color;
      return true;
    }
  }
  color = Color::White;
  return false;
}

std::string Extensions::ToBitString(std::uint8_t value) {
  std::string text(8, '0');
  // Bit 0 lands in the last character, so 5 gives "00000101".
  for (int bit = 0; bit < 8; ++bit)
    if (value & (1u << bit)) text[static_cast<std::size_t>(7 - bit)] = '1';
  return text;
}

std::string Extensions::ToBitString(std::int16_t value) {
  return IntegerBits(value);
}
std::string Extensions::ToBitString(std::uint16_t value) {
  return IntegerBits(value);
}
std::string Extensions::ToBitString(std::int32_t value) {
  return IntegerBits(value);
}
std::string Extensions::ToBitString(std::uint32_t value) {
  return IntegerBits(value);
}
std::string Extensions::ToBitString(std::int64_t value) {
  return IntegerBits(value);
}
std::string Extensions::ToBitString(std::uint64_t value) {
  return IntegerBits(value);
}

std::string Extensions::Dump(const engine::Object& obj) {
  std::string text = "{ ";
  bool first = true;
  // Walks from the object's runtime type up to its bases, so the fields of the most derived class
  // come first.
  for (const engine::TypeInfo* type = &obj.GetType(); type; type = type->Base()) {
    for (const engine::FieldInfo& field : type->Fields()) {
      if (!first) text += ", ";
      first = false;
      text += field.name + "=" + ValueText(field.get(obj));
    }
  }
  return text + " }";
}

std::string Extensions::Dump(std::span<const engine::Vector3> vectors) {
  std::string text = "{";
  for (std::size_t i = 0; i < vectors.size(); ++i) text += (i ? ", " : "") + Dump(vectors[i]);
  return text + "}";
}

std::string Extensions::Dump(engine::Vector2 v) {
  using foundation::FloatText;
  return fmt::format("({}, {})", FloatText(v.x), FloatText(v.y));
}

std::string Extensions::Dump(engine::Vector3 v) {
  using foundation::FloatText;
  return fmt::format("({}, {}, {})", FloatText(v.x), FloatText(v.y), FloatText(v.z));
}

std::string Extensions::Dump(engine::Vector4 v) {
  using foundation::FloatText;
  return fmt::format("({}, {}, {}, {})", FloatText(v.x), FloatText(v.y), FloatText(v.z), FloatText(v.w));
}

// The parents are collected from the transform up to the root and then written in reverse, each
// name with a slash before it, as in "/Root/Child".
std::string Extensions::GetPath(const engine::Transform* transform) {
  if (!transform) return {};
  std::vector<const engine::Transform*> chain;
  for (const engine::Transform* t = transform; t; t = t->Parent()) chain.push_back(t);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + (*it)->Name();
  return path;
}

std::string Extensions::GetPath(const engine::Component* component) {
  if (!component) return {};
  return GetPath(component->GetTransform()) + ":" + component->GetType().FullName();
}

namespace {

// The handle and the child count are tested again on every resume, so the walk takes account of
// changes made between two steps. The handle is a by-value parameter and thus lives in the
// generator's frame.
foundation::Generator<engine::Transform*> ChildrenWalk(engine::Handle<engine::Transform> parent) {
  for (int i = 0; parent && i < parent->ChildCount(); ++i) co_yield parent->GetChild(i);
}

}  // namespace

// Covers direct children only, not deeper descendants. The lambda keeps a handle instead of the
// raw pointer, and each call to it starts a new walk at index 0.
foundation::Sequence<engine::Transform*> Extensions::GetAllChildren(engine::Transform* transform) {
  engine::Handle<engine::Transform> parent(transform);
  return foundation::Sequence<engine::Transform*>([parent] { return ChildrenWalk(parent); });
}

void Extensions::DestroyAllChildren(engine::Transform* transform) {
  if (!transform) return;
  for (engine::Transform* child : transform->Children()) engine::Destroy(child->GetSceneObject());
}

// Without a behaviour the action is dropped unrun and an empty handle comes back.
engine::RoutineHandle Extensions::StartCoroutine(engine::Component* behaviour, std::function<void()> action) {
  if (!behaviour) return {};
  return behaviour->StartRoutine(ActionToEnumerator{std::move(action)}.ToRoutine());
}

bool Extensions::Next(engine::Random& generator, double successRate) {
  // Dividing a 32-bit draw by 2^32 gives a value from 0 up to but not including 1. With the strict
  // comparison a rate of 0 never succeeds and a rate of 1 always does.
  return static_cast<double>(generator.NextUInt()) / 4294967296.0 < successRate;
}

std::vector<std::uint8_t> Extensions::ReadAllBytes(std::istream& stream) {
  const std::istream::pos_type here = stream.tellg();
  if (here == std::istream::pos_type(-1)) throw engine::IoError("ReadAllBytes: the stream has no length");
  // The length is found by seeking to the end, which is why the starting position is saved above
  // and restored before reading.
  stream.seekg(0, std::ios::end);
  const std::istream::pos_type length = stream.tellg();
  stream.seekg(here);
  if (length == std::istream::pos_type(-1) || !stream)
    throw engine::IoError("ReadAllBytes: the stream has no length");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(static_cast<std::streamoff>(length)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    stream.read(reinterpret_cast<char*>(bytes.data() + done),
                static_cast<std::streamsize>(bytes.size() - done));
    // A read may deliver less than asked; the loop then tries again for the rest, and a pass that
    // yields nothing ends in EndOfStreamError, so a partly filled buffer is never returned.
    const std::streamsize got = stream.gcount();
    if (got <= 0) {
      throw EndOfStreamError(
          fmt::format("ReadAllBytes: the stream ended after {} of {} bytes", done, bytes.size()));
    }
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}
