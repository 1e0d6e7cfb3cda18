// Script switch of the packet protocol's log lines.
#include "console/console.h"
#include "platform/platformString.h"
#include "sim/connectionProtocol.h"

// (enable) Logs every header built and every packet received and acknowledged.
ConsoleFunction(QNetSetLogging, void, 1, 1, "") { ConnectionProtocol::setLogging(Platform::atob(argv[1])); }
