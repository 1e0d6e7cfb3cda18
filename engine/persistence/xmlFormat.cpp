/*
 * Reads and prints XML around TinyXML, with bounds on nesting and attributes. parse first runs
 * measure over the raw text, a scan that follows the parser's own tag rules without building
 * nodes, and refuses what exceeds the bounds; then TinyXML builds the tree from a padded copy and
 * the entities in CDATA sections are decoded. print walks the tree and appends text with CR LF
 * line ends and three spaces per level. It escapes CDATA content as well as text and attribute
 * values, which is why parse has to decode it.
 */
#include "persistence/xmlFormat.h"

#include <strings.h>
#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "console/console.h"

namespace XmlFormat {

namespace {

// Bytes in the longest UTF-8 sequence the parser knows.
constexpr size_t kXmlLongestSequence = 4;

// The parser's character classes: bytes from 127 up count as letters.
bool isSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
bool isNameStart(char c) {
  // The character functions accept unsigned byte values only; a plain char may be negative for
  // bytes above 127.
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 127 || isalpha(u) || c == '_';
}
bool isNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 127 || isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':';
}

const char* skipSpace(const char* p) {
  while (*p && isSpace(*p)) ++p;
  return p;
}

// Just past the terminator, or the end of the text.
const char* past(const char* p, const char* terminator) {
  const char* found = strstr(p, terminator);
  // Without a terminator the result is the closing zero byte, which ends the scan in measure.
  return found ? found + strlen(terminator) : p + strlen(p);
}

// An attribute's value after its '=': quoted, or bare up to a blank, '/' or
// '>'. Null where the parser gives up (a quote inside a bare value).
const char* skipValue(const char* p) {
  p = skipSpace(p);
  if (*p == '"' || *p == '\'') {
    // Searches for the same kind of quote that opened the value, so the other kind may stand
    // inside it.
    const char* close = strchr(p + 1, *p);
    return close ? close + 1 : p + strlen(p);
  }
  // A bare value stops before '/' so that measure still sees the "/>" of a tag such as <a b=5/>.
  while (*p && !isSpace(*p) && *p != '/' && *p != '>') {
    if (*p == '"' || *p == '\'') return nullptr;
    ++p;
  }
  return p;
}

// "<?xml ... >": the parser reads its three known attributes with quoted
// values and steps over any other word up to a blank or '>'.
const char* skipDeclaration(const char* p) {
  while (*p) {
    if (*p == '>') return p + 1;
    // This may land on '>' or on the end of the text. Neither branch below then moves p, and the
    // tests at the top of the loop finish the work.
    p = skipSpace(p);
    if (!strncasecmp(p, "version", 7) || !strncasecmp(p, "encoding", 8) || !strncasecmp(p, "standalone", 10)) {
      while (isNameChar(*p)) ++p;
      p = skipSpace(p);
      if (*p != '=') return nullptr;
      p = skipValue(p + 1);
      if (!p) return nullptr;
    } else {
      while (*p && *p != '>' && !isSpace(*p)) ++p;
    }
  }
  return p;
}

// Appends one code point as one to four bytes; decodeEntities keeps it within 0x10FFFF. For 0xE9
// the second case gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// TinyXML decodes entities in plain text but leaves CDATA as written, while printNode escapes
// both. The recursion goes one call per level, which the depth check in parse bounds.
void decodeDataNodes(TiXmlNode* node) {
  for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (isData(child))
      child->SetValue(decodeEntities(child->ValueStr()));
    else if (child->ToElement())
      decodeDataNodes(child);
  }
}

void indent(U32 depth, std::string& out) { out.append(size_t(depth) * 3, ' '); }

}  // namespace

// Null is accepted, so callers can pass the first child of an empty element.
bool isText(const TiXmlNode* node) {
  const TiXmlText* text = node ? node->ToText() : nullptr;
  return text && !text->CDATA();
}

bool isData(const TiXmlNode* node) {
  const TiXmlText* text = node ? node->ToText() : nullptr;
  return text && text->CDATA();
}

// Finds the deepest nesting and the largest attribute count of one tag in a single pass. For <a><b
// x="1" y='2'/></a> the depth goes 1, 2, 1, 0 and the result is depth 2 with 2 attributes. A null
// from a skip function ends the scan with what was found so far.
Shape measure(const char* p) {
  Shape shape;
  U32 depth = 0;
  while (p && *p) {
    // The order of the tests matters: comments and CDATA sections must be recognised before the
    // unknown-node case, which would end them at their first '>' and count tags written inside
    // them.
    if (*p != '<') {
      ++p;
    } else if (!strncasecmp(p, "<?xml", 5)) {
      p = skipDeclaration(p + 5);
    } else if (!strncmp(p, "<!--", 4)) {
      p = past(p + 4, "-->");
    } else if (!strncmp(p, "<![CDATA[", 9)) {
      p = past(p + 9, "]]>");
    } else if (p[1] == '/') {
      // A stray end tag at depth zero is ignored; the unsigned depth would otherwise wrap to a
      // huge value.
      if (depth) --depth;
      p = past(p + 2, ">");
    } else if (!isNameStart(p[1])) {
      p = past(p + 1, ">");  // read over as an unknown node
    } else {
      if (++depth > shape.depth) shape.depth = depth;
      // The tag up to '>' or "/>": each '=' outside a value starts one
      // attribute's value.
      U32 attributes = 0;
      ++p;
      while (p && *p && *p != '>') {
        if (*p == '"' || *p == '\'') {
          // A quoted run outside a value is stepped over whole, so a '>' or '=' inside it neither
          // ends the tag nor counts.
          const char* close = strchr(p + 1, *p);
          p = close ? close + 1 : p + strlen(p);
        } else if (*p == '=') {
          ++attributes;
          p = skipValue(p + 1);
        } else if (p[0] == '/' && p[1] == '>') {
          --depth;
          // Moves onto the '>' so that both kinds of tag ending are stepped over by the same line
          // after the loop.
          ++p;
          break;
        } else {
          ++p;
        }
      }
      if (attributes > shape.attributes) shape.attributes = attributes;
      if (p && *p == '>') ++p;
    }
  }
  return shape;
}

// Nodes are added to what the document already holds, so the caller empties it first.
bool parse(TiXmlDocument& doc, const char* text) {
  // The check has to come before Parse, because TinyXML recurses for each nested element and deep
  // text would use up the call stack.
  const Shape shape = measure(text);
  if (shape.depth > MaxDepth || shape.attributes > MaxAttributes) {
    if (shape.depth > MaxDepth)
      Con::errorf("XML document - elements nest deeper than %u levels; the text is not read.", MaxDepth);
    else
      Con::errorf("XML document - an element has more than %u attributes; the text is not read.", MaxAttributes);
    // Sets the error on the document too, so a refused text reads as a failed parse to code that
    // asks the document.
    doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  // The parser steps over a UTF-8 sequence by its lead byte without looking
  // for the end, so a text ending in a lead byte would be read past: it gets
  // zero bytes beyond its end for the longest sequence.
  const size_t length = strlen(text);
  // The trailing () fills the array with zeros, so the copy below needs no terminator of its own.
  // A text of 10 bytes gets 15: its bytes, the closing zero and four more.
  std::unique_ptr<char[]> guarded(new char[length + 1 + kXmlLongestSequence]());
  memcpy(guarded.get(), text, length);
  doc.Parse(guarded.get());
  // Runs before the error is looked at, so the part of a tree built before a parse error is
  // decoded as well.
  decodeDataNodes(&doc);
  return !doc.Error();
}

std::string escape(const std::string& text) {
  std::string out;
  TiXmlBase::EncodeString(text, &out);
  return out;
}

// Decodes in one pass and copies anything that is not a complete reference as it stands:
// "&lt;&#65;&x" becomes "<A&x". Decoded output is not read again, so "&amp;lt;" gives "&lt;".
std::string decodeEntities(const std::string& text) {
  static const struct {
    const char* name;
    char value;
  } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool done = false;
    for (const auto& e : named) {
      size_t len = strlen(e.name);
      if (text.compare(i, len, e.name) == 0) {
        out += e.value;
        i += len;
        done = true;
        break;
      }
    }
    if (!done && i + 2 < text.size() && text[i + 1] == '#') {
      bool hex = text[i + 2] == 'x';
      size_t j = i + (hex ? 3 : 2);
      unsigned long cp = 0;
      size_t digits = 0;
      // Eight digits at most keep cp within 32 bits even in hexadecimal. A longer number then
      // fails the ';' test below and stays as text.
      for (; j < text.size() && digits < 8; ++j, ++digits) {
        char c = text[j];
        int d = isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && isxdigit(static_cast<unsigned char>(c)) ? (tolower(c) - 'a' + 10)
                                                                  : -1;
        if (d < 0) break;
        cp = cp * (hex ? 16 : 10) + unsigned(d);
      }
      // Zero is refused because it would put a zero byte into the text, and values above 0x10FFFF
      // are not code points.
      if (digits && j < text.size() && text[j] == ';' && cp > 0 && cp <= 0x10FFFF) {
        appendUtf8(out, cp);
        i = j + 1;
        done = true;
      }
    }
    // Copies the lone '&' and moves on by one byte, so the loop advances on every pass.
    if (!done) out += text[i++];
  }
  return out;
}

void printNode(const TiXmlNode* node, U32 depth, std::string& out) {
  if (const TiXmlElement* element = node->ToElement()) {
    indent(depth, out);
    out += '<';
    out += element->ValueStr();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      // escape turns both kinds of quote into entities, so neither choice can end the value early;
      // a"b is written as 'a&quot;b'.
      char quote = a->ValueStr().find('"') == std::string::npos ? '"' : '\'';
      out += ' ';
      out += a->NameTStr();
      out += '=';
      out += quote;
      out += escape(a->ValueStr());
      out += quote;
    }
    const TiXmlNode* first = element->FirstChild();
    if (!first) {
      out += " />";
    } else if (first == element->LastChild() && isText(first)) {
      out += '>';
      printNode(first, depth + 1, out);
      out += "</";
      out += element->ValueStr();
      out += '>';
    } else {
      out += '>';
      for (const TiXmlNode* child = first; child; child = child->NextSibling()) {
        // Text gets no line break before it, since the break would be read back as part of the
        // text.
        if (!isText(child)) out += "\r\n";
        printNode(child, depth + 1, out);
      }
      out += "\r\n";
      indent(depth, out);
      out += "</";
      out += element->ValueStr();
      out += '>';
    }
  } else if (const TiXmlText* text = node->ToText()) {
    if (text->CDATA()) {
      out += "<![CDATA[";
      // Escaping '>' keeps the content from closing the section: "a]]>b" is written as "a]]&gt;b",
      // and decodeDataNodes restores it on reading.
      out += escape(text->ValueStr());
      out += "]]>";
    } else {
      out += escape(text->ValueStr());
    }
  } else if (const TiXmlComment* comment = node->ToComment()) {
    indent(depth, out);
    out += "<!--";
    // Comment text is written as it stands, because the parser does not decode entities in
    // comments.
    out += comment->ValueStr();
    out += "-->";
  } else if (const TiXmlDeclaration* decl = node->ToDeclaration()) {
    out += "<?xml ";
    const struct {
      const char* name;
      const char* value;
    } parts[] = {{"version", decl->Version()}, {"encoding", decl->Encoding()}, {"standalone", decl->Standalone()}};
    for (const auto& part : parts) {
      // Parts that are empty are left out of the declaration.
      if (!part.value || !*part.value) continue;
      out += part.name;
      out += "=\"";
      out += part.value;
      out += "\" ";
    }
    out += "?>";
  } else if (const TiXmlUnknown* unknown = node->ToUnknown()) {
    indent(depth, out);
    out += '<';
    out += unknown->ValueStr();
    out += '>';
  }
}

// Appends to out without clearing it, and ends each top-level node with CR LF.
void print(const TiXmlDocument& doc, std::string& out) {
  for (const TiXmlNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
    printNode(node, 0, out);
    out += "\r\n";
  }
}

}  // namespace XmlFormat
