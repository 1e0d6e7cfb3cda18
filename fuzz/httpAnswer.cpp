// The HTTP object's answer parser (status line, headers, chunked coding) on
// any bytes cut at any places.
#include "fuzzTarget.h"
#include "game/net/httpObject.h"
#include "socketFeedFuzz.h"

FUZZ_TARGET(httpAnswer) { return fuzzSocketObject<HTTPObject>(data, size); }
