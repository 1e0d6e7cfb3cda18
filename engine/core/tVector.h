/*
 * Keeps the elements in one contiguous block and treats changes of count and changes of capacity
 * separately. resize() fits the block to the count, so it can shrink or free it, while growTo()
 * calls resize() only when the count exceeds the capacity and otherwise leaves the block alone.
 * Appending and inserting go through growTo(), so either can move the block and invalidate
 * pointers into it; erasing keeps the block in place.
 */
#pragma once
// Growable array. Capacity is always 0 or a multiple of 16 elements and every
// change of storage goes through VectorResize. Trivially copyable elements
// move as raw bytes; other element types keep the same capacity rules but are
// moved with their constructors.
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/types.h"

bool VectorResize(U32* count, U32* capacity, void** array, U32 newCount, U32 elemSize);

template <class T>
class Vector {
  // Chosen at compile time. With kRaw, added elements hold whatever bytes the block had, and no
  // constructor or destructor runs for them.
  static constexpr bool kRaw = std::is_trivially_copyable_v<T>;
  U32 mElementCount = 0;
  U32 mArraySize = 0;
  T* mArray = nullptr;

  // Grow or shrink the storage to hold n elements and set the count to n.
  // For non-trivial types, elements past n are destroyed and new ones are
  // value-initialised.
  void resize(U32 n) {
    if constexpr (kRaw) {
      VectorResize(&mElementCount, &mArraySize, reinterpret_cast<void**>(&mArray), n, sizeof(T));
    } else {
      U32 oldCount = mElementCount;
      // Runs before the block is replaced, so the moves below meet only live elements. When
      // growing, n is at least oldCount and nothing is destroyed.
      for (U32 i = n; i < oldCount; ++i) mArray[i].~T();
      // Rounds up to a multiple of 16: 1 gives 16, 16 stays 16 and 17 gives 32.
      U32 cap = n ? ((n + 15) & ~15u) : 0;
      if (cap != mArraySize) {
        T* fresh = cap ? static_cast<T*>(::operator new(size_t(cap) * sizeof(T))) : nullptr;
        U32 keep = oldCount < n ? oldCount : n;
        for (U32 i = 0; i < keep; ++i) {
          new (&fresh[i]) T(std::move(mArray[i]));
          mArray[i].~T();
        }
        ::operator delete(mArray);
        mArray = fresh;
        mArraySize = cap;
      }
      for (U32 i = oldCount; i < n; ++i) new (&mArray[i]) T();
      mElementCount = n;
    }
  }
  // Sets the count in either direction without giving storage back. Growth is by steps of 16, not
  // by doubling: appending one at a time reallocates at the 17th element, the 33rd and so on, so
  // call reserve() before long runs.
  void growTo(U32 n) {
    if (n > mArraySize) resize(n);
    else if constexpr (!kRaw) {
      for (U32 i = mElementCount; i < n; ++i) new (&mArray[i]) T();
      for (U32 i = n; i < mElementCount; ++i) mArray[i].~T();
      mElementCount = n;
    } else {
      mElementCount = n;
    }
  }

 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;

  Vector() = default;
  explicit Vector(U32 reserveCount) { if (reserveCount) reserve(reserveCount); }
  Vector(const Vector& p) { *this = p; }
  Vector(Vector&& p) noexcept { swap(p); }
  ~Vector() { resize(0); }

  // The new capacity follows the count of p, not its capacity: copying 3 elements from a block of
  // 64 gives room for 16. The self check matters because the other path destroys its own elements
  // first.
  Vector& operator=(const Vector& p) {
    if (this == &p) return *this;
    if constexpr (kRaw) {
      resize(p.mElementCount);
      if (p.mElementCount) memcpy(mArray, p.mArray, size_t(p.mElementCount) * sizeof(T));
    } else {
      resize(0);
      resize(p.mElementCount);
      for (U32 i = 0; i < p.mElementCount; ++i) mArray[i] = p.mArray[i];
    }
    return *this;
  }
  Vector& operator=(Vector&& p) noexcept { if (this != &p) { resize(0); swap(p); } return *this; }

  void swap(Vector& p) noexcept {
    std::swap(mElementCount, p.mElementCount);
    std::swap(mArraySize, p.mArraySize);
    std::swap(mArray, p.mArray);
  }

  U32 size() const { return mElementCount; }
  U32 capacity() const { return mArraySize; }
  bool empty() const { return mElementCount == 0; }
  T* address() const { return mArray; }
  T* begin() { return mArray; }
  T* end() { return mArray + mElementCount; }
  const T* begin() const { return mArray; }
  const T* end() const { return mArray + mElementCount; }
  T& operator[](U32 i) { return mArray[i]; }
  const T& operator[](U32 i) const { return mArray[i]; }
  T& first() { return mArray[0]; }
  T& last() { return mArray[mElementCount - 1]; }
  const T& first() const { return mArray[0]; }
  const T& last() const { return mArray[mElementCount - 1]; }
  T& front() { return first(); }
  T& back() { return last(); }

  void push_back(const T& x) {
    T copy(x);  // x may live inside this vector
    growTo(mElementCount + 1);
    mArray[mElementCount - 1] = std::move(copy);
  }
  void push_front(const T& x) { insert(0, x); }
  void increment(U32 n = 1) { growTo(mElementCount + n); }
  // Removing more than there is empties the vector instead of wrapping the unsigned count.
  void decrement(U32 n = 1) { setSize(n < mElementCount ? mElementCount - n : 0); }
  void pop_back() { setSize(mElementCount < 2 ? 0 : mElementCount - 1); }
  void pop_front() { if (mElementCount) erase(U32(0)); }
  void setSize(U32 n) { growTo(n); }
  void reserve(U32 n) {
    if (n <= mArraySize) return;
    U32 oldCount = mElementCount;
    // resize() also raises the count, so the old one is put back. For non-trivial types the extra
    // elements it built are destroyed again, because storage past the count must hold no live
    // objects.
    resize(n);
    if constexpr (kRaw) mElementCount = oldCount;
    else { for (U32 i = oldCount; i < n; ++i) mArray[i].~T(); mElementCount = oldCount; }
  }
  void compact() { resize(mElementCount); }
  // Keeps the block for reuse; a compact() afterwards frees it.
  void clear() {
    if constexpr (!kRaw) for (U32 i = 0; i < mElementCount; ++i) mArray[i].~T();
    mElementCount = 0;
  }

  // Opens a slot at index, which must not exceed the count. A raw type finds old bytes in the
  // slot, so the caller has to fill it; other types find a fresh T().
  void insert(U32 index) {
    growTo(mElementCount + 1);
    if constexpr (kRaw) {
      memmove(&mArray[index + 1], &mArray[index], size_t(mElementCount - index - 1) * sizeof(T));
    } else {
      for (U32 i = mElementCount - 1; i > index; --i) mArray[i] = std::move(mArray[i - 1]);
      mArray[index] = T();
    }
  }
  void insert(U32 index, const T& x) {
    T copy(x);
    insert(index);
    mArray[index] = std::move(copy);
  }
  // The index must be below the count, or the unsigned length of the tail wraps. Order is kept and
  // so is the capacity.
  void erase(U32 index) {
    if constexpr (kRaw) {
      memmove(&mArray[index], &mArray[index + 1], size_t(mElementCount - index - 1) * sizeof(T));
      mElementCount--;
    } else {
      for (U32 i = index; i + 1 < mElementCount; ++i) mArray[i] = std::move(mArray[i + 1]);
      setSize(mElementCount - 1);
    }
  }
  void erase(T* it) { erase(U32(it - mArray)); }
  // Replace the element with the last one (order not kept).
  void erase_fast(U32 index) {
    // The last element is dropped without being moved onto itself.
    if (index + 1 < mElementCount) mArray[index] = std::move(mArray[mElementCount - 1]);
    setSize(mElementCount - 1);
  }
  bool contains(const T& x) const {
    for (U32 i = 0; i < mElementCount; ++i) if (mArray[i] == x) return true;
    return false;
  }
  S32 find_next(const T& x, U32 start = 0) const {
    for (U32 i = start; i < mElementCount; ++i) if (mArray[i] == x) return S32(i);
    return -1;
  }
};
