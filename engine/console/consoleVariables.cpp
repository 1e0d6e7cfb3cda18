// The console's variable functions: thin wrappers over the global dictionary
// and the innermost call frame, and the variable script functions.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/scriptPath.h"
#include "console/dictionary.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/stringTable.h"

namespace {
// Interns the name with its sign, adding the sign only when it is absent: "pref::x" and "$pref::x"
// both give the entry for "$pref::x". The name must not be null, so callers test that first.
StringTableEntry withSign(const char* name, char sign) {
  if (name[0] == sign) return StringTable->insert(name);
  std::string full(1, sign);
  full += name;
  return StringTable->insert(full.c_str());
}

// A name that already carries the sign, or null, comes back as the caller's own pointer. Any other
// result lies in one static string shared by both signs, so it lasts only until the next call that
// has to add one.
const char* prepend(const char* name, char sign) {
  static std::string scratch;
  if (!name || name[0] == sign) return name;
  scratch.assign(1, sign);
  scratch += name;
  return scratch.c_str();
}

// Reads "object.field"; with further parts, each field's value names the
// object whose next field is read (a.b.c reads field c of the object a.b names).
const char* readObjectField(const char* path) {
  // The path must contain a dot, since the length of the object part is measured up to it;
  // getVariable checks this before calling.
  const char* dot = strchr(path, '.');
  std::string object(path, size_t(dot - path));
  const char* rest = dot + 1;
  const char* value = "";
  while (true) {
    const char* next = strchr(rest, '.');
    std::string field = next ? std::string(rest, size_t(next - rest)) : std::string(rest);
    if (object.empty() || field.empty()) return "";
    SimObject* obj = Sim::findObject(object.c_str());
    if (!obj) return "";
    value = obj->getDataField(StringTable->insert(field.c_str()), nullptr);
    if (!value) return "";
    if (!next) return value;
    // Copying the value into the string means the next lookup no longer depends on storage
    // returned by getDataField. For a.b.c, if field b of a holds "7", the second round reads field
    // c of object 7.
    object = value;
    rest = next + 1;
  }
}

}  // namespace

namespace Con {
const char* prependDollar(const char* name) { return prepend(name, '$'); }
const char* prependPercent(const char* name) { return prepend(name, '%'); }

void setVariable(const char* name, const char* value) {
  if (!name) return;
  gEvalState.globalVars.setVariable(withSign(name, '$'), value);
}

const char* getVariable(const char* name) {
  if (!name) return "";
  // A dotted name without "$" is an object field unless a function bears that name; everything
  // else is looked up as a global.
  if (name[0] != '$' && strchr(name, '.') && !isFunction(name)) return readObjectField(name);
  return gEvalState.globalVars.getVariable(withSign(name, '$'));
}

// Locals live in the innermost call frame, so with no script running the value is dropped.
void setLocalVariable(const char* name, const char* value) {
  Dictionary* frame = gEvalState.currentFrame();
  if (!name || !frame) return;
  frame->setVariable(withSign(name, '%'), value);
}

const char* getLocalVariable(const char* name) {
  Dictionary* frame = gEvalState.currentFrame();
  if (!name || !frame) return "";
  return frame->getVariable(withSign(name, '%'));
}

void setBoolVariable(const char* name, bool v) { setVariable(name, v ? "1" : "0"); }

// The default stands in only for an undefined or empty variable; text such as "off" is converted
// and gives false.
bool getBoolVariable(const char* name, bool def) {
  const char* value = getVariable(name);
  return *value ? consoleTextToBool(value) : def;
}

void setIntVariable(const char* name, S32 v) {
  char buf[16];
  snprintf(buf, sizeof(buf), "%d", v);
  setVariable(name, buf);
}

S32 getIntVariable(const char* name, S32 def) {
  const char* value = getVariable(name);
  if (!*value) return def;
  long long v = strtoll(value, nullptr, 10);
  // Clamps instead of wrapping: "3000000000" gives 2147483647.
  return v > S32_MAX ? S32_MAX : v < S32_MIN ? S32_MIN : S32(v);
}

void setFloatVariable(const char* name, F32 v) {
  // "%g" keeps six significant digits, so 1234567 is stored as "1.23457e+06".
  char buf[64];
  snprintf(buf, sizeof(buf), "%g", double(v));
  setVariable(name, buf);
}

F32 getFloatVariable(const char* name, F32 def) {
  const char* value = getVariable(name);
  return *value ? strtof(value, nullptr) : def;
}

// The dictionary adds a missing "$" itself. It keeps the pointer and not a copy of the value, so
// the storage must outlive the binding.
bool addVariable(const char* name, S32 type, void* pointer) {
  gEvalState.globalVars.addVariable(name, type, pointer);
  return true;
}

bool removeVariable(const char* name) {
  if (!name) return false;
  return gEvalState.globalVars.removeVariable(withSign(name, '$'));
}
}  // namespace Con

//-----------------------------------------------------------------------------

ConsoleFunction(export, bool, 1, 3, "(pattern [, filename [, append]]) Write matching variables as script; false when the file could not be written.") {
  const char* fileName = nullptr;
  char path[1024];
  if (argc > 2) {
    // A path that cannot be expanded, or expands to nothing, fails here, because a null fileName
    // would send the output to the console.
    if (!Con::expandScriptPath(path, sizeof(path), argv[2]) || !path[0]) return false;
    fileName = path;
  }
  bool append = argc > 3 && consoleTextToBool(argv[3]);
  return gEvalState.globalVars.exportVariables(argv[1], fileName, append);
}

ConsoleFunction(deleteVariables, void, 1, 1, "(pattern) Delete the global variables matching the pattern.") {
  gEvalState.globalVars.deleteVariables(argv[1]);
}

ConsoleFunction(backtrace, void, 0, 0, "() Print the script call stack.") {
  Con::printf("BackTrace: %s", gEvalState.backtraceText().c_str());
}
