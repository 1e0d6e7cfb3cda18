// Script method of SimpleNetObject.
#include "console/console.h"
#include "sim/simpleNetObject.h"

// (text) Sends a new text to every client.
ConsoleMethod(SimpleNetObject, setMessage, void, 1, 1, "") { object->setMessage(argv[2]); }
