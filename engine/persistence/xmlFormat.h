#pragma once
// Reading and printing of XML documents over TinyXML. TinyXML keeps CDATA
// sections as text nodes with a flag; here they are "data" nodes. The
// printer is our own: the files it writes have a fixed layout (three spaces
// per level, CR LF line ends) that scripts and saved files rely on.
#include <string>

#include "platform/types.h"

class TiXmlDocument;
class TiXmlNode;

namespace XmlFormat {

// Deepest element nesting a document may have. TinyXML parses by recursion,
// so deeper input is refused before it is parsed.
constexpr U32 MaxDepth = 256;

// Whether the node is a text node (not a data node) or a data node.
bool isText(const TiXmlNode* node);
bool isData(const TiXmlNode* node);

// Most attributes one element may have. The library looks up every
// attribute it reads or sets among those already there, so an element's
// cost grows with the square of its attribute count; more is refused.
constexpr U32 MaxAttributes = 1024;

// The greatest element nesting of a text and the most attributes on one of
// its elements, counted the way the parser reads them.
struct Shape {
  U32 depth = 0;
  U32 attributes = 0;
};
Shape measure(const char* text);

// Parses text into the document (which should be empty). False with the
// document's error set when the text is malformed, nested too deeply or
// has an element with too many attributes.
// Entity references inside data nodes are decoded as in element text.
bool parse(TiXmlDocument& doc, const char* text);

// The document (or a node, at the given depth) in the saved-file layout.
void print(const TiXmlDocument& doc, std::string& out);
void printNode(const TiXmlNode* node, U32 depth, std::string& out);

// Text escaped as the library escapes element text and attribute values.
std::string escape(const std::string& text);
// Entity references (&amp; &lt; &gt; &quot; &apos; &#N; &#xN;) decoded;
// anything else is kept as it stands.
std::string decodeEntities(const std::string& text);

}  // namespace XmlFormat
