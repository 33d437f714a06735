#pragma once
// An allocator that keeps the blocks given back to it, up to a bound, for the next allocation of the same
// block type on the same thread: for objects made and dropped by the hundred every frame (a fight's frame
// event handlers), which then reuse memory still in the cache and leave the heap unfragmented, instead of
// making the general allocator merge and split its free chunks after every burst of frees.
//
//   auto handler = std::allocate_shared<Handler>(engine::RecyclingAllocator<Handler>{}, record);
//
// Each thread keeps its own blocks; a block freed on another thread joins that thread's. A thread's kept
// blocks are not returned when it ends: at most kKept of each type. Under AddressSanitizer nothing is kept,
// so that a use of a freed object is still caught.

#include <cstddef>
#include <new>

namespace engine {

template <typename T>
class RecyclingAllocator {
 public:
  using value_type = T;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kKept = 0;
#else
  static constexpr std::size_t kKept = 1024;
#endif

  RecyclingAllocator() = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    Kept& kept = Blocks();
    if (n == 1 && kept.head) {
      Block* block = kept.head;
      kept.head = block->next;
      --kept.count;
      return reinterpret_cast<T*>(block);
    }
    return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    Kept& kept = Blocks();
    if (n == 1 && kept.count < kKept) {
      Block* block = ::new (static_cast<void*>(p)) Block{kept.head};
      kept.head = block;
      ++kept.count;
      return;
    }
    ::operator delete (p, std::align_val_t{alignof(T)});
  }

  template <typename U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }

 private:
  struct Block {
    Block* next;
  };
  static_assert(sizeof(T) >= sizeof(Block) && alignof(T) >= alignof(Block));
  // Trivially destructible, so that a block freed late in a thread's exit still finds its list.
  struct Kept {
    Block* head;
    std::size_t count;
  };
  static Kept& Blocks() {
    thread_local Kept kept{nullptr, 0};
    return kept;
  }
};

}  // namespace engine
