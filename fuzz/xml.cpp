// XML text of any bytes, cut at its first zero byte as a loaded file's is:
// the nesting check, the parse, and the printer over whatever was parsed.
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>

#include "fuzzTarget.h"
#include "persistence/xmlFormat.h"

FUZZ_TARGET(xml) {
  // The text up to its first zero byte in a buffer of exactly its size, as
  // a file's text reaches the parser, so a read past its end is caught.
  const char* bytes = reinterpret_cast<const char*>(data);
  const size_t length = strnlen(bytes, size);
  std::unique_ptr<char[]> text(new char[length + 1]);
  memcpy(text.get(), bytes, length);
  text[length] = 0;
  TiXmlDocument doc;
  const bool parsed = XmlFormat::parse(doc, text.get());
  std::string out;
  XmlFormat::print(doc, out);
  if (parsed && doc.RootElement()) corvex::fuzz::reached();
  return 0;
}
