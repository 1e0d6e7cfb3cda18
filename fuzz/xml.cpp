// XML text of any bytes: the nesting check, the parse, and the printer over
// whatever was parsed.
#include <tinyxml.h>

#include <string>

#include "fuzzTarget.h"
#include "persistence/xmlFormat.h"

FUZZ_TARGET(xml) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument doc;
  XmlFormat::parse(doc, text.c_str());
  std::string out;
  XmlFormat::print(doc, out);
  return 0;
}
