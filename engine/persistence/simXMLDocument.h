#pragma once
// An XML document for scripts: load, parse, walk with a cursor, build and
// save. The cursor is a stack of elements whose top is the current element
// (an entry may be null after nextSiblingElement runs out), plus a current
// attribute for stepping through attributes.
#include "console/simObject.h"
#include "core/tVector.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlAttribute;
class TiXmlNode;

class SimXMLDocument : public SimObject {
  typedef SimObject Parent;

 public:
  SimXMLDocument();
  ~SimXMLDocument() override;
  DECLARE_CONOBJECT(SimXMLDocument);

  bool processArguments(S32, const char**) override { return true; }
  bool onAdd() override;
  void onRemove() override;

  // Empties the document and the cursor.
  void reset();
  bool loadFile(const char* path);
  bool saveFile(const char* path);
  // Replaces the document with the text; errors stay in the document.
  void parse(const char* text);
  // "No document", the parse error, or "".
  const char* getErrorDesc() const;
  void clearError();

  // Cursor moves. An empty name matches an element of any name.
  bool pushFirstChildElement(const char* name);
  bool pushChildElement(S32 index);
  bool nextSiblingElement(const char* name);
  void popElement();
  // Name of the current element ("" when there is none).
  const char* elementValue() const;

  // Attributes of the current element; null or "" when missing.
  const char* attribute(const char* name) const;
  bool attributeExists(const char* name) const;
  const char* firstAttribute();
  const char* lastAttribute();
  const char* nextAttribute();
  const char* prevAttribute();
  void setAttribute(const char* name, const char* value);
  // The object's name and static fields as "Property" children.
  void setObjectAttributes(const char* objectName);

  // Building.
  void pushNewElement(const char* name);
  void addNewElement(const char* name);
  void addHeader();
  void addComment(const char* text);
  const char* readComment(S32 index);
  void addText(const char* text);
  const char* getText() const;
  void removeText();
  void addData(const char* text);
  const char* getData() const;

  TiXmlDocument* getDocument() const { return mDocument; }
  U32 getStackSize() const { return mElementStack.size(); }

 private:
  TiXmlDocument* mDocument = nullptr;
  Vector<TiXmlElement*> mElementStack;
  TiXmlAttribute* mCurrentAttribute = nullptr;

  TiXmlElement* top() const { return mElementStack.empty() ? nullptr : mElementStack.last(); }
  // The top when the stack is not empty, else the document.
  TiXmlNode* parentNode() const;
  bool loadDocument(const char* path);
  // Sets or replaces the attribute; a new one beyond the bound on an
  // element's attributes is refused with an error naming the method.
  static bool setBoundedAttribute(TiXmlElement* element, const char* name, const char* value, const char* method);
  // Whether one more level fits under the nesting bound (error when not).
  bool roomForChild(const char* method) const;
};
