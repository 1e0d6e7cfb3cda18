#include <gtest/gtest.h>

#include <string>

#include "core/tVector.h"

TEST(Vector, CapacityFollowsCountInStepsOf16) {
  struct Case { U32 count; U32 capacity; };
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
