// The TCP object's line splitting on any bytes cut at any places.
#include "fuzzTarget.h"
#include "socketFeedFuzz.h"

FUZZ_TARGET(tcpLines) { return fuzzSocketObject<TCPObject>(data, size); }
