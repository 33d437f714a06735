#pragma once
// A multicast callback: handlers added in order, each removable by the token its Add returned. Invoke calls
// the handlers held when it began, so a handler may add or remove handlers (its removals take effect from
// the next Invoke); an event destroyed by its own handler calls no more (RaiseList says how, without a copy
// of the list). Main thread only.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/raise_list.h"

namespace engine {

template <typename... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;
  using Token = std::uint64_t;

  Token Add(Handler handler) {
    const Token token = next_++;
    handlers_.Add(Entry{token, std::move(handler)});
    return token;
  }
  void Remove(Token token) {
    handlers_.RemoveFirst([token](const Entry& e) { return e.token == token; });
  }
  void Clear() { handlers_.Clear(); }
  bool Empty() const { return handlers_.Empty(); }
  std::size_t Count() const { return handlers_.Count(); }

  void Invoke(A... args) const {
    handlers_.Raise([&](const Entry& e) {
      if (e.handler) e.handler(args...);
    });
  }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  detail::RaiseList<Entry> handlers_;
  Token next_ = 1;
};

}  // namespace engine
