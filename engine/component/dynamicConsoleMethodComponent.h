#pragma once
// A component that passes the script methods called on it (and the script
// callbacks engine code raises on it) on to its enabled child components.
#include "component/simComponent.h"

class DynamicConsoleMethodComponent : public SimComponent {
  typedef SimComponent Parent;

 public:
  DECLARE_CONOBJECT(DynamicConsoleMethodComponent);

  // Routing "-1": the object's own namespace has the method; "-2": only a
  // child (or behaviour) has it, so the call is forwarded first.
  bool handlesConsoleMethod(const char* methodName, const char** routing) override;
  // Children only: the caller runs the object's own method.
  void forwardMethodToChildren(S32 argc, const char** argv) override { callMethod(argc, argv, false); }

  // argv[0] the method name, argv[1] a placeholder for the object, then the
  // arguments. Children get the call from the last added to the first; the
  // object itself last, only with callThis. The result is the object's own.
  virtual const char* callMethodArgList(S32 argc, const char** argv, bool callThis = true);
  // The entry point every caller uses.
  virtual const char* callMethod(S32 argc, const char** argv, bool callThis = true);
  // callMethod(count, name, then count texts), calling the object too.
  const char* callMethod(S32 argCount, const char* methodName, ...);
};
