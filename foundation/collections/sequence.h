#pragma once
// Lazy sequences built from C++20 coroutines.
//
// A Generator is one walk: a coroutine that yields elements one at a time and is stepped with
// MoveNext() and Current(), like an enumerator. A Sequence is the recipe for walks: every begin() starts a
// new walk from the sequence's arguments, so a sequence can be walked again. A walk that ends or is
// abandoned destroys its coroutine, and with it everything the walk opened.
//
//   foundation::Generator<int> Count(int n) {
//     for (int i = 0; i < n; ++i) co_yield i;
//   }
//   foundation::Sequence<int> counts([] { return Count(3); });
//   for (int i : counts) ...  // 0, 1, 2, as often as it is walked

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace foundation {

template <typename T>
class Generator {
 public:
  struct promise_type {
    std::optional<T> current;
    std::exception_ptr error;

    Generator get_return_object() {
      return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    template <typename U>
    std::suspend_always yield_value(U&& value) {
      current.emplace(std::forward<U>(value));
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Generator& operator=(Generator&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  ~Generator() { Destroy(); }

  // Runs the coroutine to its next element; false once it has ended. What the coroutine throws is
  // thrown here, and the walk is over.
  bool MoveNext() {
    if (!handle_ || handle_.done()) return false;
    handle_.promise().current.reset();
    handle_.resume();
    if (std::exception_ptr error = std::exchange(handle_.promise().error, nullptr))
      std::rethrow_exception(error);
    return !handle_.done();
  }
  // The element reached by the last MoveNext that returned true.
  T& Current() const { return *handle_.promise().current; }

 private:
  explicit Generator(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  std::coroutine_handle<promise_type> handle_;
};

template <typename T>
class Sequence {
 public:
  using value_type = T;

  // The empty sequence.
  Sequence() = default;
  // A sequence whose walks are the generators that `walk` makes.
  explicit Sequence(std::function<Generator<T>()> walk) : walk_(std::move(walk)) {}

  // An input iterator over one walk; it owns the walk.
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    T& operator*() const { return walk_->Current(); }
    T* operator->() const { return &walk_->Current(); }
    iterator& operator++() {
      if (walk_ && !walk_->MoveNext()) walk_.reset();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.walk_; }

   private:
    friend class Sequence;
    explicit iterator(Generator<T> walk) : walk_(std::make_unique<Generator<T>>(std::move(walk))) {}
    std::unique_ptr<Generator<T>> walk_;
  };

  // Starts a new walk and runs it to its first element.
  iterator begin() const {
    if (!walk_) return iterator();
    iterator it(walk_());
    ++it;
    return it;
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::function<Generator<T>()> walk_;
};

}  // namespace foundation
