#pragma once
// Objects and groups that exist for scripts only: they link their "class"
// and "superclass" names and call the script's onAdd and onRemove.
#include "console/simSet.h"

class ScriptObject : public SimObject {
  typedef SimObject Parent;

 public:
  ScriptObject();
  DECLARE_CONOBJECT(ScriptObject);
  bool onAdd() override;
  void onRemove() override;
};

class ScriptGroup : public SimGroup {
  typedef SimGroup Parent;

 public:
  ScriptGroup();
  DECLARE_CONOBJECT(ScriptGroup);
  bool onAdd() override;
  void onRemove() override;
};
