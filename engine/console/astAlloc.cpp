// Scratch memory of the compiler: a chain of blocks handed out in order and
// released all together.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/compiler.h"

namespace {

// Hands out zeroed pieces of the newest block, in steps of 16 bytes, and starts another block of
// at least 64 KB when a piece does not fit. A reset frees the whole chain, so no pointer handed
// out earlier may be used after it.
struct Block {
  Block* next;
  size_t size;
  size_t used;
  alignas(16) unsigned char data[1];
};

constexpr size_t kBlockSize = 64 * 1024;
Block* gBlocks = nullptr;

Block* newBlock(size_t need) {
  size_t size = need > kBlockSize ? need : kBlockSize;
  void* mem = std::malloc(offsetof(Block, data) + size);
  if (!mem) throw std::bad_alloc();
  Block* block = static_cast<Block*>(mem);
  block->next = gBlocks;
  block->size = size;
  block->used = 0;
  gBlocks = block;
  return block;
}

}  // namespace

void* consoleAlloc(U32 size) {
  // Rounds up to a multiple of 16, so 20 becomes 32; a request for 0 still takes 16 bytes.
  size_t need = (size_t(size) + 15) & ~size_t(15);
  if (need == 0) need = 16;
  Block* block = gBlocks;
  if (!block || block->size - block->used < need) block = newBlock(need);
  void* out = block->data + block->used;
  block->used += need;
  std::memset(out, 0, need);
  return out;
}

void consoleAllocReset() {
  while (gBlocks) {
    Block* next = gBlocks->next;
    std::free(gBlocks);
    gBlocks = next;
  }
}

