/*
 * Checks the block and free-list behaviour of MemoryArena, MemoryPool, MemoryPoolCollection and
 * PoolAllocator by comparing the addresses they return. Freed records are expected back last in
 * first out, so a test can free a record and then see the same address again. PoolAllocator copies
 * share one reference-counted collection. The allocator also has to work under the standard
 * containers.
 */
#include "nlp/fst/lib/memory.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_fst {
namespace {

// Turns a pointer into an integer so that the tests can check offsets and strides between records.
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(MemoryArenaTest, CarvesBlocksAndGivesLargeRequestsTheirOwn) {
  // Eight units of int64_t make a 64-byte block; Size() reports a single unit, and the constructor
  // already holds one block.
  MemoryArena<int64_t> arena(8);
  EXPECT_EQ(arena.NumBlocks(), 1u);
  EXPECT_EQ(arena.Size(), sizeof(int64_t));
  char* first = static_cast<char*>(arena.Allocate(1));
  // Three units are more than a quarter of the block: a block of their own,
  // while carving goes on in the front block.
  void* large = arena.Allocate(3);
  EXPECT_EQ(arena.NumBlocks(), 2u);
  // The carved request lands 8 bytes (one unit) after the first one, so the large request took
  // nothing from the front block.
  EXPECT_EQ(static_cast<char*>(arena.Allocate(2)), first + 8);
  EXPECT_NE(large, nullptr);
  // The rest of the block (5 units) fits exactly; the next unit opens a new
  // front block.
  for (int i = 0; i < 2; ++i) arena.Allocate(2);
  // Seven units have been carved here (1 + 2 + 2 + 2), so this one starts at offset 7 * 8 = 56 and
  // fills the block.
  EXPECT_EQ(static_cast<char*>(arena.Allocate(1)), first + 56);
  EXPECT_EQ(arena.NumBlocks(), 2u);
  arena.Allocate(1);
  EXPECT_EQ(arena.NumBlocks(), 3u);
}

// With 1, 2 or 3 units per block, a single unit is more than a quarter of the block. Each request
// therefore gets a block of its own: the constructor's block plus two makes 3. With 4 units, one
// unit is exactly a quarter and is carved from the front block.
TEST(MemoryArenaTest, SmallBlocksAreNeverCarved) {
  for (size_t per_block : {1, 2, 3}) {
    MemoryArena<int32_t> arena(per_block);
    arena.Allocate(1);
    arena.Allocate(1);
    EXPECT_EQ(arena.NumBlocks(), 3u) << per_block;
  }
  MemoryArena<int32_t> carved(4);
  carved.Allocate(1);
  carved.Allocate(1);
  EXPECT_EQ(carved.NumBlocks(), 1u);
}

// Even before the first Allocate the pool holds a block; Size() is the size of one object.
TEST(MemoryPoolTest, NewPoolHoldsOneBlock) {
  MemoryPool<double> pool;
  EXPECT_EQ(pool.NumBlocks(), 1u);
  EXPECT_EQ(pool.Size(), sizeof(double));
}

// Free pushes onto a free list that Allocate pops. Freeing a then b gives b back first, then a.
// Only after that does a fresh record come from the block.
TEST(MemoryPoolTest, FreedObjectsAreReusedLastInFirstOut) {
  MemoryPool<int> pool;
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  ASSERT_NE(a, b);
  pool.Free(a);
  EXPECT_EQ(pool.Allocate(), a);
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.Allocate(), b);
  EXPECT_EQ(pool.Allocate(), a);
  void* c = pool.Allocate();
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST(MemoryPoolTest, SixtyFourObjectsPerBlock) {
  MemoryPool<int> pool;
  std::vector<void*> objects;
  for (int i = 0; i < 64; ++i) objects.push_back(pool.Allocate());
  EXPECT_EQ(pool.NumBlocks(), 1u);
  // A link is the object followed by a pointer.
  const uintptr_t stride = Addr(objects[1]) - Addr(objects[0]);
  EXPECT_EQ(stride, 2 * sizeof(void*));
  for (int i = 1; i < 64; ++i) {
    EXPECT_EQ(Addr(objects[i]), Addr(objects[0]) + i * stride);
  }
  void* next = pool.Allocate();
  EXPECT_EQ(pool.NumBlocks(), 2u);
  // The 65th object comes from a new block, outside the 64 * stride range of the first block.
  EXPECT_TRUE(Addr(next) < Addr(objects[0]) ||
              Addr(next) >= Addr(objects[0]) + 64 * stride);
  // Carving in the new block continues at the same stride.
  EXPECT_EQ(Addr(pool.Allocate()), Addr(next) + stride);
}

TEST(MemoryPoolTest, OneObjectPerBlock) {
  MemoryPool<int64_t> pool(1);
  void* a = pool.Allocate();
  EXPECT_EQ(pool.NumBlocks(), 2u);  // The constructor's block is not carved.
  pool.Allocate();
  EXPECT_EQ(pool.NumBlocks(), 3u);
  pool.Free(a);
  // A freed record is reused before any new block is opened, so the count stays at 3.
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.NumBlocks(), 3u);
}

// The pool only hands out raw storage. Callers construct with placement new and must run the
// destructor themselves before Free.
TEST(MemoryPoolTest, HoldsObjectsWithDestructors) {
  struct State {
    std::string name;
    std::vector<int> arcs;
  };
  MemoryPool<State> pool;
  std::vector<State*> states;
  for (int i = 0; i < 200; ++i) {
    states.push_back(new (pool.Allocate()) State{std::to_string(i), {i, i}});
  }
  for (int i = 0; i < 200; i += 2) {
    states[i]->~State();
    pool.Free(states[i]);
  }
  // Freeing the even objects must leave the odd neighbours, strings and vectors included, intact.
  for (int i = 1; i < 200; i += 2) {
    EXPECT_EQ(states[i]->name, std::to_string(i));
    EXPECT_EQ(states[i]->arcs[1], i);
    states[i]->~State();
  }
}

// Pools are shared by object size, not by type. Node and Buckets have equal sizes, so a record
// freed as a Node comes back as Buckets.
TEST(MemoryPoolCollectionTest, PoolsAreKeyedBySize) {
  struct Node {
    int value;
    void* next;
  };
  struct Buckets {
    void* b[2];
  };
  static_assert(sizeof(Node) == sizeof(Buckets), "equal sizes");
  MemoryPoolCollection pools(kAllocFit);
  auto* node_pool = pools.Pool<Node>();
  EXPECT_EQ(static_cast<void*>(node_pool),
            static_cast<void*>(pools.Pool<Buckets>()));
  EXPECT_NE(static_cast<void*>(node_pool),
            static_cast<void*>(pools.Pool<int>()));
  void* node = node_pool->Allocate();
  node_pool->Free(node);
  EXPECT_EQ(pools.Pool<Buckets>()->Allocate(), node);
  EXPECT_EQ(pools.Pool<int>()->Size(), sizeof(int));
}

// Requests are rounded up to a class of 1, 2, 4, 8, 16, 32 or 64 elements. Counts 3 and 4 share
// the class-4 pool, and the test expects a count of 0 to be served by that pool too.
TEST(PoolAllocatorTest, SizeClasses) {
  PoolAllocator<int> alloc;
  int* three = alloc.allocate(3);
  alloc.deallocate(three, 3);
  int* four = alloc.allocate(4);
  EXPECT_EQ(four, three);  // Same class-4 pool.
  alloc.deallocate(four, 4);
  int* none = alloc.allocate(0);
  EXPECT_EQ(none, three);
  alloc.deallocate(none, 0);

  // Each count is paired with its class, e.g. 5 rounds to 8 and 33 rounds to 64.
  const size_t counts[] = {1, 2, 5, 8, 9, 16, 17, 32, 33, 64};
  const size_t classes[] = {1, 2, 8, 8, 16, 16, 32, 32, 64, 64};
  for (size_t i = 0; i < 10; ++i) {
    int* p = alloc.allocate(counts[i]);
    for (size_t j = 0; j < counts[i]; ++j) p[j] = static_cast<int>(j);
    alloc.deallocate(p, counts[i]);
    // The record went back to the class of its count, and the class holds
    // records of the class size.
    size_t cls = classes[i];
    void* again = nullptr;
    switch (cls) {
      case 1:
        again = alloc.Pool<1>()->Allocate();
        break;
      case 2:
        again = alloc.Pool<2>()->Allocate();
        break;
      case 8:
        again = alloc.Pool<8>()->Allocate();
        break;
      case 16:
        again = alloc.Pool<16>()->Allocate();
        break;
      case 32:
        again = alloc.Pool<32>()->Allocate();
        break;
      case 64:
        again = alloc.Pool<64>()->Allocate();
        break;
    }
    // Free lists are last in first out, so the class pool hands back the very record that
    // deallocate just returned.
    EXPECT_EQ(again, p) << counts[i];
    alloc.deallocate(static_cast<int*>(again), counts[i]);
  }
  // A class-8 record holds 8 ints.
  EXPECT_EQ(alloc.Pool<8>()->Size(), 8 * sizeof(int));

  // Above 64 elements the general allocator serves the request (a pool
  // record would be too small; the sanitizer would catch the overflow).
  int* big = alloc.allocate(65);
  for (int j = 0; j < 65; ++j) big[j] = j;
  alloc.deallocate(big, 65);
  // A null pointer may be given back with any count.
  alloc.deallocate(nullptr, 3);
}

// Copies, including one rebound to another element type, share one collection and raise its
// reference count. Destroying a copy lowers the count again.
TEST(PoolAllocatorTest, CopiesShareTheCollection) {
  auto first = std::make_unique<PoolAllocator<int>>();
  MemoryPoolCollection* pools = first->collection();
  EXPECT_EQ(pools->ref_count(), 1);
  {
    PoolAllocator<double> rebound(*first);
    EXPECT_EQ(rebound.collection(), pools);
    EXPECT_EQ(pools->ref_count(), 2);
    EXPECT_TRUE(rebound == *first);
  }
  EXPECT_EQ(pools->ref_count(), 1);
  // A default-constructed allocator gets its own collection, so it compares unequal.
  EXPECT_FALSE(*first == PoolAllocator<int>());

  int* kept = first->allocate(1);
  *kept = 42;
  PoolAllocator<int> second(*first);
  first.reset();  // The collection lives on in `second`.
  EXPECT_EQ(second.collection()->ref_count(), 1);
  EXPECT_EQ(*kept, 42);
  // `kept` is never given back: the collection's blocks go with `second`.

  PoolAllocator<int> assigned;
  assigned = second;
  EXPECT_EQ(assigned.collection(), second.collection());
  EXPECT_EQ(second.collection()->ref_count(), 2);
  // Self-assignment must not change the reference count.
  assigned = assigned;
  EXPECT_EQ(second.collection()->ref_count(), 2);
}

// A plain record for the vector test. Two hundred of them exceed the 64-element class limit, so
// vector growth also reaches the general allocator.
struct Arc {
  int ilabel, olabel;
  float weight;
  int nextstate;
};

// Each container rebinds the allocator to its own node or bucket types, mixing pooled and general
// requests under one shared collection.
TEST(PoolAllocatorTest, WorksUnderStandardContainers) {
  std::list<int, PoolAllocator<int>> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(i);
  ids.remove_if([](int i) { return i % 3 == 0; });
  for (int i = 0; i < 100; ++i) ids.push_front(-i);
  EXPECT_EQ(ids.size(), 300u);

  std::unordered_set<int, std::hash<int>, std::equal_to<int>,
                     PoolAllocator<int>>
      set;
  for (int i = 0; i < 5000; ++i) set.insert(i * 7);
  for (int i = 0; i < 5000; i += 2) set.erase(i * 7);
  EXPECT_EQ(set.size(), 2500u);
  EXPECT_EQ(set.count(7), 1u);
  EXPECT_EQ(set.count(14), 0u);

  std::vector<Arc, PoolAllocator<Arc>> arcs;
  for (int i = 0; i < 200; ++i) arcs.push_back(Arc{i, i, 0.5f, i + 1});
  EXPECT_EQ(arcs[150].nextstate, 151);
  std::vector<Arc, PoolAllocator<Arc>> copy(arcs);
  copy.resize(3);
  copy.shrink_to_fit();
  EXPECT_EQ(copy[2].ilabel, 2);

  std::map<int, std::string, std::less<int>,
           PoolAllocator<std::pair<const int, std::string>>>
      names;
  for (int i = 0; i < 100; ++i) names[i] = std::string(40, 'a' + i % 26);
  names.erase(names.begin(), names.find(50));
  EXPECT_EQ(names.size(), 50u);
}

}  // namespace
}  // namespace nlp_fst
