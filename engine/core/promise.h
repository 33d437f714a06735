#pragma once
// Promises for asynchronous loads: a value (or an error) that arrives later, and the handlers that wait
// for it. Main thread only.
//
//   engine::Promise<int> p;
//   p.Then([](int v) { return v * 2; }).Then([](int v) { use(v); }).Catch([](std::exception_ptr) { ... });
//   p.Resolve(21);
//
// A promise settles once: the first Resolve or Reject wins and later ones are ignored. Every handler runs
// exactly once: when the promise settles, or at once when it is added to a settled promise. Copies of a
// Promise share one state.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/log/log.h"

namespace engine {

template <typename T>
class Promise;

namespace detail {
template <typename T>
struct PromiseStored {
  using type = T;
};
template <>
struct PromiseStored<void> {
  using type = std::monostate;
};
template <typename T>
struct PromiseOf {
  static constexpr bool value = false;
};
template <typename T>
struct PromiseOf<Promise<T>> {
  static constexpr bool value = true;
  using type = T;
};
}  // namespace detail

template <typename T>
class Promise {
  using Stored = typename detail::PromiseStored<T>::type;

 public:
  using ValueType = T;
  // Resolves the promise; takes the value, or nothing for Promise<void>.
  using ResolveFn = std::conditional_t<std::is_void_v<T>, std::function<void()>, std::function<void(Stored)>>;
  using RejectFn = std::function<void(std::exception_ptr)>;

  // A pending promise.
  Promise() : state_(std::make_shared<State>()) {}
  // Runs `resolver` at once with this promise's resolve and reject actions; an exception thrown by it
  // rejects the promise.
  explicit Promise(const std::function<void(ResolveFn, RejectFn)>& resolver) : Promise() {
    try {
      resolver(Resolver(), Rejecter());
    } catch (...) {
      Reject(std::current_exception());
    }
  }

  static Promise Resolved() requires std::is_void_v<T> {
    Promise p;
    p.Resolve();
    return p;
  }
  template <typename U = T>
  requires(!std::is_void_v<U>) static Promise Resolved(U value) {
    Promise p;
    p.Resolve(std::move(value));
    return p;
  }
  static Promise Rejected(std::exception_ptr error) {
    Promise p;
    p.Reject(std::move(error));
    return p;
  }

  void Resolve() const requires std::is_void_v<T> { Settle(Stored{}, nullptr); }
  template <typename U = T>
  requires(!std::is_void_v<U>) void Resolve(U value) const { Settle(Stored(std::move(value)), nullptr); }
  // A none error is replaced by a std::runtime_error, so a rejected promise always has its error.
  void Reject(std::exception_ptr error) const {
    if (!error) error = std::make_exception_ptr(std::runtime_error("promise rejected without an error"));
    Settle(std::nullopt, std::move(error));
  }
  template <typename E>
  requires std::is_base_of_v<std::exception, std::decay_t<E>>
  void Reject(E&& error) const { Reject(std::make_exception_ptr(std::forward<E>(error))); }

  // The resolve and reject actions as functions, for callbacks that settle the promise later.
  ResolveFn Resolver() const {
    if constexpr (std::is_void_v<T>) {
      return [p = *this] { p.Resolve(); };
    } else {
      return [p = *this](Stored v) { p.Resolve(std::move(v)); };
    }
  }
  RejectFn Rejecter() const {
    return [p = *this](std::exception_ptr e) { p.Reject(std::move(e)); };
  }

  bool IsPending() const { return state_->status == Status::Pending; }
  bool IsResolved() const { return state_->status == Status::Resolved; }
  bool IsRejected() const { return state_->status == Status::Rejected; }
  // The value of a resolved promise; none before and after a rejection.
  const Stored* Value() const { return state_->value ? &*state_->value : nullptr; }
  // The error of a rejected promise; none otherwise.
  std::exception_ptr Error() const { return state_->error; }

  // A promise of what `onResolved` returns, called with the value once this resolves. `onResolved` takes
  // the value (nothing for Promise<void>) and returns a value, nothing, or a promise whose outcome becomes
  // the new promise's. When this is rejected, or `onResolved` throws, the new promise is rejected with
  // that error and `onResolved` is not called.
  template <typename F>
  auto Then(F onResolved) const {
    using R =
        std::conditional_t<std::is_void_v<T>, std::invoke_result<F>, std::invoke_result<F, const Stored&>>;
    using Result = std::decay_t<typename R::type>;
    if constexpr (detail::PromiseOf<Result>::value) {
      using U = typename detail::PromiseOf<Result>::type;
      Promise<U> next;
      OnSettled([next, f = std::move(onResolved)](const Promise& self) mutable {
        if (self.IsRejected()) return next.Reject(self.Error());
        try {
          Result inner = Call(f, self);
          inner.Then([next](const auto&... v) { next.Resolve(v...); }).Catch([next](std::exception_ptr e) {
            next.Reject(e);
          });
        } catch (...) {
          next.Reject(std::current_exception());
        }
      });
      return next;
    } else {
      Promise<Result> next;
      OnSettled([next, f = std::move(onResolved)](const Promise& self) mutable {
        if (self.IsRejected()) return next.Reject(self.Error());
        try {
          if constexpr (std::is_void_v<Result>) {
            Call(f, self);
            next.Resolve();
          } else {
            next.Resolve(Call(f, self));
          }
        } catch (...) {
          next.Reject(std::current_exception());
        }
      });
      return next;
    }
  }

  // Calls `onRejected` with the error once this is rejected (never when it resolves) and returns this
  // promise, which stays rejected: the handler observes the error, it does not recover from it. An
  // exception thrown by the handler is logged.
  template <typename F>
  requires std::is_invocable_v<F, std::exception_ptr>
  const Promise& Catch(F onRejected) const {
    OnSettled([f = std::move(onRejected)](const Promise& self) mutable {
      if (!self.IsRejected()) return;
      try {
        f(self.Error());
      } catch (const std::exception& e) {
        Log::Exception("promise rejection handler: {}", e.what());
      } catch (...) {
        Log::Exception("promise rejection handler: unknown exception");
      }
    });
    return *this;
  }

  // The text of an error, for log lines.
  static std::string Describe(const std::exception_ptr& error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return "unknown error";
    }
    return "no error";
  }

 private:
  template <typename>
  friend class Promise;

  enum class Status { Pending, Resolved, Rejected };
  struct State {
    Status status = Status::Pending;
    std::optional<Stored> value;
    std::exception_ptr error;
    // Each takes the settled promise; none keeps its own promise alive, so a promise that never settles
    // frees its handlers with its last copy.
    std::vector<std::function<void(const Promise&)>> handlers;
  };

  template <typename F>
  static decltype(auto) Call(F& f, const Promise& self) {
    if constexpr (std::is_void_v<T>) {
      return f();
    } else {
      return f(*self.state_->value);
    }
  }

  void Settle(std::optional<Stored> value, std::exception_ptr error) const {
    State& s = *state_;
    if (s.status != Status::Pending) return;
    s.status = error ? Status::Rejected : Status::Resolved;
    s.value = std::move(value);
    s.error = std::move(error);
    // Handlers added while these run see a settled promise and run at once.
    std::vector<std::function<void(const Promise&)>> handlers = std::move(s.handlers);
    s.handlers.clear();
    for (auto& h : handlers) h(*this);
  }

  void OnSettled(std::function<void(const Promise&)> handler) const {
    if (state_->status == Status::Pending)
      state_->handlers.push_back(std::move(handler));
    else
      handler(*this);
  }

  std::shared_ptr<State> state_;
};

}  // namespace engine
