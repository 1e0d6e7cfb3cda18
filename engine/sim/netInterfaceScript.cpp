// Script switch of the network interface.
#include "console/console.h"
#include "platform/platformString.h"
#include "sim/netInterface.h"

// (enable) Whether connect and challenge requests are answered.
ConsoleFunction(allowConnections, void, 1, 1, "") { GNet->setAllowsConnections(Platform::atob(argv[1])); }
