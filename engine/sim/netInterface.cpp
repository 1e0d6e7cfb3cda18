#include "sim/netInterface.h"

namespace {
NetInterface gDefaultNet;
}

NetInterface* GNet = &gDefaultNet;
