// Script methods of HTTPObject; the answer's body arrives through onLine.
#include "console/console.h"
#include "game/net/httpObject.h"

// (address, path [, query]) Fetches the document with a GET request.
ConsoleMethod(HTTPObject, get, void, 2, 3, "") { object->get(argv[2], argv[3], argc > 4 ? argv[4] : nullptr); }

// (address, path, query, post) Sends the form text with a POST request.
ConsoleMethod(HTTPObject, post, void, 4, 4, "") { object->post(argv[2], argv[3], argv[4], argv[5]); }
