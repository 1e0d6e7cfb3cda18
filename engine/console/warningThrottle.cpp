/*
 * The decision to print is made before any formatting, so a warning held back costs only a count.
 */
#include "console/warningThrottle.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

namespace Con {

bool WarningThrottle::admit(U32 now, U32& held) {
  held = 0;
  // The unsigned difference survives a wrap of the clock, and mAnyPrinted lets the first warning
  // through whatever the time is.
  if (mAnyPrinted && now - mLastPrinted < mInterval) {
    if (mHeld < 0xFFFFFFFFu) ++mHeld;
    return false;
  }
  held = mHeld;
  mHeld = 0;
  mAnyPrinted = true;
  mLastPrinted = now;
  return true;
}

void WarningThrottle::warnf(const char* fmt, ...) {
  U32 held = 0;
  if (!admit(Platform::getRealMilliseconds(), held)) return;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (held)
    Con::warnfTyped(mType, "%s (%u more like this were not shown)", line, held);
  else
    Con::warnfTyped(mType, "%s", line);
}

}  // namespace Con
