#pragma once
// What the sockets layer tells the pacing wait: the descriptors whose
// readiness would give the next pass something to do.
#include <poll.h>

#include <vector>

namespace LinuxNet {
// Appends the datagram socket (readable), every tagged socket with
// something to wait for, and the plain sockets their owners read dry.
void addWaitDescriptors(std::vector<pollfd>& fds);
}  // namespace LinuxNet
