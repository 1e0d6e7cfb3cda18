#pragma once
// One use of a behaviour template on one object, with its own field values
// (dynamic fields). Its script methods are those of the template's name.
#include "console/simObject.h"

class BehaviorTemplate;
class BehaviorComponent;
class Stream;

class BehaviorInstance : public SimObject {
  typedef SimObject Parent;

 public:
  explicit BehaviorInstance(BehaviorTemplate* tmpl = nullptr);
  ~BehaviorInstance() override;
  DECLARE_CONOBJECT(BehaviorInstance);
  static void initPersistFields();

  bool onAdd() override;

  // The template's name and each field whose value differs from its
  // default, tab separated: the value of one saved "_behavior%d" field.
  virtual void writeBehaviorFields(Stream& stream, U32 tabStop, U32 flags);

  BehaviorTemplate* getTemplate() const;
  void setTemplate(BehaviorTemplate* tmpl);
  // Null without a template.
  StringTableEntry getTemplateName() const;
  BehaviorComponent* getBehaviorOwner() const;
  void setBehaviorOwner(SimObject* owner);

 private:
  // Both cleared when their object goes away (pointer references), so
  // neither the fields nor the methods read a deleted object.
  SimObject* mTemplate = nullptr;
  SimObject* mOwner = nullptr;

  void setReference(SimObject*& slot, SimObject* value);
  static bool setTemplateField(ConsoleObject* obj, const char* data);
  static bool setOwnerField(ConsoleObject* obj, const char* data);
};
