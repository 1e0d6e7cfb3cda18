// Script methods of NetKart and NetDuck.
#include "console/console.h"
#include "kart/netKart.h"
#include "platform/platformString.h"

// (id) Binds the kart (or duck) record. The id is checked whole: an 8-bit
// cut would bind 257 as kart 1.
ConsoleMethod(NetKart, setKart, void, 1, 1, "") {
  const S32 id = Platform::atoi(argv[2]);
  if (!object->setKart(id)) Con::errorf("NetKart.setKart(ID): Invalid kart ID %d", id);
}

// Unbinds the record; the record keeps its reference to this object.
ConsoleMethod(NetKart, clearKart, void, 0, 0, "") { object->clearKart(); }
