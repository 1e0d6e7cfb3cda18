/*
 * Ties a behaviour instance to its template and its owner, and produces the text from which it can
 * be recreated. Both links go through setReference, which registers the address of the slot with
 * the object it points to. Registration looks up the script namespace by the template's name, so
 * the template has to be set before that. writeBehaviorFields emits the tab separated value that
 * BehaviorComponent::addBehaviors reads.
 */
#include "component/behaviorInstance.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "component/behaviorComponent.h"
#include "component/behaviorTemplate.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stream.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(BehaviorInstance);

BehaviorInstance::BehaviorInstance(BehaviorTemplate* tmpl) : SimObject(0) { setTemplate(tmpl); }

BehaviorInstance::~BehaviorInstance() {
  // The referenced objects hold the addresses of these two slots, so they must be told before the
  // memory goes away.
  setReference(mTemplate, nullptr);
  setReference(mOwner, nullptr);
}

void BehaviorInstance::initPersistFields() {
  addGroup("Behavior");
  addProtectedField("template", TypeSimObjectName, Offset(mTemplate, BehaviorInstance), &setTemplateField,
                    &defaultProtectedGetFn, 1, nullptr, "Template this instance was created from");
  addProtectedField("Owner", TypeSimObjectPtr, Offset(mOwner, BehaviorInstance), &setOwnerField,
                    &defaultProtectedGetFn, 1, nullptr, "");
  endGroup("Behavior");
  Parent::initPersistFields();
}

void BehaviorInstance::setReference(SimObject*& slot, SimObject* value) {
  // Setting the same object again must not register the slot twice.
  if (slot == value) return;
  if (slot) slot->unregisterReference(&slot);
  slot = value;
  if (slot) slot->registerReference(&slot);
}

// The static cast holds because the slot is filled through setTemplate, which takes nothing but a
// template.
BehaviorTemplate* BehaviorInstance::getTemplate() const { return static_cast<BehaviorTemplate*>(mTemplate); }
void BehaviorInstance::setTemplate(BehaviorTemplate* tmpl) { setReference(mTemplate, tmpl); }

StringTableEntry BehaviorInstance::getTemplateName() const {
  return mTemplate ? mTemplate->getName() : nullptr;
}

// Any object may be set as owner, so the type is checked here and an owner of another kind gives
// null.
BehaviorComponent* BehaviorInstance::getBehaviorOwner() const { return dynamic_cast<BehaviorComponent*>(mOwner); }
void BehaviorInstance::setBehaviorOwner(SimObject* owner) { setReference(mOwner, owner); }

// Only a template may stand in the template slot; anything else leaves it
// empty.
bool BehaviorInstance::setTemplateField(ConsoleObject* obj, const char* data) {
  auto* self = static_cast<BehaviorInstance*>(obj);
  self->setTemplate(dynamic_cast<BehaviorTemplate*>(Sim::findObject(data)));
  // The setter has already stored the value; false keeps the console from writing the raw text
  // into the slot as well.
  return false;
}

bool BehaviorInstance::setOwnerField(ConsoleObject* obj, const char* data) {
  static_cast<BehaviorInstance*>(obj)->setBehaviorOwner(Sim::findObject(data));
  return false;
}

bool BehaviorInstance::onAdd() {
  if (!Parent::onAdd()) return false;
  // The namespace is chosen once, here; setTemplate does not change it later. Without a named
  // template, or when no namespace has that name, the global one is used.
  StringTableEntry name = getTemplateName();
  Namespace* ns = name ? Namespace::find(name) : nullptr;
  mNameSpace = ns ? ns : Namespace::global();
  return true;
}

// Walks the template's fields, so dynamic fields the template does not declare are not saved. With
// speed defaulting to 5 and axis to z, an instance of Spin whose speed is 8 gives Spin, speed, 8
// with tabs between.
void BehaviorInstance::writeBehaviorFields(Stream& stream, U32, U32) {
  BehaviorTemplate* tmpl = getTemplate();
  // Without a template there is nothing to recreate the behaviour from.
  if (!tmpl) return;
  std::string out = tmpl->getName() ? tmpl->getName() : "";
  for (U32 i = 0; i < tmpl->getBehaviorFieldCount(); i++) {
    const BehaviorTemplate::BehaviorField* f = tmpl->getBehaviorField(i);
    const char* value = getDataField(f->name, nullptr);
    if (!value) value = "";
    // A skipped field gets its value from createInstance on loading, so a default changed in the
    // template also reaches saved behaviours.
    if (!strcmp(value, f->defaultValue)) continue;
    out += '\t';
    out += f->name;
    out += '\t';
    out += *value ? value : "0";
  }
  // Saved inside a quoted script string: escaped, so any value reads back.
  std::string text = ComponentText::escaped(out.c_str());
  stream.write(U32(text.size()), text.data());
}

// The template's name, "" without one.
ConsoleMethod(BehaviorInstance, getTemplateName, const char*, 0, 0, "") {
  StringTableEntry name = object->getTemplateName();
  return name ? name : "";
}
