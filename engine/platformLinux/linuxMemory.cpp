// Address-space reservations: anonymous private mappings that the kernel
// backs with pages only as they are touched.
#include <sys/mman.h>

#include "platform/platformMemory.h"

namespace Platform {
void* memReserve(size_t size) {
  void* area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return area == MAP_FAILED ? nullptr : area;
}

void memRelease(void* block, size_t size) {
  if (block) munmap(block, size);
}
}  // namespace Platform
