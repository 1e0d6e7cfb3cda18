/*
 * Carries a list of behaviour instances through the component's life: onAdd turns saved fields
 * into attached instances, write turns the list back into fields, and onRemove empties it. Script
 * calls take two steps: handlesConsoleMethod reports that a behaviour has the method, then
 * callMethodArgList runs it on the behaviours and hands the call to the parent class. Callbacks
 * may delete the instance or the component, so weak pointers are tested after them.
 * mInBehaviorCallback keeps calls made on the owner during a behaviour's method from coming back
 * to the behaviours.
 */
#include "component/behaviorComponent.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "component/behaviorInstance.h"
#include "component/behaviorTemplate.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/stringUnit.h"

IMPLEMENT_CONOBJECT(BehaviorComponent);

//-----------------------------------------------------------------------------
// The published interface

BehaviorComponent* BehaviorInterface::component() const { return dynamic_cast<BehaviorComponent*>(getOwner()); }

bool BehaviorInterface::addBehavior(BehaviorInstance* bi) { return component() && component()->addBehavior(bi, 0); }
// Removal through the interface also deletes the instance; the script method of the same name lets
// its caller keep it.
bool BehaviorInterface::removeBehavior(BehaviorInstance* bi) {
  return component() && component()->removeBehavior(bi, true);
}
SimSet* BehaviorInterface::getBehaviorSet() { return component() ? component()->getBehaviorSet() : nullptr; }
BehaviorInstance* BehaviorInterface::getBehaviorByIndex(S32 index) {
  return component() ? component()->getBehaviorByIndex(index) : nullptr;
}
BehaviorInstance* BehaviorInterface::getBehavior(StringTableEntry templateName) {
  return component() ? component()->getBehavior(templateName) : nullptr;
}
void BehaviorInterface::clearBehaviors() {
  BehaviorComponent* owner = component();
  if (!owner) return;
  // An onBehaviorRemove script may delete the owner while its list is being emptied. The hold
  // keeps the memory valid for the loop test in clearBehaviors.
  SimObject::Hold hold(owner);
  owner->clearBehaviors();
}
bool BehaviorInterface::reOrder(BehaviorInstance* bi, U32 index) { return component() && component()->reOrder(bi, index); }
S32 BehaviorInterface::getBehaviorCount() { return component() ? component()->getBehaviorCount() : 0; }
const char* BehaviorInterface::callMethod(S32 argc, const char** argv) {
  // With callThis false the object's own method is left out, so outside a behaviour callback the
  // result is an empty string.
  return component() ? component()->callMethodArgList(argc, argv, false) : "";
}

//-----------------------------------------------------------------------------
// Component

BehaviorComponent::BehaviorComponent() = default;

BehaviorComponent::~BehaviorComponent() = default;

// The parent registers the object first, so the onBehaviorAdd scripts started by addBehaviors run
// against a registered owner. If that fails, the stored fields stay untouched.
bool BehaviorComponent::onAdd() {
  if (!Parent::onAdd()) return false;
  if (!deferBehaviorFields()) addBehaviors();
  return true;
}

void BehaviorComponent::onRemove() {
  // Must come before the parent's onRemove, so that the onBehaviorRemove scripts run before the
  // parent's teardown.
  clearBehaviors();
  Parent::onRemove();
}

void BehaviorComponent::registerInterfaces(SimComponent*) {
  publishInterface(nullptr, "behaviors", this, &mBehaviorInterface);
}

// List entry and owner are both set before onBehaviorAdd runs, so the script finds the instance
// attached. The result is true even if that script deletes the instance.
bool BehaviorComponent::addBehavior(BehaviorInstance* bi, S32 delay) {
  if (!bi || !bi->isProperlyAdded()) {
    Con::errorf("BehaviorComponent::addBehavior - %s is not a registered behavior instance.",
                bi ? bi->getIdString() : "(null)");
    return false;
  }
  mBehaviors.pushObject(bi);
  bi->setBehaviorOwner(this);
  if (bi->isMethod("onBehaviorAdd")) {
    // The script may delete its own instance; the weak pointer then turns null and no event is
    // posted to it.
    SimObjectPtr<BehaviorInstance> alive(bi);
    Con::executef(bi, 1, "onBehaviorAdd");
    if (delay && !alive.isNull()) {
      // Method name and the placeholder for the object the call runs on.
      const char* args[2] = {"onBehaviorAdd", ""};
      Sim::postScriptEvent(U32(delay), bi, 2, args, true);
    }
  }
  return true;
}

// The instance leaves the list before its callback runs, so a nested removal of the same instance
// fails the membership test and returns false instead of running the callback again. The weak
// pointer prevents a second delete when the script has already deleted the instance.
bool BehaviorComponent::removeBehavior(BehaviorInstance* bi, bool deleteInstance) {
  if (!bi || !mBehaviors.isMember(bi)) return false;
  mBehaviors.removeObject(bi);
  SimObjectPtr<BehaviorInstance> alive(bi);
  if (bi->isMethod("onBehaviorRemove")) Con::executef(bi, 1, "onBehaviorRemove");
  if (deleteInstance && !alive.isNull()) bi->deleteObject();
  return true;
}

BehaviorInstance* BehaviorComponent::getBehaviorByIndex(S32 index) {
  if (index < 0 || index >= S32(mBehaviors.size())) return nullptr;
  return dynamic_cast<BehaviorInstance*>(mBehaviors.at(U32(index)));
}

// Compares pointers, not text, so the name must come from the string table. The first match in
// list order wins; a null name matches an instance that has no template.
BehaviorInstance* BehaviorComponent::getBehavior(StringTableEntry templateName) {
  for (SimObject* obj : mBehaviors) {
    auto* bi = dynamic_cast<BehaviorInstance*>(obj);
    if (bi && bi->getTemplateName() == templateName) return bi;
  }
  return nullptr;
}

// Takes the first entry afresh on each pass instead of iterating, because the callbacks may
// themselves change the list.
void BehaviorComponent::clearBehaviors() {
  // An onBehaviorRemove that deletes the owner empties the list through the
  // owner's onRemove; the caller holds the owner, so the test below reads
  // live memory and the loop ends.
  while (!mBehaviors.empty()) {
    auto* bi = static_cast<BehaviorInstance*>(mBehaviors.first());
    // removeBehavior always takes it off the list, so the loop ends.
    removeBehavior(bi, true);
  }
}

// An index equal to the size is accepted and becomes a null target, since no entry stands there.
// With three behaviours, 0 to 2 name an entry, 3 gives null and 4 is refused.
bool BehaviorComponent::reOrder(BehaviorInstance* bi, U32 index) {
  if (index > mBehaviors.size()) return false;
  SimObject* target = index == mBehaviors.size() ? nullptr : mBehaviors.at(index);
  return mBehaviors.reOrder(bi, target);
}

// Reads _behavior0, _behavior1 and so on, and stops at the first absent or empty one, so the
// numbering must have no gaps. A value is tab separated: the template name, then pairs of field
// name and value.
void BehaviorComponent::addBehaviors() {
  for (U32 n = 0;; n++) {
    char fieldName[32];
    snprintf(fieldName, sizeof fieldName, "_behavior%u", n);
    StringTableEntry slot = StringTable->insert(fieldName);
    const char* stored = getDataField(slot, nullptr);
    if (!stored || !*stored) break;
    std::string value = stored;  // the field goes away below

    StringTableEntry templateName = StringTable->insert(getStringUnit(value.c_str(), 0, "\t").c_str());
    auto* tmpl = dynamic_cast<BehaviorTemplate*>(Sim::findObject(templateName));
    if (tmpl) {
      if (BehaviorInstance* instance = tmpl->createInstance()) {
        // For Spin, speed, 5 the count is 3: unit 0 names the template and the loop runs once,
        // with i = 1, setting speed to 5. createInstance has already set the defaults, so the
        // stored pairs override them.
        U32 units = getStringUnitCount(value.c_str(), "\t");
        for (U32 i = 1; i < units; i += 2)
          instance->setDataField(StringTable->insert(getStringUnit(value.c_str(), i, "\t").c_str()), nullptr,
                                 getStringUnit(value.c_str(), i + 1, "\t").c_str());
        // Attached after its fields are set, so onBehaviorAdd already sees the stored values.
        addBehavior(instance, 0);
      } else {
        Con::errorf("BehaviorComponent::addBehaviors - could not create an instance of %s", templateName);
      }
    } else if (isMethod("onBehaviorMissing")) {
      // A script hook takes the place of the warning and receives the name of the template that
      // was not found.
      Con::executef(this, 2, "onBehaviorMissing", templateName);
    } else {
      Con::warnf("BehaviorComponent::addBehaviors - Missing Behavior %s", templateName);
    }
    // Emptied whether or not an instance was made. A later call therefore stops at this slot
    // instead of attaching the behaviour a second time.
    setDataField(slot, nullptr, "");
  }
}

//-----------------------------------------------------------------------------
// Forwarding

bool BehaviorComponent::handlesConsoleMethod(const char* methodName, const char** routing) {
  // "delete" is left to the parent in any letter case, so that it reaches the object and is not
  // claimed by a behaviour. During a behaviour callback the behaviours are not asked either, which
  // matches the early return in callMethodArgList.
  if (methodName && strcasecmp(methodName, "delete") != 0 && !mInBehaviorCallback) {
    for (SimObject* obj : mBehaviors) {
      if (obj && obj->isMethod(methodName)) {
        *routing = "-2";
        return true;
      }
    }
  }
  return Parent::handlesConsoleMethod(methodName, routing);
}

const char* BehaviorComponent::callMethodArgList(S32 argc, const char** argv, bool callThis) {
  if (mBehaviors.empty() || argc < 2 || !argv || !argv[0]) return Parent::callMethodArgList(argc, argv, callThis);
  // A behaviour's method may call the same method on its owner. Sending that call to the
  // behaviours again would recurse without end, so it goes to the child components and the
  // object's own method, whatever callThis says.
  if (mInBehaviorCallback) return Parent::callMethodArgList(argc, argv, true);

  // The behaviours get copies: the caller's vector lives in storage that
  // the scripts they run may reuse.
  std::vector<std::string> texts(argv, argv + argc);
  std::vector<const char*> copy(texts.size(), nullptr);
  StringTableEntry name = StringTable->insert(argv[0]);
  SimObjectPtr<BehaviorComponent> self(this);
  mBehaviors.forEach([&](SimObject* obj) {
    if (self.isNull()) return;
    Namespace* ns = obj->getNamespace();
    // Behaviours without the method are passed over, and the results of those that have it are
    // dropped; the caller gets the parent's result.
    if (!ns || !ns->lookup(name)) return;
    // Restored for every behaviour, so changes the previous call made to the pointer array do not
    // carry over.
    for (size_t i = 0; i < texts.size(); i++) copy[i] = texts[i].c_str();
    copy[0] = name;
    bool saved = mInBehaviorCallback;
    mInBehaviorCallback = true;
    Con::execute(obj, argc, copy.data(), true);
    // The flag is a member, so it may be written back only while the component still exists.
    if (!self.isNull()) mInBehaviorCallback = saved;
  });
  if (self.isNull()) return "";
  for (size_t i = 0; i < texts.size(); i++) copy[i] = texts[i].c_str();
  return Parent::callMethodArgList(argc, copy.data(), callThis);
}

//-----------------------------------------------------------------------------
// Saving

void BehaviorComponent::write(Stream& stream, U32 tabStop, U32 flags) {
  std::lock_guard<Mutex> guard(*mListMutex);
  // In a selection save, an unselected component writes nothing of its own but still gives its
  // children the chance to write themselves.
  if ((flags & SelectedOnly) && !isSelected()) {
    for (SimComponent* child : mComponents) child->write(stream, tabStop, flags);
    return;
  }
  ComponentText::tabs(stream, tabStop);
  ComponentText::text(stream, std::string("new ") + getClassName() + "(" + ComponentText::objectName(getName()) +
                                  ") {\r\n");
  writeFields(stream, tabStop + 1);
  for (U32 i = 0; i < mBehaviors.size(); i++) {
    auto* bi = dynamic_cast<BehaviorInstance*>(mBehaviors.at(i));
    if (!bi) continue;
    ComponentText::tabs(stream, tabStop + 1);
    // Large enough for any index: 9 characters of name, up to 10 digits, 4 more up to the opening
    // quote and the terminator make 24.
    char head[32];
    snprintf(head, sizeof head, "_behavior%u = \"", i);
    ComponentText::text(stream, head);
    bi->writeBehaviorFields(stream, tabStop + 1, flags);
    // The length is given by hand and must match the text: quote, semicolon, carriage return and
    // line feed are 4 bytes.
    stream.write(4, "\";\r\n");
  }
  ComponentText::tabs(stream, tabStop);
  stream.write(4, "};\r\n");
}

//-----------------------------------------------------------------------------
// Script methods

namespace {
BehaviorInstance* findInstance(const char* text) { return dynamic_cast<BehaviorInstance*>(Sim::findObject(text)); }
}  // namespace

// Attaches a behaviour instance; false for anything else.
ConsoleMethod(BehaviorComponent, addBehavior, bool, 1, 1, "") {
  // Script arguments start at argv[2], after the method name and the object.
  BehaviorInstance* bi = findInstance(argv[2]);
  if (!bi) {
    Con::errorf("BehaviorComponent::addBehavior - \"%s\" is not a behavior instance.", argv[2]);
    return false;
  }
  return object->addBehavior(bi, 0);
}

// (instance, [delete = true]) Detaches a behaviour instance.
ConsoleMethod(BehaviorComponent, removeBehavior, bool, 1, 2, "") {
  // argc counts the method name and the object too, so the optional flag is present from argc 4
  // on.
  bool deleteInstance = argc > 3 ? consoleTextToBool(argv[3]) : true;
  return object->removeBehavior(findInstance(argv[2]), deleteInstance);
}

ConsoleMethod(BehaviorComponent, clearBehaviors, void, 0, 0, "") { object->clearBehaviors(); }

ConsoleMethod(BehaviorComponent, getBehaviorByIndex, S32, 1, 1, "") {
  // Text that is not a number becomes 0 and so selects the first behaviour. The answer is an
  // object id, with 0 for none.
  BehaviorInstance* bi = object->getBehaviorByIndex(atoi(argv[2]));
  return bi ? S32(bi->getId()) : 0;
}

ConsoleMethod(BehaviorComponent, getBehavior, S32, 1, 1, "") {
  // Interning the text yields the pointer that getBehavior compares.
  BehaviorInstance* bi = object->getBehavior(StringTable->insert(argv[2]));
  return bi ? S32(bi->getId()) : 0;
}

// Moves an instance to the front.
ConsoleMethod(BehaviorComponent, reOrder, bool, 1, 1, "") {
  BehaviorInstance* bi = findInstance(argv[2]);
  return bi && object->reOrder(bi, 0);
}

ConsoleMethod(BehaviorComponent, getBehaviorCount, S32, 0, 0, "") { return object->getBehaviorCount(); }

// Writes the instance's behaviour field values onto another object.
ConsoleFunction(copyBehaviorToComponent, S32, 2, 2, "") {
  // The numbers serve the error messages; the lookups use the original text.
  S32 instanceId = atoi(argv[1]);
  S32 componentId = atoi(argv[2]);
  auto* bi = dynamic_cast<BehaviorInstance*>(Sim::findObjectByIdText(argv[1]));
  SimObject* target = Sim::findObjectByIdText(argv[2]);
  if (!target) {
    Con::errorf("copyBehaviorToComponent cannot find component with ID %i", componentId);
    return 0;
  }
  if (!bi || !bi->getTemplate()) {
    Con::errorf("copyBehaviorToComponent cannot find behavior instance with ID %i", instanceId);
    return 0;
  }
  BehaviorTemplate* tmpl = bi->getTemplate();
  for (U32 i = 0; i < tmpl->getBehaviorFieldCount(); i++) {
    StringTableEntry field = tmpl->getBehaviorField(i)->name;
    const char* stored = bi->getDataField(field, nullptr);
    // Copied first, so the write does not depend on the storage getDataField answered from. A
    // field without a value is written as an empty string.
    std::string value = stored ? stored : "";
    target->setDataField(field, nullptr, value.c_str());
  }
  return 1;
}
