/*
 * Hands out pieces by advancing a used offset in the block at the head of a linked list. Pieces
 * are not released singly: freeBlocks, which the destructor also runs, ends them together. That
 * leaves the list empty, so alloc checks for a null head before using it.
 */
#include "core/blockAllocator.h"

#include <cstdio>
#include <cstdlib>

#include "platform/logSink.h"

BlockAllocator::BlockAllocator(S32 blockSize) : mBlockSize(blockSize > 0 ? blockSize : S32(kAlign)) {
  mCurBlock = newBlock(mBlockSize);
}

BlockAllocator::~BlockAllocator() { freeBlocks(); }

BlockAllocator::Block* BlockAllocator::newBlock(S32 size) {
  Block* b = static_cast<Block*>(malloc(sizeof(Block)));
  U8* data = static_cast<U8*>(malloc(size_t(size ? size : 1)));
  if (!b || !data) {
    // Interned texts and dictionary nodes cannot live without memory.
    fprintf(stderr, "BlockAllocator: out of memory (%d bytes)\n", size);
    abort();
  }
  b->next = nullptr;
  b->data = data;
  b->used = 0;
  b->size = size;
  return b;
}

void* BlockAllocator::alloc(S32 size) {
  if (size < 0) {
    Log::errorf("BlockAllocator::alloc - invalid size %d", size);
    return nullptr;
  }
  const U64 rounded = (U64(size) + kAlign - 1) & ~U64(kAlign - 1);
  if (size > mBlockSize) {
    // Oversized request: a block of its own, kept behind the current one so
    // the room left in the current block is not wasted.
    Block* big = newBlock(size);
    // Marked full, so that if this block becomes the head, the next non-empty request opens a
    // normal one.
    big->used = size;
    if (mCurBlock) {
      big->next = mCurBlock->next;
      mCurBlock->next = big;
    } else {
      mCurBlock = big;
    }
    return big->data;
  }
  // Compares the unrounded size, so a last piece may fit without its padding.
  if (!mCurBlock || U64(mCurBlock->used) + U64(size) > U64(mCurBlock->size)) {
    Block* b = newBlock(mBlockSize);
    b->next = mCurBlock;
    mCurBlock = b;
  }
  void* p = mCurBlock->data + mCurBlock->used;
  U64 used = U64(mCurBlock->used) + rounded;
  // With 8-byte alignment and a 20-byte block, an 18-byte piece rounds to 24 and is capped at 20.
  mCurBlock->used = S32(used < U64(mCurBlock->size) ? used : U64(mCurBlock->size));
  return p;
}

void BlockAllocator::freeBlocks() {
  while (mCurBlock) {
    // Saved first, since the link lives in the header freed below.
    Block* next = mCurBlock->next;
    free(mCurBlock->data);
    free(mCurBlock);
    mCurBlock = next;
  }
}

U32 BlockAllocator::getBlockCount() const {
  U32 n = 0;
  for (Block* b = mCurBlock; b; b = b->next) ++n;
  return n;
}
