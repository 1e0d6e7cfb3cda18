/*
 * Defines behaviours and stamps out instances of them. Scripts declare fields through
 * addBehaviorField; createInstance then writes the defaults onto a new object, registers it and
 * puts it in the root group. Registered templates are listed in BehaviorSet if that set exists.
 * Descriptions, for the template as for its fields, pass through descriptionText, which replaces a
 * file name with the file's content.
 */
#include "component/behaviorTemplate.h"

#include <cstdlib>
#include <cstring>

#include "component/behaviorInstance.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/wholeFile.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(BehaviorTemplate);

BehaviorTemplate::BehaviorTemplate() {
  mFriendlyName = StringTable->insert("");
  mBehaviorType = StringTable->insert("");
  setDescription(std::string());
}

// The buffer comes from malloc in setDescription, hence free and not delete.
BehaviorTemplate::~BehaviorTemplate() { free(mDescription); }

void BehaviorTemplate::initPersistFields() {
  addGroup("Behavior");
  addField("friendlyName", TypeCaseString, Offset(mFriendlyName, BehaviorTemplate),
           "Human friendly name of this behavior");
  // Uses accessor functions because assigning may load a file and has to replace a buffer the
  // template owns.
  addProtectedField("description", TypeCaseString, Offset(mDescription, BehaviorTemplate), &setDescriptionField,
                    &getDescriptionField, 1, nullptr,
                    "The description of this behavior which can be set to a \"string\" or a fileName\n");
  addField("behaviorType", TypeString, Offset(mBehaviorType, BehaviorTemplate), "?? Organizational keyword ??");
  endGroup("Behavior");
  Parent::initPersistFields();
}

std::optional<std::string> BehaviorTemplate::descriptionText(const char* text) {
  if (!text) return std::nullopt;
  // Text that does not name an existing file is taken literally, so a mistyped path becomes the
  // description itself.
  if (!Platform::isFile(text)) return std::string(text);
  Stream* stream = ResourceManager ? ResourceManager->openStream(text) : nullptr;
  if (!stream) return std::nullopt;
  WholeFile::Text whole;
  const bool ok = WholeFile::read(*stream, whole, "BehaviorTemplate::description", text) == WholeFile::Result::Ok;
  // Closed before the result is tested, so a failed read gives the stream back too.
  ResourceManager->closeStream(stream);
  if (!ok) return std::nullopt;
  return std::string(whole.c_str(), whole.size);
}

// The new text must not point into the old buffer, which is freed first; descriptionText meets
// this by returning its own string. No text leaves a null pointer, which getDescription shows as
// an empty string.
void BehaviorTemplate::setDescription(const std::optional<std::string>& text) {
  free(mDescription);
  mDescription = nullptr;
  if (!text) return;
  // One byte more for the terminator, which the copy includes: "abc" takes 4 bytes.
  mDescription = static_cast<char*>(malloc(text->size() + 1));
  memcpy(mDescription, text->c_str(), text->size() + 1);
}

bool BehaviorTemplate::setDescriptionField(ConsoleObject* obj, const char* data) {
  static_cast<BehaviorTemplate*>(obj)->setDescription(descriptionText(data));
  return false;
}

const char* BehaviorTemplate::getDescriptionField(ConsoleObject* obj, const char*) {
  return static_cast<BehaviorTemplate*>(obj)->getDescription();
}

bool BehaviorTemplate::onAdd() {
  if (!Parent::onAdd()) return false;
  // Without a BehaviorSet the template still registers; it is just not listed.
  if (SimSet* set = dynamic_cast<SimSet*>(Sim::findObject("BehaviorSet"))) set->addObject(this);
  return true;
}

void BehaviorTemplate::onRemove() {
  // Looked up again instead of being remembered, so a set that has gone away in the meantime is
  // simply skipped.
  if (SimSet* set = dynamic_cast<SimSet*>(Sim::findObject("BehaviorSet"))) set->removeObject(this);
  Parent::onRemove();
}

// Compares interned pointers, so the name must come from the string table. The result points into
// mFields and is valid until another field is added, which may move the vector's storage.
const BehaviorTemplate::BehaviorField* BehaviorTemplate::findBehaviorField(StringTableEntry name) const {
  for (const BehaviorField& f : mFields)
    if (f.name == name) return &f;
  return nullptr;
}

void BehaviorTemplate::addBehaviorField(const char* name, const char* description, const char* type,
                                        const char* defaultValue, const char* userData) {
  StringTableEntry fieldName = StringTable->insert(name ? name : "");
  // The first definition wins. Testing before the description is resolved also avoids reading a
  // file for a duplicate.
  if (findBehaviorField(fieldName)) return;
  // Values keep their letter case: "spin" must not come back as "Spin".
  mFields.push_back(BehaviorField{fieldName, descriptionText(description), StringTable->insert(type ? type : "", true),
                                  StringTable->insert(userData ? userData : "", true),
                                  StringTable->insert(defaultValue ? defaultValue : "", true)});
}

void BehaviorTemplate::setupFields(SimObject* object) const {
  if (!object) return;
  // Overwrites values the object already has, so stored values must be applied after this call, as
  // BehaviorComponent::addBehaviors does.
  for (const BehaviorField& f : mFields) object->setDataField(f.name, nullptr, f.defaultValue);
}

BehaviorInstance* BehaviorTemplate::createInstance() {
  auto* instance = new BehaviorInstance(this);
  // Defaults go in before registration, so they are already present when onAdd runs.
  setupFields(instance);
  if (!instance->registerObject()) {
    // An instance that failed to register has not reached a group yet, so it is deleted here.
    delete instance;
    return nullptr;
  }
  // Owned like every script-visible object: by a group under the root.
  if (SimGroup* root = Sim::getRootGroup()) root->addObject(instance);
  return instance;
}

//-----------------------------------------------------------------------------
// Script methods

// (name, description, type, [default], [user data]) Adds a behaviour field.
ConsoleMethod(BehaviorTemplate, addBehaviorField, void, 3, 5, "") {
  // With the method name and the object counted, the default needs argc of at least 6 and the user
  // data at least 7.
  object->addBehaviorField(argv[2], argv[3], argv[4], argc > 5 ? argv[5] : nullptr, argc > 6 ? argv[6] : nullptr);
}

ConsoleMethod(BehaviorTemplate, getBehaviorFieldCount, S32, 0, 0, "") { return S32(object->getBehaviorFieldCount()); }

// "name\ttype\tdefault" of the field at an index.
ConsoleMethod(BehaviorTemplate, getBehaviorField, const char*, 1, 1, "") {
  // A negative index turns into a huge unsigned one, such as 4294967295 for -1, and falls outside
  // the list.
  const BehaviorTemplate::BehaviorField* f = object->getBehaviorField(U32(atoi(argv[2])));
  if (!f || atoi(argv[2]) < 0) return "";
  char* buf = Con::getReturnBuffer(1024);
  // A longer result is cut to 1023 characters and the terminator.
  snprintf(buf, 1024, "%s\t%s\t%s", f->name, f->type, f->defaultValue);
  return buf;
}

ConsoleMethod(BehaviorTemplate, getBehaviorFieldUserData, const char*, 1, 1, "") {
  S32 index = atoi(argv[2]);
  const BehaviorTemplate::BehaviorField* f = index >= 0 ? object->getBehaviorField(U32(index)) : nullptr;
  return f ? f->userData : "";
}

ConsoleMethod(BehaviorTemplate, getBehaviorFieldDescription, const char*, 1, 1, "") {
  S32 index = atoi(argv[2]);
  const BehaviorTemplate::BehaviorField* f = index >= 0 ? object->getBehaviorField(U32(index)) : nullptr;
  // A field without a description and an index out of range both give an empty string, so a script
  // cannot tell them apart.
  if (!f || !f->description) return "";
  return Con::getReturnBuffer(f->description->c_str());
}

// The id of a new instance, 0 when it could not be registered.
ConsoleMethod(BehaviorTemplate, createInstance, S32, 0, 0, "") {
  BehaviorInstance* instance = object->createInstance();
  return instance ? S32(instance->getId()) : 0;
}
