// Script function of the memory routines.
#include "platform/platformMemory.h"

#include "console/console.h"

ConsoleFunction(FreeMemoryDump, void, 0, 0, "() Print the free-block statistics of the page allocator.") {
  Platform::freeMemoryDump();
}
