// Random bytes from the kernel's generator (getrandom), which blocks only
// until the pool is first initialised at boot.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "platform/platformRandom.h"

namespace Platform {

bool getRandomBytes(void* buffer, U32 size) {
  U8* out = static_cast<U8*>(buffer);
  U32 done = 0;
  while (done < size) {
    const ssize_t n = getrandom(out + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      Con::errorf("Platform::getRandomBytes - no random bytes from the system: %s", std::strerror(errno));
      return false;
    }
    done += U32(n);
  }
  return true;
}

}  // namespace Platform
