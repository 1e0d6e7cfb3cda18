/*
 * Checks the count and capacity rules of Vector, for plain elements and for std::string. Capacity
 * moves in steps of 16 and grows on demand, while lowering the count leaves the storage alone;
 * compact and assignment are what give storage back here. The last test runs one operation per row
 * from a chosen starting state.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tVector.h"

TEST(Vector, CapacityFollowsCountInStepsOf16) {
  struct Case { U32 count; U32 capacity; };
  // The capacity is the count rounded up to a multiple of 16: 17 gives 32 and 100 gives 112.
  const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 48}, {100, 112}};
  for (const Case& c : cases) {
    Vector<int> v;
    for (U32 i = 0; i < c.count; ++i) v.push_back(int(i));
    EXPECT_EQ(v.size(), c.count);
    EXPECT_EQ(v.capacity(), c.capacity) << "count " << c.count;
    EXPECT_EQ(v.last(), int(c.count - 1));
  }
}

TEST(Vector, ShrinkRulesAndStorage) {
  // The constructor argument asks for room, not elements: 5 is rounded up to 16 and the count
  // stays 0.
  Vector<int> v(5);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.capacity(), 16u);
  v.setSize(40);
  EXPECT_EQ(v.capacity(), 48u);
  v.setSize(3);  // only the count shrinks
  EXPECT_EQ(v.capacity(), 48u);
  v.compact();
  EXPECT_EQ(v.capacity(), 16u);
  v.decrement(10);
  EXPECT_EQ(v.size(), 0u);
  // Compacting an empty vector frees the array altogether, so the address becomes null and the
  // next push_back has to allocate again.
  v.compact();
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(v.address(), nullptr);
  v.push_back(7);
  v.pop_back();
  EXPECT_EQ(v.size(), 0u);
  v.push_back(1);
  v.push_back(2);
  v.pop_back();
  EXPECT_EQ(v.size(), 1u);
}

TEST(Vector, InsertEraseAndCopy) {
  Vector<int> v;
  for (int i = 0; i < 5; ++i) v.push_back(i);
  // 0 1 2 3 4 becomes 0 1 99 2 3 4, and the erase then drops the leading 0.
  v.insert(2, 99);
  v.erase(U32(0));
  const int expect[] = {1, 99, 2, 3, 4};
  ASSERT_EQ(v.size(), 5u);
  for (U32 i = 0; i < 5; ++i) EXPECT_EQ(v[i], expect[i]);
  Vector<int> w;
  w = v;
  EXPECT_EQ(w.size(), 5u);
  EXPECT_EQ(w[1], 99);
  v.push_back(v[0]);  // an element of the vector itself survives the growth
  EXPECT_EQ(v.last(), 1);
}

TEST(Vector, NonTrivialElementsKeepTheSameCapacityRules) {
  Vector<std::string> v;
  // Strings of 40 characters normally keep their text on the heap, so an element moved or released
  // wrongly is likely to show.
  for (int i = 0; i < 20; ++i) v.push_back(std::string(40, char('a' + i)));
  EXPECT_EQ(v.capacity(), 32u);
  v.erase(U32(0));
  EXPECT_EQ(v[0], std::string(40, 'b'));
  v.insert(1, "x");
  EXPECT_EQ(v[1], "x");
  Vector<std::string> w(v);
  EXPECT_EQ(w.size(), 20u);
  v.clear();
  EXPECT_EQ(v.capacity(), 32u);
}

// Each operation from a vector holding `count` elements in `capacity`.
TEST(Vector, CountAndCapacityAfterEachOperation) {
  struct Case {
    const char* op;
    U32 count, capacity;
    void (*apply)(Vector<U8>&);
    U32 expectCount, expectCapacity;
  };
  // In the last row, assignment does not keep the target's larger storage: 48 becomes 16 for 3
  // elements.
  const Case cases[] = {
      {"reserve(40)", 0, 0, [](Vector<U8>& v) { v.reserve(40); }, 0, 48},
      {"reserve(10)", 5, 32, [](Vector<U8>& v) { v.reserve(10); }, 5, 32},
      {"reserve(33)", 5, 32, [](Vector<U8>& v) { v.reserve(33); }, 5, 48},
      {"setSize(0)", 20, 32, [](Vector<U8>& v) { v.setSize(0); }, 0, 32},
      {"setSize(33)", 20, 32, [](Vector<U8>& v) { v.setSize(33); }, 33, 48},
      {"compact", 0, 32, [](Vector<U8>& v) { v.compact(); }, 0, 0},
      {"compact", 17, 64, [](Vector<U8>& v) { v.compact(); }, 17, 32},
      {"increment(16)", 16, 16, [](Vector<U8>& v) { v.increment(16); }, 32, 32},
      {"increment(1)", 15, 16, [](Vector<U8>& v) { v.increment(); }, 16, 16},
      {"decrement(5)", 3, 16, [](Vector<U8>& v) { v.decrement(5); }, 0, 16},
      {"decrement(3)", 3, 16, [](Vector<U8>& v) { v.decrement(3); }, 0, 16},
      {"decrement(2)", 3, 16, [](Vector<U8>& v) { v.decrement(2); }, 1, 16},
      {"pop_back", 1, 16, [](Vector<U8>& v) { v.pop_back(); }, 0, 16},
      {"pop_back", 0, 16, [](Vector<U8>& v) { v.pop_back(); }, 0, 16},
      {"clear", 40, 48, [](Vector<U8>& v) { v.clear(); }, 0, 48},
      {"push_back", 16, 16, [](Vector<U8>& v) { v.push_back(1); }, 17, 32},
      {"assign 3", 40, 48, [](Vector<U8>& v) { Vector<U8> s; s.setSize(3); v = s; }, 3, 16},
  };
  for (const Case& c : cases) {
    Vector<U8> v;
    // The capacity is set before the count, because setSize alone would stop at the smallest step
    // that fits, and a row such as 17 in 64 could not be built. With capacity 0 the reserve is
    // left out and the vector starts without storage.
    if (c.capacity) v.reserve(c.capacity);
    v.setSize(c.count);
    ASSERT_EQ(v.capacity(), c.capacity) << c.op;
    c.apply(v);
    EXPECT_EQ(v.size(), c.expectCount) << c.op << " from " << c.count << "/" << c.capacity;
    EXPECT_EQ(v.capacity(), c.expectCapacity) << c.op << " from " << c.count << "/" << c.capacity;
    EXPECT_EQ(v.address() == nullptr, c.expectCapacity == 0) << c.op;
  }
}
