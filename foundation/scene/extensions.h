#pragma once
// Small helpers that the whole system calls: get-or-add of components, ordinal prefix and suffix tests,
// parsing with defaults, colours from hexadecimal texts and names, bit strings and value dumps, Unix
// time, hierarchy paths and walks, a one-step routine, random picks and lazy sequence helpers.
// Not visible to scripts.
//
// Texts are UTF-8 and compared byte by byte, which for prefixes, suffixes and substrings gives the same
// answers as comparing the texts' code units. Operations over "any collection" take any standard range;
// the lazy ones walk an lvalue argument by reference (keep it alive while the sequence is walked) and
// hold an rvalue, or any Sequence, by value.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "foundation/collections/sequence.h"
#include "foundation/collections/tuple.h"
#include "foundation/text/text_form.h"

class Extensions {
 public:
  Extensions() = delete;

  enum class StringComparison {
    Ordinal,
    // Ordinal with ASCII letters folded to one case; other characters compare exactly.
    OrdinalIgnoreCase,
  };

  // A date and time without time zone.
  using DateTime = std::chrono::local_seconds;
  // 1970-01-01 00:00:00, without time zone.
  static constexpr DateTime UnixBase = std::chrono::local_days{std::chrono::year{1970} / 1 / 1};

  // The stream ran out before the expected bytes were read.
  class EndOfStreamError : public engine::IoError {
   public:
    using engine::IoError::IoError;
  };

  // The shared generator of Random, seeded from the clock at first use. Main thread only.
  static engine::Random& random();

  // One action as a one-step routine.
  struct ActionToEnumerator {
    std::function<void()> action;
    // A routine whose first and only step calls the action (when set) and ends.
    engine::Routine ToRoutine() const;
  };

  // --- Text tests (ordinal) ---

  // True when either text is a prefix of the other; an empty text matches any text.
  static bool CustomStartsWith(std::string_view a, std::string_view b);
  // True when either text is a suffix of the other.
  static bool CustomEndsWith(std::string_view a, std::string_view b);
  // Whether `text` occurs in `source` under the comparison; the empty text occurs in every text.
  static bool Contains(std::string_view source, std::string_view text, StringComparison comparison);

  // --- Parsing with defaults ---
  // Numbers: optional ASCII white space around an optional sign and decimal digits (a float also takes a
  // fraction, an exponent, "Infinity" and "NaN" in any case); out of range fails. Booleans: "true" or
  // "false" in any case, with white space around. On failure `result` becomes 0 or false.

  static bool TryParse(std::string_view text, bool& result);
  static bool TryParse(std::string_view text, std::int32_t& result);
  static bool TryParse(std::string_view text, std::uint32_t& result);
  static bool TryParse(std::string_view text, std::uint64_t& result);
  static bool TryParse(std::string_view text, float& result);
  static bool Parse(std::string_view text, bool defaultValue);
  static std::int32_t Parse(std::string_view text, std::int32_t defaultValue);
  static std::uint32_t Parse(std::string_view text, std::uint32_t defaultValue);
  static std::uint64_t Parse(std::string_view text, std::uint64_t defaultValue);
  static float Parse(std::string_view text, float defaultValue);

  // "#" followed by hexadecimal digits (TryParseColorFromRGBA), else a colour name; the empty text gives
  // white and false.
  static bool TryParse(std::string_view text, engine::Color& color);
  static engine::Color Parse(std::string_view text, engine::Color defaultValue);
  // RRGGBBAA, RRGGBB (opaque) or RGB (each digit doubled, opaque), digits only in either case; any other
  // text gives white and false.
  static bool TryParseColorFromRGBA(std::string_view hex, engine::Color& color);
  // Bytes RRGGBBAA, each times 0.003921569.
  static engine::Color IntToColor(int val);
  // "red", "green", "blue", "white", "black", "yellow", "cyan", "magenta", "gray", "grey", "clear"
  // (exactly, lower case); any other text gives white and false.
  static bool TryParseColorFromName(std::string_view name, engine::Color& color);

  // --- Text forms ---

  // Eight "1" and "0" characters, the most significant bit first.
  static std::string ToBitString(std::uint8_t value);
  // The value's bytes least significant first, each as eight bits, joined by one space.
  static std::string ToBitString(std::int16_t value);
  static std::string ToBitString(std::uint16_t value);
  static std::string ToBitString(std::int32_t value);
  static std::string ToBitString(std::uint32_t value);
  static std::string ToBitString(std::int64_t value);
  static std::string ToBitString(std::uint64_t value);
  // "{ " + the described fields of the object's type as name=value, joined by ", ", + " }"; the most
  // derived type's fields first.
  static std::string Dump(const engine::Object& obj);
  // "{" + the vectors as by the vector form, joined by ", ", + "}".
  static std::string Dump(std::span<const engine::Vector3> vectors);
  // "(x, y)", "(x, y, z)" and "(x, y, z, w)" with the components' shortest float texts.
  static std::string Dump(engine::Vector2 v);
  static std::string Dump(engine::Vector3 v);
  static std::string Dump(engine::Vector4 v);

  // --- Time ---

  // Whole seconds from UnixBase, the fraction dropped; no time-zone conversion; before 1970 the negative
  // count wrapped to 32 bits.
  template <typename Duration>
  static std::uint32_t ToUnixTime(std::chrono::local_time<Duration> time) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(time - UnixBase).count());
  }
  // The same for a clock reading of the system clock, taken as it stands.
  template <typename Duration>
  static std::uint32_t ToUnixTime(std::chrono::sys_time<Duration> time) {
    return ToUnixTime(std::chrono::local_time<Duration>(time.time_since_epoch()));
  }
  static DateTime ToDateTime(std::uint32_t seconds) { return UnixBase + std::chrono::seconds(seconds); }

  // --- Hierarchy and components ---

  // The component of type T on the object (of the component), added when there is none; none for a
  // none argument.
  template <std::derived_from<engine::Component> T>
  static T* GetOrAddComponent(engine::SceneObject* object) {
    if (!object || !object->IsAlive()) return nullptr;
    if (T* found = object->GetComponent<T>(); found && found->IsAlive()) return found;
    return object->AddComponent<T>();
  }
  template <std::derived_from<engine::Component> T>
  static T* GetOrAddComponent(engine::Component* component) {
    return component ? GetOrAddComponent<T>(component->GetSceneObject()) : nullptr;
  }
  // "/" + each name from the root down to the transform; the empty text for none.
  static std::string GetPath(const engine::Transform* transform);
  // GetPath of the component's transform + ":" + its full type name; the empty text for none.
  static std::string GetPath(const engine::Component* component);
  // The direct children in index order, the count read again at each step; nothing for none.
  static foundation::Sequence<engine::Transform*> GetAllChildren(engine::Transform* transform);
  // Destroys every direct child's scene object at the end of the frame; nothing for none.
  static void DestroyAllChildren(engine::Transform* transform);
  // The components of type T below the object, pre-order: the object's own in component order, then
  // each child's subtree in index order. Components destroyed during the walk are skipped.
  template <std::derived_from<engine::Component> T>
  static foundation::Sequence<T*> GetComponentsDescendant(engine::Transform* transform) {
    engine::Handle<engine::Transform> root(transform);
    return foundation::Sequence<T*>([root] { return DescendantWalk<T>(root); });
  }
  template <std::derived_from<engine::Component> T>
  static foundation::Sequence<T*> GetComponentsDescendant(engine::SceneObject* object) {
    return GetComponentsDescendant<T>(object ? object->GetTransform() : nullptr);
  }
  template <std::derived_from<engine::Component> T>
  static foundation::Sequence<T*> GetComponentsDescendant(engine::Component* component) {
    return GetComponentsDescendant<T>(component ? component->GetTransform() : nullptr);
  }
  // Starts on the behaviour a routine whose only step calls the action; an empty handle for none.
  static engine::RoutineHandle StartCoroutine(engine::Component* behaviour, std::function<void()> action);

  // --- Random picks and sequences ---

  // An element drawn uniformly with the shared generator; the empty value (none, 0) for an empty list.
  template <std::ranges::random_access_range List>
  requires std::ranges::sized_range<List>
  static std::ranges::range_value_t<List> Random(const List& list) {
    const auto count = std::ranges::size(list);
    if (count == 0) return {};
    const int index = random().Range(0, static_cast<int>(count));
    return std::ranges::begin(list)[index];
  }
  // True when the generator's next number in [0, 1) is below the rate.
  static bool Next(engine::Random& generator, double successRate);

  // Each step advances the enumerator (MoveNext(), Current()) and yields its current element; a second
  // walk goes on where the first stopped. Nothing for none.
  template <typename E>
  static auto AsEnumerable(std::shared_ptr<E> enumerator) {
    using T = std::remove_cvref_t<decltype(enumerator->Current())>;
    return foundation::Sequence<T>([enumerator] { return EnumeratorWalk<T>(enumerator); });
  }

  // All elements of the source, then the element.
  template <std::ranges::input_range R>
  static foundation::Sequence<std::ranges::range_value_t<R>> Concat(R&& source,
                                                                    std::ranges::range_value_t<R> element) {
    using T = std::ranges::range_value_t<R>;
    auto held = Hold(std::forward<R>(source));
    return foundation::Sequence<T>([held, element] { return ConcatWalk<T>(held, element); });
  }

  // The selector applied to the elements at equal positions, until either source ends; the first is
  // advanced before the second, and when the first ends the second is not advanced.
  template <std::ranges::input_range R1, std::ranges::input_range R2, typename F>
  static auto Zip(R1&& first, R2&& second, F selector) {
    using TResult = std::decay_t<
        std::invoke_result_t<F&, std::ranges::range_reference_t<R1>, std::ranges::range_reference_t<R2>>>;
    auto a = Hold(std::forward<R1>(first));
    auto b = Hold(std::forward<R2>(second));
    return foundation::Sequence<TResult>([a, b, selector] { return ZipWalk<TResult>(a, b, selector); });
  }
  // Zip with two-item tuples of the elements.
  template <std::ranges::input_range R1, std::ranges::input_range R2>
  static auto Zip(R1&& first, R2&& second) {
    using TFirst = std::ranges::range_value_t<R1>;
    using TSecond = std::ranges::range_value_t<R2>;
    return Zip(std::forward<R1>(first), std::forward<R2>(second), [](const TFirst& x, const TSecond& y) {
      Tuple<TFirst, TSecond> pair;
      pair.Item1 = x;
      pair.Item2 = y;
      return pair;
    });
  }

  // Exactly `count` elements: the source's first ones, then one factory value per missing element (the
  // empty value without a factory); nothing for a count of 0 or less. The source is never advanced
  // beyond what is taken.
  template <std::ranges::input_range R>
  static foundation::Sequence<std::ranges::range_value_t<R>> TakeWhile(
      R&& source, int count, std::function<std::ranges::range_value_t<R>()> factory = {}) {
    using T = std::ranges::range_value_t<R>;
    auto held = Hold(std::forward<R>(source));
    return foundation::Sequence<T>([held, count, factory] { return TakeWalk<T>(held, count, factory); });
  }

  // Appends factory values (empty values without a factory) up to `count` items, or removes the items
  // from index `count` on. A negative count throws engine::ArgumentError and changes nothing.
  template <typename List>
  static List& Resize(List& list, int count, std::function<typename List::value_type()> factory = {}) {
    if (count < 0) throw engine::ArgumentError("Resize: count must not be negative");
    const auto target = static_cast<std::size_t>(count);
    while (list.size() < target) list.push_back(factory ? factory() : typename List::value_type{});
    if (list.size() > target) list.erase(std::next(list.begin(), count), list.end());
    return list;
  }

  // Adds the key-value pairs in order; a key already present throws engine::DuplicateKeyError, and the
  // pairs added before it stay.
  template <typename Dictionary, std::ranges::input_range R>
  static void AddRange(Dictionary& dictionary, R&& pairs) {
    for (auto&& [key, value] : pairs) {
      if (!dictionary.try_emplace(key, value).second)
        throw engine::DuplicateKeyError("AddRange: the key " + foundation::TextForm(key) +
                                        " is already present");
    }
  }

  // A new array of the stream's whole length, filled by reads from the current position; a read that
  // gets nothing before it is full throws EndOfStreamError. A stream without a length throws
  // engine::IoError.
  static std::vector<std::uint8_t> ReadAllBytes(std::istream& stream);

 private:
  template <typename T>
  struct IsSequence : std::false_type {};
  template <typename T>
  struct IsSequence<foundation::Sequence<T>> : std::true_type {};

  // What a lazy sequence keeps of its source: a Sequence (a recipe) by value, other ranges by
  // reference for lvalues and owned for rvalues, shared by the walks.
  template <typename R>
  static auto Hold(R&& source) {
    if constexpr (IsSequence<std::remove_cvref_t<R>>::value) {
      return std::make_shared<const std::remove_cvref_t<R>>(std::forward<R>(source));
    } else if constexpr (std::is_lvalue_reference_v<R>) {
      // Not owned (the caller's range outlives the walks): an aliasing pointer with no owner.
      return std::shared_ptr<std::remove_reference_t<R>>(std::shared_ptr<void>(), std::addressof(source));
    } else {
      return std::make_shared<std::remove_cvref_t<R>>(std::forward<R>(source));
    }
  }

  template <typename T>
  static foundation::Generator<T*> DescendantWalk(engine::Handle<engine::Transform> root) {
    // Each level keeps its node and the index of its next child, so the walk reads the hierarchy as it is
    // at each step.
    std::vector<std::pair<engine::Handle<engine::Transform>, int>> stack;
    engine::Transform* next = root.Get();
    while (next) {
      std::vector<engine::Handle<T>> found;
      for (T* c : next->GetSceneObject()->template GetComponents<T>()) found.emplace_back(c);
      stack.emplace_back(next, 0);
      for (const engine::Handle<T>& c : found)
        if (T* live = c.Get()) co_yield live;
      next = nullptr;
      while (!stack.empty() && !next) {
        auto& [node, index] = stack.back();
        if (node && index < node->ChildCount()) {
          next = node->GetChild(index++);
        } else {
          stack.pop_back();
        }
      }
    }
  }

  template <typename T, typename E>
  static foundation::Generator<T> EnumeratorWalk(std::shared_ptr<E> enumerator) {
    if (!enumerator) co_return;
    while (enumerator->MoveNext()) co_yield enumerator->Current();
  }

  template <typename T, typename Held>
  static foundation::Generator<T> ConcatWalk(Held source, T element) {
    for (auto&& x : *source) co_yield x;
    co_yield std::move(element);
  }

  template <typename T, typename HeldA, typename HeldB, typename F>
  static foundation::Generator<T> ZipWalk(HeldA a, HeldB b, F selector) {
    auto i = std::ranges::begin(*a);
    const auto iEnd = std::ranges::end(*a);
    if (i == iEnd) co_return;
    auto j = std::ranges::begin(*b);
    const auto jEnd = std::ranges::end(*b);
    if (j == jEnd) co_return;
    for (;;) {
      co_yield selector(*i, *j);
      if (++i == iEnd) co_return;
      if (++j == jEnd) co_return;
    }
  }

  template <typename T, typename Held>
  static foundation::Generator<T> TakeWalk(Held source, int count, std::function<T()> factory) {
    if (count <= 0) co_return;
    int taken = 0;
    auto i = std::ranges::begin(*source);
    const auto end = std::ranges::end(*source);
    for (; i != end; ++i) {
      co_yield T(*i);
      if (++taken == count) co_return;
    }
    for (; taken < count; ++taken) co_yield factory ? factory() : T{};
  }
};
