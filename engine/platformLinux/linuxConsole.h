#pragma once
// What the console window tells the pacing wait: the terminal, while it
// takes typed lines.
#include <poll.h>

#include <vector>

namespace LinuxConsole {
// Appends standard input (readable) while the console window reads it and
// it has not reached its end.
void addWaitDescriptors(std::vector<pollfd>& fds);
}  // namespace LinuxConsole
