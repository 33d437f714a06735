#pragma once
// Small mutable tuples of one to seven items, `Tuple<T1>` to `Tuple<T1, ..., T7>`, made empty by the
// default constructor or filled by `Tuple<>::Create`. The items are plain read-write members `Item1` to
// `Item7`. Tuples define no equality: two tuples with equal items are still two tuples.
// Not visible to scripts.

#include <string>
#include <type_traits>

#include "foundation/text/text_form.h"

template <typename... T>
class Tuple;

namespace foundation::detail {

// "{" + the items' texts joined by ", " + "}"; an empty item prints as nothing.
template <typename... T>
std::string TupleText(const T&... items) {
  std::string text = "{";
  bool first = true;
  ((text += first ? "" : ", ", text += TextForm(items), first = false), ...);
  text += "}";
  return text;
}

// Item types of Create: a text literal becomes a std::string, anything else its decayed type.
template <typename A>
using TupleItem =
    std::conditional_t<std::is_same_v<std::decay_t<A>, const char*> || std::is_same_v<std::decay_t<A>, char*>,
                       std::string, std::decay_t<A>>;

}  // namespace foundation::detail

// The factory.
template <>
class Tuple<> {
 public:
  Tuple() = delete;

  // A tuple of as many items as arguments (one to seven), in order.
  template <typename... A>
  static Tuple<foundation::detail::TupleItem<A>...> Create(A&&... items);
};

template <typename T1>
class Tuple<T1> {
 public:
  T1 Item1{};

  std::string ToString() const { return foundation::detail::TupleText(Item1); }
};

template <typename T1, typename T2>
class Tuple<T1, T2> {
 public:
  T1 Item1{};
  T2 Item2{};

  std::string ToString() const { return foundation::detail::TupleText(Item1, Item2); }
};

template <typename T1, typename T2, typename T3>
class Tuple<T1, T2, T3> {
 public:
  T1 Item1{};
  T2 Item2{};
  T3 Item3{};

  std::string ToString() const { return foundation::detail::TupleText(Item1, Item2, Item3); }
};

template <typename T1, typename T2, typename T3, typename T4>
class Tuple<T1, T2, T3, T4> {
 public:
  T1 Item1{};
  T2 Item2{};
  T3 Item3{};
  T4 Item4{};

  std::string ToString() const { return foundation::detail::TupleText(Item1, Item2, Item3, Item4); }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5>
class Tuple<T1, T2, T3, T4, T5> {
 public:
  T1 Item1{};
  T2 Item2{};
  T3 Item3{};
  T4 Item4{};
  T5 Item5{};

  std::string ToString() const { return foundation::detail::TupleText(Item1, Item2, Item3, Item4, Item5); }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename T6>
class Tuple<T1, T2, T3, T4, T5, T6> {
 public:
  T1 Item1{};
  T2 Item2{};
  T3 Item3{};
  T4 Item4{};
  T5 Item5{};
  T6 Item6{};

  std::string ToString() const {
    return foundation::detail::TupleText(Item1, Item2, Item3, Item4, Item5, Item6);
  }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename T6, typename T7>
class Tuple<T1, T2, T3, T4, T5, T6, T7> {
 public:
  T1 Item1{};
  T2 Item2{};
  T3 Item3{};
  T4 Item4{};
  T5 Item5{};
  T6 Item6{};
  T7 Item7{};

  std::string ToString() const {
    return foundation::detail::TupleText(Item1, Item2, Item3, Item4, Item5, Item6, Item7);
  }
};

template <typename... A>
Tuple<foundation::detail::TupleItem<A>...> Tuple<>::Create(A&&... items) {
  static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 7, "tuples hold one to seven items");
  return Tuple<foundation::detail::TupleItem<A>...>{std::forward<A>(items)...};
}
