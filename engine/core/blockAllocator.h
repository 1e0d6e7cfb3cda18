#pragma once
// Bump allocator: many small pieces carved from large blocks and freed all at
// once. Pieces are aligned for pointers, so nodes holding pointers may be
// carved from it as well as texts.
#include "platform/types.h"

class BlockAllocator {
 public:
  explicit BlockAllocator(S32 blockSize);
  ~BlockAllocator();
  BlockAllocator(const BlockAllocator&) = delete;
  BlockAllocator& operator=(const BlockAllocator&) = delete;

  // A piece of `size` bytes, valid until freeBlocks. A request larger than the
  // block size gets a block of its own. Null for a negative size.
  void* alloc(S32 size);
  // Frees every block; the allocator stays usable and starts a new block on
  // the next alloc.
  void freeBlocks();

  S32 getBlockSize() const { return mBlockSize; }
  // Number of blocks held (for tests and memory reports).
  U32 getBlockCount() const;

  static constexpr U32 kAlign = sizeof(void*);

 private:
  struct Block {
    Block* next;  // the older block
    U8* data;
    S32 used;
    S32 size;
  };
  Block* newBlock(S32 size);

  Block* mCurBlock = nullptr;
  S32 mBlockSize;
};
