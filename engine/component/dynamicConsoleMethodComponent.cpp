#include "component/dynamicConsoleMethodComponent.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(DynamicConsoleMethodComponent);

namespace {
// The routing answers the evaluator reads.
const char kOwnMethod[] = "-1";
const char kForwarded[] = "-2";

// An argument vector of its own: the caller's vector lives in storage that
// the scripts run by the forwarding may reuse.
struct ArgCopy {
  std::vector<std::string> texts;
  std::vector<const char*> argv;
  ArgCopy(S32 argc, const char** in) : texts(in, in + argc) {
    for (std::string& t : texts) argv.push_back(t.c_str());
  }
  void reset() {
    for (size_t i = 0; i < texts.size(); i++) argv[i] = texts[i].c_str();
  }
};
}  // namespace

bool DynamicConsoleMethodComponent::handlesConsoleMethod(const char* methodName, const char** routing) {
  if (isMethod(methodName)) {
    *routing = kOwnMethod;
    return true;
  }
  std::lock_guard<Mutex> guard(*mListMutex);
  for (SimComponent* child : mComponents) {
    if (child && child->isMethod(methodName)) {
      *routing = kForwarded;
      return true;
    }
  }
  return false;
}

const char* DynamicConsoleMethodComponent::callMethodArgList(S32 argc, const char** argv, bool callThis) {
  if (argc < 2 || !argv || !argv[0]) return "";
  ArgCopy args(argc, argv);
  StringTableEntry name = StringTable->insert(argv[0]);
  if (!mComponents.empty()) {
    // A forwarded call may add or delete children, or this container: those
    // that left are skipped, those added wait for the next call, and the
    // walk ends with the container. The list is not locked across the calls,
    // whose scripts may delete it.
    SimObjectPtr<SimObject> self(this);
    std::vector<SimObjectPtr<SimComponent>> snapshot;
    {
      std::lock_guard<Mutex> guard(*mListMutex);
      snapshot.assign(mComponents.begin(), mComponents.end());
    }
    for (size_t i = snapshot.size(); i-- > 0;) {
      if (!self) return "";
      SimComponent* child = snapshot[i];
      if (!child || !child->isEnabled()) continue;
      {
        std::lock_guard<Mutex> guard(*mListMutex);
        if (!mComponents.contains(child)) continue;
      }
      args.reset();
      args.argv[0] = name;
      Con::execute(child, argc, args.argv.data(), false);
    }
    if (!self) return "";
  }
  if (!callThis) return "";
  args.reset();
  return Con::execute(this, argc, args.argv.data(), true);
}

const char* DynamicConsoleMethodComponent::callMethod(S32 argc, const char** argv, bool callThis) {
  return callMethodArgList(argc, argv, callThis);
}

const char* DynamicConsoleMethodComponent::callMethod(S32 argCount, const char* methodName, ...) {
  constexpr S32 MaxArgs = 128;
  const char* argv[MaxArgs];
  if (argCount < 0) argCount = 0;
  if (argCount > MaxArgs - 2) argCount = MaxArgs - 2;
  argv[0] = StringTable->insert(methodName ? methodName : "");
  argv[1] = "";
  va_list ap;
  va_start(ap, methodName);
  for (S32 i = 0; i < argCount; i++) argv[i + 2] = va_arg(ap, const char*);
  va_end(ap);
  return callMethod(argCount + 2, argv, true);
}

// Calls a method through the forwarding: children first, then the object.
ConsoleMethod(DynamicConsoleMethodComponent, callMethod, void, 1, 62, "") {
  std::vector<const char*> args;
  args.push_back(argv[2]);
  args.push_back("");
  for (S32 i = 3; i < argc; i++) args.push_back(argv[i]);
  object->callMethod(S32(args.size()), args.data(), true);
}
