#pragma once
// Warnings a remote peer can cause at will (oversized datagrams, over-long
// lines) would otherwise fill the log, the terminal and every remote console
// listener: each kind prints at most one line per interval, and the next
// line that gets through says how many were held back meanwhile.
#include "console/console.h"
#include "platform/types.h"

namespace Con {

class WarningThrottle {
 public:
  explicit WarningThrottle(ConsoleLogEntry::Type type = ConsoleLogEntry::Network, U32 intervalMs = 1000)
      : mType(type), mInterval(intervalMs) {}

  // A warning (printf format) of this kind: printed, or only counted when
  // one was printed less than the interval ago.
  void warnf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // The decision at time now (milliseconds): true when a line may print;
  // held then receives the number held back since the last printed line.
  bool admit(U32 now, U32& held);

 private:
  ConsoleLogEntry::Type mType;
  U32 mInterval;
  U32 mLastPrinted = 0;
  bool mAnyPrinted = false;
  U32 mHeld = 0;
};

}  // namespace Con
