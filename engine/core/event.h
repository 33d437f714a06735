#pragma once
// A multicast callback: handlers added in order, each removable by the token its Add returned. Invoke calls
// a snapshot, so a handler may add or remove handlers (its removals take effect from the next Invoke).
// Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;
  using Token = std::uint64_t;

  Token Add(Handler handler) {
    const Token token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }
  void Remove(Token token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }

  void Invoke(A... args) const {
    const auto snapshot = handlers_;
    for (const auto& [token, handler] : snapshot)
      if (handler) handler(args...);
  }

 private:
  std::vector<std::pair<Token, Handler>> handlers_;
  Token next_ = 1;
};

}  // namespace engine
