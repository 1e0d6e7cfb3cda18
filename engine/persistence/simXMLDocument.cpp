/*
 * Gives scripts an XML document that wraps a TinyXML tree and a cursor into it. Loading empties
 * the old tree, reads the whole file, turns line ends into LF and hands the text to
 * XmlFormat::parse; saving prints the tree through XmlFormat::print and writes it to the
 * preferences path. Moves push, replace or pop entries on the element stack, and the reading and
 * building calls mostly act on its top. The stack and the current attribute are plain pointers
 * into the tree, so code that clears or deletes the tree must clear both with it. The script
 * methods at the end are thin wrappers that copy returned text out of the tree.
 */
#include "persistence/simXMLDocument.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/dynamicTypes.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/wholeFile.h"
#include "persistence/xmlFormat.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(SimXMLDocument);

namespace {
}  // namespace

SimXMLDocument::SimXMLDocument() = default;

// Covers an object destroyed without onRemove; after onRemove the pointer is null and the delete
// does nothing.
SimXMLDocument::~SimXMLDocument() { delete mDocument; }

// The tree is made on registration, not in the constructor, so before this call mDocument is null
// and the methods below have to test for it.
bool SimXMLDocument::onAdd() {
  if (!Parent::onAdd()) return false;
  if (!mDocument) mDocument = new TiXmlDocument;
  return true;
}

// The stack and the attribute point at nodes the document owns, so they are dropped before it is
// deleted.
void SimXMLDocument::onRemove() {
  Parent::onRemove();
  mElementStack.clear();
  mCurrentAttribute = nullptr;
  delete mDocument;
  mDocument = nullptr;
}

// An exhausted cursor (null top) gives null here, not the document, so callers must test the
// result. Falling back to the document would make a finished sibling walk continue at the root.
TiXmlNode* SimXMLDocument::parentNode() const {
  if (!mElementStack.empty()) return mElementStack.last();
  return mDocument;
}

// Clear frees the nodes, which would leave the stack and the attribute pointing at freed memory if
// they were kept.
void SimXMLDocument::reset() {
  if (mDocument) mDocument->Clear();
  mElementStack.clear();
  mCurrentAttribute = nullptr;
}

bool SimXMLDocument::roomForChild(const char* method) const {
  // The new element would sit at level size + 1, so a stack that already holds MaxDepth entries is
  // full. XmlFormat::parse applies the same bound when text is read.
  if (mElementStack.size() < XmlFormat::MaxDepth) return true;
  Con::errorf("SimXMLDocument::%s - elements may nest at most %u deep.", method, XmlFormat::MaxDepth);
  return false;
}

//-----------------------------------------------------------------------------
// Files

bool SimXMLDocument::loadDocument(const char* path) {
  WholeFile::Text text;
  bool refused = false;
  // loadFile has already emptied the document, so a failed read leaves no nodes, just an error
  // that getErrorDesc can report.
  if (!WholeFile::readFile(path, text, "SimXMLDocument::loadFile", refused)) {
    mDocument->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  // Line ends read as LF, as the library's own file loading does.
  const char* bytes = text.c_str();
  // Copies the text with CR LF pairs and lone CRs turned into LF: the six bytes "a\r\nb\rc" become
  // the five bytes "a\nb\nc".
  std::string normal;
  normal.reserve(text.size);
  for (U32 i = 0; i < text.size; ++i) {
    if (bytes[i] == '\r') {
      normal += '\n';
      // The bound is tested first, so a CR as the last byte does not look past the end of the
      // text.
      if (i + 1 < text.size && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] != '\0') {
      normal += bytes[i];
    } else {
      break;  // the parser reads text up to its first zero byte
    }
  }
  // The raw text is given up before the tree is built; bytes pointed into it and must not be used
  // below this line.
  text = WholeFile::Text();
  // TinyXML keeps a document's file name as the document's value.
  mDocument->SetValue(path);
  return XmlFormat::parse(*mDocument, normal.c_str());
}

// The old content goes first, so a failed load leaves an empty document. A copy at the preferences
// path, where saveFile writes, is preferred when the resource manager finds one; otherwise the
// path is passed on as the script gave it, not in its expanded form.
bool SimXMLDocument::loadFile(const char* path) {
  reset();
  if (!mDocument) return false;
  char expanded[1024];
  // A path that can't be expanded becomes an empty string, which skips the preferences lookup and
  // goes straight to the given path.
  if (!Con::expandScriptPath(expanded, sizeof expanded, path)) expanded[0] = 0;
  StringTableEntry prefs = expanded[0] ? getPrefsPath(Platform::stripBasePath(expanded)) : nullptr;
  if (prefs && *prefs && ResourceManager && ResourceManager->find(prefs)) return loadDocument(prefs);
  return loadDocument(path);
}

// The output goes to the preferences path derived from the argument, not to the argument itself,
// and loadFile looks there first, so a saved document is the one loaded next under the same name.
bool SimXMLDocument::saveFile(const char* path) {
  if (!mDocument) return false;
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof expanded, path) || !expanded[0]) return false;
  StringTableEntry prefs = getPrefsPath(Platform::stripBasePath(expanded));
  if (!prefs || !*prefs) return false;
  SafeFile file;
  if (!ConsoleLib::isValidWriteFileName(prefs) || !file.open(prefs, "SimXMLDocument::saveFile")) {
    Con::errorf("Unable to open file '%s for writing.", prefs);
    return false;
  }
  std::string text;
  XmlFormat::print(*mDocument, text);
  file.stream().write(U32(text.size()), text.data());
  // The result of the commit decides what the caller sees; until this point nothing has been
  // reported as saved.
  return file.commit();
}

// The result of the parse is dropped here; callers ask getErrorDesc whether it failed.
void SimXMLDocument::parse(const char* text) {
  reset();
  if (mDocument) XmlFormat::parse(*mDocument, text);
}

const char* SimXMLDocument::getErrorDesc() const {
  if (!mDocument) return "No document";
  return mDocument->Error() ? mDocument->ErrorDesc() : "";
}

void SimXMLDocument::clearError() {
  if (mDocument) mDocument->ClearError();
}

//-----------------------------------------------------------------------------
// Cursor

bool SimXMLDocument::pushFirstChildElement(const char* name) {
  // The attribute belongs to the element being left, so a cursor move drops it even when the move
  // then fails.
  mCurrentAttribute = nullptr;
  // A null top means nextSiblingElement ran out; there is nothing to descend into until popElement
  // removes that entry.
  if (!mElementStack.empty() && !mElementStack.last()) return false;
  TiXmlNode* parent = parentNode();
  if (!parent) return false;
  TiXmlElement* found = *name ? parent->FirstChildElement(name) : parent->FirstChildElement();
  // A failed push leaves the stack as it was, so a caller should pop only after a push that
  // returned true.
  if (!found) return false;
  mElementStack.push_back(found);
  return true;
}

// The index starts at zero and counts elements only. With the children <a/>, a comment and <b/>,
// index 1 pushes b.
bool SimXMLDocument::pushChildElement(S32 index) {
  mCurrentAttribute = nullptr;
  if (!mElementStack.empty() && !mElementStack.last()) return false;
  TiXmlNode* parent = parentNode();
  if (!parent) return false;
  TiXmlElement* found = parent->FirstChildElement();
  for (S32 i = 0; found && i < index; ++i) found = found->NextSiblingElement();
  // A negative index skips the loop and leaves found at the first child, so it has to be refused
  // here.
  if (!found || index < 0) return false;
  mElementStack.push_back(found);
  return true;
}

// Replaces the top in place, so the depth stays the same. When no sibling is left, the entry
// becomes null but stays on the stack: one push, any number of sibling steps and one popElement
// bring the cursor back to the parent.
bool SimXMLDocument::nextSiblingElement(const char* name) {
  mCurrentAttribute = nullptr;
  if (mElementStack.empty() || !mElementStack.last()) return false;
  // A reference to the stack slot, so the assignment below changes the stack itself.
  TiXmlElement*& entry = mElementStack.last();
  entry = *name ? entry->NextSiblingElement(name) : entry->NextSiblingElement();
  return entry != nullptr;
}

void SimXMLDocument::popElement() { mElementStack.pop_back(); }

const char* SimXMLDocument::elementValue() const {
  TiXmlElement* element = top();
  return element ? element->Value() : "";
}

//-----------------------------------------------------------------------------
// Attributes

const char* SimXMLDocument::attribute(const char* name) const {
  TiXmlElement* element = top();
  return element ? orEmpty(element->Attribute(name)) : "";
}

// Tells a missing attribute from one with an empty value, which attribute reports alike as "".
bool SimXMLDocument::attributeExists(const char* name) const {
  TiXmlElement* element = top();
  return element && element->Attribute(name);
}

// Starts a walk over the attributes; nextAttribute and prevAttribute step from the attribute
// chosen here or in lastAttribute.
const char* SimXMLDocument::firstAttribute() {
  TiXmlElement* element = top();
  mCurrentAttribute = element ? element->FirstAttribute() : nullptr;
  return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::lastAttribute() {
  TiXmlElement* element = top();
  mCurrentAttribute = element ? element->LastAttribute() : nullptr;
  return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::nextAttribute() {
  if (!mCurrentAttribute) return "";
  // Stepping past the end leaves null, so further steps in either direction return "" until
  // firstAttribute or lastAttribute starts again.
  mCurrentAttribute = mCurrentAttribute->Next();
  return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::prevAttribute() {
  if (!mCurrentAttribute) return "";
  mCurrentAttribute = mCurrentAttribute->Previous();
  return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

void SimXMLDocument::setAttribute(const char* name, const char* value) {
  // A refusal at the attribute bound shows up as a console error, since the result is not passed
  // on.
  if (TiXmlElement* element = top()) setBoundedAttribute(element, name, value, "setAttribute");
}

bool SimXMLDocument::setBoundedAttribute(TiXmlElement* element, const char* name, const char* value,
                                         const char* method) {
  // Replacing an existing attribute doesn't make the element larger, so the count is taken for a
  // new name only and a full element can still be updated.
  if (!element->Attribute(name)) {
    U32 count = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++count;
    if (count >= XmlFormat::MaxAttributes) {
      Con::errorf("SimXMLDocument::%s - an element may have at most %u attributes; '%s' is not added.", method,
                  XmlFormat::MaxAttributes, name);
      return false;
    }
  }
  element->SetAttribute(name, value);
  return true;
}

// Writes the object's name as an attribute of the current element and appends one child for each
// field that passes the tests below. Nothing happens without a current element or when the object
// is not found.
void SimXMLDocument::setObjectAttributes(const char* objectName) {
  if (!objectName || !*objectName || mElementStack.empty()) return;
  SimObject* object = Sim::findObject(objectName);
  TiXmlElement* element = top();
  if (!object || !element) return;
  setBoundedAttribute(element, "Name", orEmpty(object->getName()), "setObjectAttributes");
  for (const AbstractClassRep::Field& field : object->getFieldList()) {
    // Fields with a negative type and fields that are arrays are left out.
    if (field.type < 0 || field.elementCount != 1) continue;
    void* address = field.getAddress(object);
    if (!address) continue;
    const char* value = Con::getData(field.type, address, 0, field.table, field.flag);
    if (!value) continue;
    std::string text = value;  // the next getData may reuse the buffer
    // The object may veto a field by its value. It is asked twice, here with the plain value and
    // below with the escaped form that is actually stored.
    if (!object->writeField(field.pFieldname, text.c_str())) continue;
    // Sized to the value: every byte may become a four-byte escape.
    std::vector<char> escaped(text.size() * 4 + 1);
    // The buffer must hold the worst case plus the closing zero: a value of 10 bytes gets 41.
    expandEscape(escaped.data(), text.c_str());
    if (!object->writeField(field.pFieldname, escaped.data())) continue;
    ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
    TiXmlElement property("Property");
    property.SetAttribute("name", field.pFieldname);
    property.SetAttribute("type", type ? type->getTypeName() : "TypeString");
    property.SetAttribute("data", escaped.data());
    // InsertEndChild stores a copy, so the local element may go out of scope at the end of the
    // loop body.
    element->InsertEndChild(property);
  }
}

//-----------------------------------------------------------------------------
// Building

void SimXMLDocument::pushNewElement(const char* name) {
  if (!mElementStack.empty() && !mElementStack.last()) return;
  TiXmlNode* parent = parentNode();
  if (!parent || !roomForChild("pushNewElement")) return;
  // InsertEndChild clones the temporary and returns the clone inside the tree; it is that pointer
  // which goes on the stack, so later calls work on the new element.
  TiXmlNode* added = parent->InsertEndChild(TiXmlElement(name));
  if (added) mElementStack.push_back(added->ToElement());
}

// With two or more entries the new element becomes the last child of the entry below the top and
// takes the top's place. With the stack [a, b], adding c leaves [a, c], so the depth doesn't grow
// and no room check is needed on that path.
void SimXMLDocument::addNewElement(const char* name) {
  if (!mDocument) return;
  if (mElementStack.size() >= 2) {
    TiXmlElement* below = mElementStack[mElementStack.size() - 2];
    if (!below) return;
    TiXmlNode* added = below->InsertEndChild(TiXmlElement(name));
    if (added) mElementStack.last() = added->ToElement();
    return;
  }
  // With no entry or one, the element goes to the top level of the document and is pushed.
  TiXmlNode* added = mDocument->InsertEndChild(TiXmlElement(name));
  if (added) mElementStack.push_back(added->ToElement());
}

// The declaration is appended at the end of the document, so call this before adding the root
// element if it is to come first.
void SimXMLDocument::addHeader() {
  if (mDocument) mDocument->InsertEndChild(TiXmlDeclaration("1.0", "utf-8", "yes"));
}

// The comment goes to the end of the document's top level, whatever the current element is.
void SimXMLDocument::addComment(const char* text) {
  if (!mDocument) return;
  TiXmlComment comment;
  comment.SetValue(text);
  mDocument->InsertEndChild(comment);
}

// The index counts child nodes of every kind, not just comments. With a declaration, a comment and
// a root element, index 1 returns the comment and index 0 returns "".
const char* SimXMLDocument::readComment(S32 index) {
  mCurrentAttribute = nullptr;
  if (!mElementStack.empty() && !mElementStack.last()) return "";
  TiXmlNode* parent = parentNode();
  if (!parent || index < 0) return "";
  TiXmlNode* node = parent->FirstChild();
  for (S32 i = 0; node && i < index; ++i) node = node->NextSibling();
  TiXmlComment* comment = node ? node->ToComment() : nullptr;
  return comment ? comment->Value() : "";
}

void SimXMLDocument::addText(const char* text) {
  if (TiXmlElement* element = top()) element->InsertEndChild(TiXmlText(text));
}

// Looks at the first child only, so text that follows a child element is not found. A CDATA
// section does not count as text; getData reads those.
const char* SimXMLDocument::getText() const {
  TiXmlElement* element = top();
  TiXmlNode* first = element ? element->FirstChild() : nullptr;
  return XmlFormat::isText(first) ? first->Value() : "";
}

// Takes out the same node getText would return; later text nodes stay.
void SimXMLDocument::removeText() {
  TiXmlElement* element = top();
  TiXmlNode* first = element ? element->FirstChild() : nullptr;
  if (XmlFormat::isText(first)) element->RemoveChild(first);
}

// The flag makes this node a CDATA section, which XmlFormat::print writes between CDATA marks and
// getData finds.
void SimXMLDocument::addData(const char* text) {
  TiXmlElement* element = top();
  if (!element) return;
  TiXmlText data(text);
  data.SetCDATA(true);
  element->InsertEndChild(data);
}

const char* SimXMLDocument::getData() const {
  TiXmlElement* element = top();
  TiXmlNode* first = element ? element->FirstChild() : nullptr;
  return XmlFormat::isData(first) ? first->Value() : "";
}

//-----------------------------------------------------------------------------
// Script methods

namespace {
// The text points into the tree, where a later script call may change or free it, so scripts get a
// copy in the console's return buffer.
const char* returnCopy(const char* text) { return Con::getReturnBuffer(text); }
}  // namespace

// In these wrappers the script's own arguments start at argv[2]; reset and clear do the same
// thing.
ConsoleMethod(SimXMLDocument, reset, void, 0, 0, "") { object->reset(); }
ConsoleMethod(SimXMLDocument, clear, void, 0, 0, "") { object->reset(); }
ConsoleMethod(SimXMLDocument, loadFile, S32, 1, 1, "") { return object->loadFile(argv[2]) ? 1 : 0; }
ConsoleMethod(SimXMLDocument, saveFile, S32, 1, 1, "") { return object->saveFile(argv[2]) ? 1 : 0; }

// Returns 1 whatever the text holds; a script learns of a parse error from getErrorDesc.
ConsoleMethod(SimXMLDocument, parse, S32, 1, 1, "") {
  object->parse(argv[2]);
  return 1;
}

// A message: cut to the 255 characters scripts always got.
ConsoleMethod(SimXMLDocument, getErrorDesc, const char*, 0, 0, "") {
  char* buf = Con::getReturnBuffer(256);
  snprintf(buf, 256, "%s", object->getErrorDesc());
  return buf;
}

ConsoleMethod(SimXMLDocument, clearError, void, 0, 0, "") { object->clearError(); }
ConsoleMethod(SimXMLDocument, pushFirstChildElement, bool, 1, 1, "") { return object->pushFirstChildElement(argv[2]); }
ConsoleMethod(SimXMLDocument, pushChildElement, bool, 1, 1, "") {
  return object->pushChildElement(ConsoleLib::toInt(argv[2]));
}
ConsoleMethod(SimXMLDocument, nextSiblingElement, bool, 1, 1, "") { return object->nextSiblingElement(argv[2]); }
ConsoleMethod(SimXMLDocument, elementValue, const char*, 0, 0, "") { return returnCopy(object->elementValue()); }
ConsoleMethod(SimXMLDocument, popElement, void, 0, 0, "") { object->popElement(); }
ConsoleMethod(SimXMLDocument, attribute, const char*, 1, 1, "") { return returnCopy(object->attribute(argv[2])); }
// A missing attribute is converted as an empty text, so scripts that must tell it from a real
// number ask attributeExists first.
ConsoleMethod(SimXMLDocument, attributeF32, F32, 1, 1, "") { return Platform::atof(object->attribute(argv[2])); }
ConsoleMethod(SimXMLDocument, attributeS32, S32, 1, 1, "") { return ConsoleLib::toInt(object->attribute(argv[2])); }
ConsoleMethod(SimXMLDocument, attributeExists, bool, 1, 1, "") { return object->attributeExists(argv[2]); }
ConsoleMethod(SimXMLDocument, firstAttribute, const char*, 0, 0, "") { return returnCopy(object->firstAttribute()); }
ConsoleMethod(SimXMLDocument, lastAttribute, const char*, 0, 0, "") { return returnCopy(object->lastAttribute()); }
ConsoleMethod(SimXMLDocument, nextAttribute, const char*, 0, 0, "") { return returnCopy(object->nextAttribute()); }
ConsoleMethod(SimXMLDocument, prevAttribute, const char*, 0, 0, "") { return returnCopy(object->prevAttribute()); }
ConsoleMethod(SimXMLDocument, setAttribute, void, 2, 2, "") { object->setAttribute(argv[2], argv[3]); }
ConsoleMethod(SimXMLDocument, setObjectAttributes, void, 1, 1, "") { object->setObjectAttributes(argv[2]); }
ConsoleMethod(SimXMLDocument, pushNewElement, void, 1, 1, "") { object->pushNewElement(argv[2]); }
ConsoleMethod(SimXMLDocument, addNewElement, void, 1, 1, "") { object->addNewElement(argv[2]); }
ConsoleMethod(SimXMLDocument, addHeader, void, 0, 0, "") { object->addHeader(); }
ConsoleMethod(SimXMLDocument, addComment, void, 1, 1, "") { object->addComment(argv[2]); }
ConsoleMethod(SimXMLDocument, readComment, const char*, 1, 1, "") {
  return returnCopy(object->readComment(ConsoleLib::toInt(argv[2])));
}
ConsoleMethod(SimXMLDocument, addText, void, 1, 1, "") { object->addText(argv[2]); }
ConsoleMethod(SimXMLDocument, getText, const char*, 0, 0, "") { return returnCopy(object->getText()); }
ConsoleMethod(SimXMLDocument, removeText, void, 0, 0, "") { object->removeText(); }
ConsoleMethod(SimXMLDocument, addData, void, 1, 1, "") { object->addData(argv[2]); }
ConsoleMethod(SimXMLDocument, getData, const char*, 0, 0, "") { return returnCopy(object->getData()); }
