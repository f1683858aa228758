// Pooled allocation of many small objects of a few fixed sizes.
//
// MemoryArena carves equal-sized units out of large blocks and gives memory
// back only when it is destroyed. MemoryPool keeps a last-in first-out free
// list of objects of one size on top of an arena. MemoryPoolCollection is a
// reference-counted set of pools, one per object size in bytes. PoolAllocator
// is a standard allocator over a collection: requests for up to 64 elements
// come from power-of-two size-class pools, larger ones from the general
// allocator.
//
// Nothing here runs the destructors of the objects placed in it, and nothing
// locks: each arena, pool and collection (with every allocator sharing it) is
// used by one thread at a time.

#ifndef NLP_FST_LIB_MEMORY_H_
#define NLP_FST_LIB_MEMORY_H_

#include <cstddef>
#include <list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace nlp_fst {

// Objects per block of the pools of the library.
constexpr size_t kAllocFit = 64;

class MemoryArenaBase {
 public:
  virtual ~MemoryArenaBase() = default;
  // Size in bytes of one unit.
  virtual size_t Size() const = 0;
};

// Hands out uninitialised units of sizeof(T) bytes from blocks of
// `block_objects` units; blocks are released when the arena is destroyed.
template <typename T>
class MemoryArena : public MemoryArenaBase {
 public:
  explicit MemoryArena(size_t block_objects = kAllocFit)
      : block_bytes_(block_objects * sizeof(T)), front_used_(0) {
    blocks_.push_front(std::make_unique<char[]>(block_bytes_));
  }

  MemoryArena(const MemoryArena&) = delete;
  MemoryArena& operator=(const MemoryArena&) = delete;

  // Room for `count` units (every caller asks for one).
  void* Allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (block_bytes_ < 4 * bytes) {
      // Large requests get a block of their own at the back, so the block
      // being carved stays in front.
      blocks_.push_back(std::make_unique<char[]>(bytes));
      return blocks_.back().get();
    }
    if (front_used_ + bytes > block_bytes_) {
      blocks_.push_front(std::make_unique<char[]>(block_bytes_));
      front_used_ = 0;
    }
    char* unit = blocks_.front().get() + front_used_;
    front_used_ += bytes;
    return unit;
  }

  size_t Size() const override { return sizeof(T); }

  // Number of blocks the arena owns.
  size_t NumBlocks() const { return blocks_.size(); }

 private:
  size_t block_bytes_;
  size_t front_used_;
  // The front block is the one being carved.
  std::list<std::unique_ptr<char[]>> blocks_;
};

class MemoryPoolBase {
 public:
  virtual ~MemoryPoolBase() = default;
  // Size in bytes of one object.
  virtual size_t Size() const = 0;
};

namespace internal {

// A pool of objects of `kObjectSize` bytes, aligned as a pointer. Pools are
// keyed by size only, so objects of different types but equal size share
// one of these.
template <size_t kObjectSize>
class MemoryPoolImpl : public MemoryPoolBase {
 public:
  explicit MemoryPoolImpl(size_t pool_size) : arena_(pool_size) {}

  MemoryPoolImpl(const MemoryPoolImpl&) = delete;
  MemoryPoolImpl& operator=(const MemoryPoolImpl&) = delete;

  // Uninitialised storage for one object: the most recently freed one, or a
  // fresh unit of the arena.
  void* Allocate() {
    Link* link;
    if (free_head_ != nullptr) {
      link = free_head_;
      free_head_ = link->next;
    } else {
      link = static_cast<Link*>(arena_.Allocate(1));
      link->next = nullptr;
    }
    return link;  // The object's storage starts the link.
  }

  // Makes storage from Allocate() available again; the caller has already
  // destroyed the object in it.
  void Free(void* ptr) {
    if (ptr == nullptr) return;
    Link* link = static_cast<Link*>(ptr);
    link->next = free_head_;
    free_head_ = link;
  }

  size_t Size() const override { return kObjectSize; }

  size_t NumBlocks() const { return arena_.NumBlocks(); }

 private:
  // The object's storage followed by the free-list pointer, so freeing an
  // object leaves its bytes untouched.
  struct Link {
    alignas(alignof(void*)) unsigned char buf[kObjectSize];
    Link* next;
  };

  MemoryArena<Link> arena_;
  Link* free_head_ = nullptr;
};

}  // namespace internal

// A free list of objects of type T. Build objects in place in the storage
// from Allocate() and, when done, destroy them and hand the storage to
// Free().
template <typename T>
class MemoryPool : public internal::MemoryPoolImpl<sizeof(T)> {
  static_assert(alignof(T) <= alignof(void*),
                "pooled objects must not need more than pointer alignment");

 public:
  explicit MemoryPool(size_t pool_size = kAllocFit)
      : internal::MemoryPoolImpl<sizeof(T)>(pool_size) {}
};

// Pools by object size, shared by the PoolAllocator objects copied from one
// another.
class MemoryPoolCollection {
 public:
  explicit MemoryPoolCollection(size_t pool_size)
      : pool_size_(pool_size), ref_count_(1) {}

  MemoryPoolCollection(const MemoryPoolCollection&) = delete;
  MemoryPoolCollection& operator=(const MemoryPoolCollection&) = delete;

  ~MemoryPoolCollection() {
    for (auto& pool : pools_) pool.reset();
  }

  // The pool for objects of sizeof(T) bytes, created on first use; every
  // type of that size gets the same pool.
  template <typename T>
  internal::MemoryPoolImpl<sizeof(T)>* Pool() {
    static_assert(alignof(T) <= alignof(void*),
                  "pooled objects must not need more than pointer alignment");
    constexpr size_t kSize = sizeof(T);
    if (pools_.size() <= kSize) pools_.resize(kSize + 1);
    if (pools_[kSize] == nullptr) {
      pools_[kSize] =
          std::make_unique<internal::MemoryPoolImpl<kSize>>(pool_size_);
    }
    return static_cast<internal::MemoryPoolImpl<kSize>*>(pools_[kSize].get());
  }

  size_t pool_size() const { return pool_size_; }
  int ref_count() const { return ref_count_; }
  void IncrRefCount() { ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

 private:
  size_t pool_size_;
  int ref_count_;
  // Entry i is the pool of objects of i bytes, or null.
  std::vector<std::unique_ptr<MemoryPoolBase>> pools_;
};

// A standard allocator over a shared MemoryPoolCollection. Copies, also to
// other element types, share the collection; the last one deletes it, and
// with it every block, in use or not.
template <typename T>
class PoolAllocator {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using pointer = T*;
  using const_pointer = const T*;
  using reference = T&;
  using const_reference = const T&;

  template <typename U>
  struct rebind {
    using other = PoolAllocator<U>;
  };

  PoolAllocator() : pools_(new MemoryPoolCollection(kAllocFit)) {}

  PoolAllocator(const PoolAllocator& other) : pools_(other.pools_) {
    pools_->IncrRefCount();
  }

  template <typename U>
  PoolAllocator(const PoolAllocator<U>& other)  // NOLINT(runtime/explicit)
      : pools_(other.collection()) {
    pools_->IncrRefCount();
  }

  PoolAllocator& operator=(const PoolAllocator& other) {
    other.pools_->IncrRefCount();
    Release();
    pools_ = other.pools_;
    return *this;
  }

  ~PoolAllocator() { Release(); }

  // Room for `n` elements: from the size class of n (0 to 64 elements), or
  // from the general allocator above 64.
  T* allocate(size_type n, const void* /*hint*/ = nullptr) {
    void* p;
    if (n <= 1) {
      p = n == 1 ? Pool<1>()->Allocate() : Pool<4>()->Allocate();
    } else if (n == 2) {
      p = Pool<2>()->Allocate();
    } else if (n <= 4) {
      p = Pool<4>()->Allocate();
    } else if (n <= 8) {
      p = Pool<8>()->Allocate();
    } else if (n <= 16) {
      p = Pool<16>()->Allocate();
    } else if (n <= 32) {
      p = Pool<32>()->Allocate();
    } else if (n <= 64) {
      p = Pool<64>()->Allocate();
    } else {
      return std::allocator<T>().allocate(n);
    }
    return static_cast<T*>(p);
  }

  // Gives back room from allocate() with the same `n`.
  void deallocate(T* p, size_type n) {
    if (p == nullptr) return;
    if (n <= 1) {
      if (n == 1) {
        Pool<1>()->Free(p);
      } else {
        Pool<4>()->Free(p);
      }
    } else if (n == 2) {
      Pool<2>()->Free(p);
    } else if (n <= 4) {
      Pool<4>()->Free(p);
    } else if (n <= 8) {
      Pool<8>()->Free(p);
    } else if (n <= 16) {
      Pool<16>()->Free(p);
    } else if (n <= 32) {
      Pool<32>()->Free(p);
    } else if (n <= 64) {
      Pool<64>()->Free(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  void construct(T* p, const T& value) { new (p) T(value); }
  void destroy(T* p) { p->~T(); }

  MemoryPoolCollection* collection() const { return pools_; }

  // A record of n elements: the unit of the size class of n.
  template <int n>
  struct TN {
    T buf[n];
  };

  // The pool of the size class of n elements.
  template <int n>
  internal::MemoryPoolImpl<sizeof(TN<n>)>* Pool() {
    return pools_->template Pool<TN<n>>();
  }

 private:
  void Release() {
    if (pools_->DecrRefCount() == 0) delete pools_;
  }

  MemoryPoolCollection* pools_;
};

template <typename T, typename U>
bool operator==(const PoolAllocator<T>& a, const PoolAllocator<U>& b) {
  return a.collection() == b.collection();
}

template <typename T, typename U>
bool operator!=(const PoolAllocator<T>& a, const PoolAllocator<U>& b) {
  return !(a == b);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MEMORY_H_
