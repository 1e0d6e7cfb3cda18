/*
 * Gives script-made objects and groups their script callbacks: onAdd runs once the base class has
 * accepted the object, and onRemove runs before the base class does its own removal work.
 */
#include "console/scriptObject.h"

#include <cstdio>

#include "console/console.h"

IMPLEMENT_CONOBJECT(ScriptObject);
IMPLEMENT_CONOBJECT(ScriptGroup);

namespace {
// Calls the script method with the object's id as its one argument.
void callWithId(SimObject* obj, const char* method) {
  // Large enough for the longest value, "-2147483648", with its terminator.
  char id[16];
  snprintf(id, sizeof id, "%d", S32(obj->getId()));
  Con::executef(obj, 2, method, id);
}
}  // namespace

ScriptObject::ScriptObject() : SimObject(3) {}

bool ScriptObject::onAdd() {
  if (!Parent::onAdd()) return false;
  callWithId(this, "onAdd");
  return true;
}

void ScriptObject::onRemove() {
  callWithId(this, "onRemove");
  Parent::onRemove();
}

ScriptGroup::ScriptGroup() : SimGroup(3) {}

bool ScriptGroup::onAdd() {
  if (!Parent::onAdd()) return false;
  callWithId(this, "onAdd");
  return true;
}

void ScriptGroup::onRemove() {
  callWithId(this, "onRemove");
  Parent::onRemove();
}
