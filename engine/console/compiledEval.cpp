// The byte-code evaluator: runs a code block from a position, with the
// float and integer stacks, the string stack, variables, fields, calls and
// object creation.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <string>
#include <vector>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/telnetDebugger.h"
#include "console/dictionary.h"
#include "console/evalFused.h"
#include "console/numberText.h"
#include "console/stringStack.h"
#include "core/frameAllocator.h"
#include "core/stringTable.h"
#include "console/simBase.h"

using namespace Compiler;

#define EVAL_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define EVAL_LIKELY(x) __builtin_expect(!!(x), 1)

namespace {

// Value stacks shared by nested runs. Entry 0 is never used: a push
// increments the index and writes there.
constexpr U32 kValueStackSize = 4096;
F64 gFloatStack[kValueStackSize];
S64 gIntStack[kValueStackSize];
U32 gFLT = 0;
U32 gUINT = 0;

U32 gExecDepth = 0;
// Set when a run hits a limit (call depth, a value stack): every run on the
// native stack stops until the outermost one has returned.
bool gAbort = false;
// Set from a signal handler while a script runs; the evaluator turns it into
// gAbort at the next instruction.
volatile sig_atomic_t gInterrupt = 0;
volatile sig_atomic_t gRunning = 0;
// gAbort or gInterrupt, so each instruction tests one flag.
volatile sig_atomic_t gStop = 0;

void setAbort() {
  gAbort = true;
  gStop = 1;
}

inline StringTableEntry identAt(const CodeWord* code, U32 ip) {
  return reinterpret_cast<StringTableEntry>(uintptr_t(code[ip]));
}

// Float to integer without undefined behaviour: NaN gives 0, values out of
// range saturate.
inline S64 floatToS64(F64 v) {
  if (EVAL_UNLIKELY(!(v == v))) return 0;
  if (EVAL_UNLIKELY(v >= 9223372036854775807.0)) return INT64_MAX;
  if (EVAL_UNLIKELY(v <= -9223372036854775808.0)) return INT64_MIN;
  return S64(v);
}

// Reads an optional '-' and up to 9 decimal digits (the common short
// numbers) without the C library; returns where it stopped.
inline const char* scanShortDecimal(const char* p, U32& value, bool& negative, int& digits) {
  negative = *p == '-';
  if (negative) ++p;
  value = 0;
  digits = 0;
  while (*p >= '0' && *p <= '9' && digits < 9) {
    value = value * 10 + U32(*p - '0');
    ++p;
    ++digits;
  }
  return p;
}

// Text to a 32-bit integer (its low 32 bits when out of range); widened
// without the sign.
inline U32 textToU32(const char* s) {
  U32 v;
  bool neg;
  int digits;
  const char* p = scanShortDecimal(s, v, neg, digits);
  if (digits && (*p < '0' || *p > '9')) return neg ? U32(0) - v : v;
  long long full = strtoll(s, nullptr, 10);
  return U32(static_cast<unsigned long long>(full));
}

// Short integers are common and strtod is slow.
inline F64 textToF64(const char* s) {
  U32 v;
  bool neg;
  int digits;
  const char* p = scanShortDecimal(s, v, neg, digits);
  if (digits && *p == 0) return neg ? -F64(v) : F64(v);
  return strtod(s, nullptr);
}

// The internal number cases of the entry accessors, inline for the hot
// variable instructions; bound entries take the full path. Every internal
// type keeps its float (an integer's exactly as F32 of it), so one load
// serves them all.
inline F32 entryFloat(Dictionary::Entry* e) {
  if (EVAL_LIKELY(e->type < 0)) return e->fval;
  return e->getFloatValue();
}

// A float stored in an entry that holds a number of its own (type below 0).
inline void entrySetOwnFloat(Dictionary::Entry* e, F32 value) {
  e->type = Dictionary::Entry::TypeInternalFloat;
  e->fval = value;
}

__attribute__((always_inline)) inline void entrySetFloat(Dictionary::Entry* e, F32 value) {
  if (e->type >= 0) return e->setFloatValue(value);
  entrySetOwnFloat(e, value);
}

// A variable's value as the top text. Numbers are written straight onto the
// stack: the same "%d" / "%g" texts, without a scratch copy and its length.
inline void loadVariableText(Dictionary::Entry* e) {
  if (!e) return STR.setStringValue("");
  if (e->type == Dictionary::Entry::TypeInternalInt) return STR.setIntValue(e->ival);
  if (e->type == Dictionary::Entry::TypeInternalFloat) return STR.setFloatValue(F64(e->fval));
  STR.setStringValue(e->getStringValue());
}

// A float top as a variable stores it: out-of-range values become
// infinities, as the conversion would.
__attribute__((always_inline)) inline F32 toVariableFloat(F64 v) {
  if (EVAL_LIKELY(!(std::fabs(v) > 3.4028234663852886e38)) || !std::isfinite(v)) return F32(v);
  return v > 0 ? HUGE_VALF : -HUGE_VALF;
}

// A number whose "%g" text reads back as the same number (whole numbers
// below a million print their digits), so a reader of the text can take the
// number itself.
inline bool numberTextExact(F64 v) { return v > -1e6 && v < 1e6 && F64(S32(v)) == v; }

// The top text read as a double / as a 32-bit integer widened without the
// sign, taking a number not yet written out as it is.
inline F64 topAsF64() {
  const StringStack::Number& n = STR.pendingNumber();
  if (n.kind == StringStack::IntNumber) return F64(n.i);
  if (n.kind == StringStack::FloatNumber && numberTextExact(n.f)) return n.f;
  return textToF64(STR.getStringValue());
}

inline U32 topAsU32() {
  const StringStack::Number& n = STR.pendingNumber();
  if (n.kind == StringStack::IntNumber) return U32(n.i);
  if (n.kind == StringStack::FloatNumber && numberTextExact(n.f)) return U32(S32(n.f));
  return textToU32(STR.getStringValue());
}

// A number not yet written out, stored into a local that holds no engine
// storage: the same integer and float its text would give, and the same text
// when asked. False when the number has to go in as its text.
__attribute__((always_inline)) inline bool storeNumberInPlace(Dictionary::Entry* e, const StringStack::Number& n) {
  if (n.kind == StringStack::IntNumber) {
    e->type = Dictionary::Entry::TypeInternalInt;
    e->ival = n.i;
    e->fval = F32(n.i);
    return true;
  }
  if (n.kind == StringStack::FloatNumber && numberTextExact(n.f)) {
    entrySetFloat(e, F32(n.f));
    return true;
  }
  return false;
}

// Typed argument windows (evalFused.h): a header holding the number that was
// the top when the frame opened, then one number per argument pushed. A
// window is taken back by its call, or by the run that stops early.
StringStack::Number* gWindows = nullptr;
U32 gWindowTop = 0;
U32 gWindowCapacity = 0;

__attribute__((noinline)) void growWindows() {
  U32 capacity = gWindowCapacity ? gWindowCapacity * 2 : 256;
  auto* grown = new StringStack::Number[capacity];
  for (U32 i = 0; i < gWindowTop; i++) grown[i] = gWindows[i];
  delete[] gWindows;
  gWindows = grown;
  gWindowCapacity = capacity;
}

__attribute__((always_inline)) inline void pushWindowNumber() {
  const U32 top = gWindowTop;
  if (EVAL_UNLIKELY(top == gWindowCapacity)) growWindows();
  gWindows[top] = STR.takePending();
  gWindowTop = top + 1;
}

// The string stack's frame a window stands for, as the frame push and the
// argument pushes would have left it; the window is taken back.
__attribute__((noinline)) void frameFromWindow(U32 argCount) {
  const U32 base = gWindowTop - argCount - 1;
  gWindowTop = base;
  STR.setNumber(gWindows[base]);
  STR.pushFrame();
  for (U32 i = 0; i < argCount; i++) {
    STR.setNumber(gWindows[base + 1 + i]);
    STR.pushArgument();
  }
}

// A window's number as its text (the text the string stack would write).
__attribute__((noinline)) const char* windowNumberText(const StringStack::Number& n) {
  static char text[40];
  if (n.kind == StringStack::IntNumber)
    Con::formatIntText(text, n.i);
  else
    Con::formatFloatText(text, sizeof text, n.f);
  return text;
}

// Stores the top text in a variable. A local given a number not yet written
// out keeps it as the number: the same integer and float its text would
// give, and the same text when asked. Globals keep the text form, which
// export shows.
inline void saveTopText(Dictionary::Entry* e) {
  const StringStack::Number& n = STR.pendingNumber();
  if (n.kind && e->type < 0 && e->name && e->name[0] == '%') {
    // In place: the entry holds no engine storage (type below 0).
    if (storeNumberInPlace(e, n)) return;
  }
  e->setStringValue(STR.getStringValue());
}

StringTableEntry internedXYZ[3];
StringTableEntry gGlobalVarScope = nullptr;
StringTableEntry gEmptyName = nullptr;

void initNames() {
  if (internedXYZ[0]) return;
  internedXYZ[0] = StringTable->insert("x");
  internedXYZ[1] = StringTable->insert("y");
  internedXYZ[2] = StringTable->insert("z");
  gGlobalVarScope = StringTable->insert("GlobalVar");
  gEmptyName = StringTable->insert("");
}

bool warnUndefined() {
  static StringTableEntry name = StringTable->insert("$Con::warnUndefinedVariables");
  Dictionary::Entry* e = gEvalState.globalVars.lookupDirect(name, nullptr);
  return e && e->getIntValue() != 0;
}

// Index-th blank-separated word of src into dst (empty when missing).
void getComponent(const char* src, U32 index, char* dst, U32 dstSize) {
  const char* p = src;
  for (U32 i = 0; i < index && *p; ++i) {
    while (*p && *p != ' ') ++p;
    if (*p == ' ') ++p;
    else return (void)(dst[0] = 0);
  }
  U32 n = 0;
  while (p[n] && p[n] != ' ' && n + 1 < dstSize) {
    dst[n] = p[n];
    ++n;
  }
  dst[n] = 0;
}

// src with its index-th word replaced by value (blank words added when src
// has fewer); the empty text when the result would not fit.
void setComponent(const char* src, U32 index, const char* value, char* dst, U32 dstSize) {
  size_t srcLen = strlen(src), valLen = strlen(value);
  if (srcLen + valLen + 3 > dstSize) {
    dst[0] = 0;
    return;
  }
  const char* p = src;
  U32 out = 0;
  U32 word = 0;
  // Copy the words before index.
  while (word < index) {
    while (*p && *p != ' ') dst[out++] = *p++;
    if (out + 1 >= dstSize) {
      dst[0] = 0;
      return;
    }
    dst[out++] = ' ';
    if (*p == ' ') ++p;
    ++word;
  }
  for (size_t i = 0; i < valLen && out + 1 < dstSize; ++i) dst[out++] = value[i];
  while (*p && *p != ' ') ++p;  // skip the replaced word
  while (*p && out + 1 < dstSize) dst[out++] = *p++;
  if (out >= dstSize) out = dstSize - 1;
  dst[out] = 0;
}

char gComponentBuffer[1024];

}  // namespace

namespace {
TaggedStringTable* gTaggedStrings = nullptr;
}

namespace Con {
U32 getExecDepth() { return gExecDepth; }
void setTaggedStringTable(TaggedStringTable* table) { gTaggedStrings = table; }
TaggedStringTable* getTaggedStringTable() { return gTaggedStrings; }
}  // namespace Con

// ---------------------------------------------------------------------------

// A recursive call's declared locals, held in slots that are their storage
// (numbered by CodeBlock::numberLocalSlots): the call's private frame makes
// no entries for them until something looks a name up in it (eval, built
// names, the debugger, export, an engine function setting a local); then
// Dictionary::makeSlotEntries gives the frame entries with the same values,
// in the order the locals were made, and the run goes on through those.
// One set per run depth, made on first use and kept: a call allocates
// nothing, and a slot keeps its text storage for the next call.
struct LocalSlots {
  using Entry = Dictionary::Entry;
  alignas(Entry) unsigned char store[sizeof(Entry) * CodeBlock::kMaxLocalSlots];
  Dictionary* frame = nullptr;  // the frame whose locals these are; null once it has entries
  U32 live = 0;                 // bit k: slot k holds a local of this call
  U32 madeCount = 0;
  U8 made[CodeBlock::kMaxLocalSlots];  // slots in the order their locals were made

  // The private frame of the calls at this depth that run on slots.
  Dictionary ownFrame{&gEvalState};

  LocalSlots() {
    for (U32 k = 0; k < CodeBlock::kMaxLocalSlots; k++) new (store + sizeof(Entry) * k) Entry(nullptr, nullptr, nullptr);
  }
  Entry* at(U32 k) { return std::launder(reinterpret_cast<Entry*>(store + sizeof(Entry) * k)); }
  // Slot k as a new local: what the frame's add would make.
  Entry* make(U32 k, StringTableEntry name, StringTableEntry scope) {
    Entry* e = at(k);
    e->reuse(name, scope, frame);
    live |= 1u << k;
    made[madeCount++] = U8(k);
    return e;
  }
  // As make, for a parameter given its value at once. Nothing binds a slot
  // to engine storage or records it as created, so those stay clear.
  Entry* makeParam(U32 k, StringTableEntry name, StringTableEntry scope) {
    Entry* e = at(k);
    e->name = name;
    e->scopeKey = scope;
    e->owner = frame;
    live |= 1u << k;
    made[madeCount++] = U8(k);
    return e;
  }
};

void Dictionary::makeSlotEntries() {
  LocalSlots* slots = localSlots;
  localSlots = nullptr;
  slots->frame = nullptr;
  Dictionary::Entry*& curVar = gEvalState.currentVariable;
  for (U32 i = 0; i < slots->madeCount; i++) {
    Entry* from = slots->at(slots->made[i]);
    Entry* e = hashTable->newEntry(from->name, from->scopeKey, this);
    hashTable->insert(e);
    if (from->type == Entry::TypeInternalString) {
      e->setStringValue(from->sval);
    } else {
      e->type = from->type;
      e->ival = from->ival;
      e->fval = from->fval;
      e->dataPtr = from->dataPtr;
    }
    e->creatingFunction = from->creatingFunction;
    if (curVar == from) curVar = e;
  }
  slots->live = 0;
  slots->madeCount = 0;
}

namespace {

LocalSlots* gLocalSlots[CodeBlock::MaxCallDepth + 1];

// True when a parent of ns has a frame of its own, which a name lookup in a
// frame of ns would search after it.
bool parentHasFrame(Namespace* ns) {
  for (Namespace* p = ns ? ns->mParent : nullptr; p; p = p->mParent)
    if (p->mFrameDictionary) return true;
  return false;
}

struct RunState {
  CodeBlock* block;
  StringTableEntry fnName;
  Namespace* ns;
  S32 setFrame;
  bool noCalls;
  // The evaluator's one selected variable, not a copy per run.
  static inline Dictionary::Entry*& curVar = gEvalState.currentVariable;
  // Becomes null when a script deletes the object, so no path reads it freed.
  SimObjectPtr<SimObject> objectCreated{};
  U32 failJumpSaved = 0;

  // Not an aggregate: the private-hit slots below are filled before they
  // are read, and clearing them on every call costs more than the call.
  // Set for a recursive call whose locals live in slots (LocalSlots).
  LocalSlots* slots = nullptr;

  RunState(CodeBlock* runBlock, StringTableEntry runFnName, Namespace* runNs, S32 runSetFrame, bool runNoCalls)
      : block(runBlock), fnName(runFnName), ns(runNs), setFrame(runSetFrame), noCalls(runNoCalls) {}

  // A declared local of a call running on slots. A local not made yet is
  // made in its slot as the frame's add would make it, unless a parent
  // namespace's frame has appeared since the call began (a lookup would
  // search it): then the frame gets its entries and the name path goes on.
  __attribute__((always_inline)) bool selectSlot(const CodeWord* code, U32 ip) {
    LocalSlots* s = slots;
    U32 slot = block->slotAt(ip);
    if (!s->frame || !slot) return false;
    U32 k = slot - 1;
    if (EVAL_LIKELY(s->live & (1u << k))) {
      curVar = s->at(k);
      return true;
    }
    return makeSlot(k, identAt(code, ip));
  }

  __attribute__((noinline)) bool makeSlot(U32 k, StringTableEntry name) {
    LocalSlots* s = slots;
    if (parentHasFrame(s->frame->scopeNamespace)) {
      s->frame->makeSlotEntries();
      return false;
    }
    curVar = s->make(k, name, fnName);
    return true;
  }

  // The common case of selectVar, inline: the cached entry of this
  // namespace's frame, already recorded as created. False: take selectVar.
  __attribute__((always_inline)) bool selectCached(const CodeWord* code, U32 ip, bool create) {
    if (setFrame >= 2) {
      if (slots && selectSlot(code, ip)) return true;
      return selectPrivateHit(identAt(code, ip));
    }
    auto* cached = reinterpret_cast<Dictionary::Entry*>(uintptr_t(code[ip + 1]));
    if (!cached || cached->owner->scopeNamespace != ns || (create && !cached->creatingFunction))
      return false;
    curVar = cached;
    return true;
  }

  // A name this recursive call's run already found in its own frame, while
  // the frame's table holds the same entries. Such entries are the frame's
  // own, so selecting one with create records nothing.
  bool selectPrivateHit(StringTableEntry name) {
    if (!privateFrame || gEvalState.currentFrame() != privateFrame ||
        privateFrame->getTable()->changes != privateChanges)
      return false;
    for (U32 k = 0; k < privateHitCount; ++k)
      if (privateHits[k].name == name) {
        curVar = privateHits[k].entry;
        return true;
      }
    return false;
  }

  // Selects a variable for reading: cached, looked up, or created.
  void selectVar(CodeWord* code, U32 ip, bool create) {
    StringTableEntry name = identAt(code, ip);
    if (setFrame >= 2) {
      selectPrivate(name);
    } else {
      auto* cached = reinterpret_cast<Dictionary::Entry*>(uintptr_t(code[ip + 1]));
      if (cached && cached->owner->scopeNamespace == ns) {
        curVar = cached;
      } else {
        Dictionary::Entry* e = lookup(name);
        if (!e) {
          if (warnUndefined())
            Con::warnfTyped(ConsoleLogEntry::Script, "Variable referenced before assignment: %s", name ? name : "");
          selectCreate(name);
        } else if (e->owner->scopeNamespace != ns && name[0] != '$') {
          selectCreate(name);
        } else {
          curVar = e;
        }
        // Entries of a recursive call's own frame die with it: never cache.
        if (curVar && !curVar->owner->isOwner) code[ip + 1] = CodeWord(reinterpret_cast<uintptr_t>(curVar));
      }
    }
    if (create) recordCreated();
  }

  // A recursive call's own frame: the names this run found in it, trusted
  // while the frame's table holds the same entries (its change count).
  struct PrivateHit {
    StringTableEntry name;
    Dictionary::Entry* entry;
  };
  static constexpr U32 kPrivateHits = 4;
  PrivateHit privateHits[kPrivateHits];
  U32 privateHitCount = 0;
  U32 privateChanges = 0;
  Dictionary* privateFrame = nullptr;

  // As selectCreate, remembering what it found in this run's own frame.
  // An entry found through a parent namespace's frame, or in a table shared
  // with another dictionary, is looked up every time.
  void selectPrivate(StringTableEntry name) {
    Dictionary* frame = gEvalState.currentFrame();
    if (!name || name[0] != '%' || !frame) return selectCreate(name);
    U32 changes = frame->getTable()->changes;
    if (frame == privateFrame && changes == privateChanges) {
      for (U32 k = 0; k < privateHitCount; ++k)
        if (privateHits[k].name == name) {
          curVar = privateHits[k].entry;
          return;
        }
    }
    selectCreate(name);
    if (!curVar || curVar->owner != frame) return;
    changes = frame->getTable()->changes;
    if (frame != privateFrame || changes != privateChanges) {
      privateFrame = frame;
      privateChanges = changes;
      privateHitCount = 0;
    }
    if (privateHitCount < kPrivateHits) privateHits[privateHitCount++] = {name, curVar};
  }

  // A recursive call's parameters, just bound in its own frame, are what
  // selectPrivate would find for their names.
  void seedPrivate(Dictionary* frame, const CodeWord* code, U32 fnIp, Dictionary::Entry* const* bound, U32 count) {
    privateFrame = frame;
    privateChanges = frame->getTable()->changes;
    privateHitCount = 0;
    for (U32 i = 0; i < count; i++) {
      Dictionary::Entry* e = bound[i];
      StringTableEntry name = identAt(code, fnIp + 9 + i * 2);
      if (e && name && name[0] == '%' && e->owner == frame) privateHits[privateHitCount++] = {name, e};
    }
  }

  void recordCreated() {
    Dictionary::Entry* e = curVar;
    if (!e || e->creatingFunction || e->owner->isOwner) return;
    e->creatingFunction = fnName ? fnName : gEmptyName;
    block->createdVariables.push_back(e);
  }

  Dictionary::Entry* lookup(StringTableEntry name) {
    if (!name) return nullptr;
    if (name[0] == '$') return gEvalState.globalVars.lookup(name, gGlobalVarScope);
    Dictionary* frame = gEvalState.currentFrame();
    return frame ? frame->lookup(name, fnName) : nullptr;
  }

  void selectCreate(StringTableEntry name) {
    if (!name || !name[0]) {
      Con::warnf("ExprEvalState::setCurVarNameCreate() -- creating a variable with no name");
      if (!name) name = StringTable->insert("");
    }
    if (name[0] == '$') {
      curVar = gEvalState.globalVars.add(name, nullptr);
      return;
    }
    Dictionary* frame = gEvalState.currentFrame();
    if (!frame) {
      curVar = nullptr;
      Con::warnfTyped(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s", name);
      return;
    }
    curVar = frame->add(name, fnName);
  }

  void selectArray(bool create) {
    StringTableEntry name = StringTable->insert(STR.getStringValue());
    if (create) {
      selectCreate(name);
      recordCreated();
      return;
    }
    Dictionary::Entry* e = lookup(name);
    if (!e) {
      if (warnUndefined())
        // insert never gives null, which the optimiser cannot see.
        Con::warnfTyped(ConsoleLogEntry::Script, "Variable referenced before assignment: %s", name ? name : "");
      selectCreate(name);
    } else {
      curVar = e;
    }
  }
};

void traceCall(bool entering, StringTableEntry package, Namespace* ns, StringTableEntry fnName, U32 argc,
               const char** argv, const char* result) {
  char buf[1024];
  size_t len = 0;
  auto add = [&](const char* text) {
    if (len >= sizeof buf - 1) return;
    int n = snprintf(buf + len, sizeof buf - len, "%s", text);
    if (n > 0) len = len + size_t(n) >= sizeof buf ? sizeof buf - 1 : len + size_t(n);
  };
  add(entering ? "Entering " : "Leaving ");
  if (package) {
    add("[");
    add(package);
    add("]");
  }
  if (ns && ns->mName) {
    add(ns->mName);
    add("::");
  }
  add(fnName ? fnName : "");
  add("(");
  if (entering) {
    for (U32 i = 0; i < argc; i++) {
      if (i) add(", ");
      add(argv[i + 1]);
    }
    add(")");
  } else {
    add(") - return ");
    add(result);
  }
  Con::printf("%s", buf);
}

// An object declared at the root, or taken in by a component container,
// lives in $instantGroup (else the root group) unless it already has a group.
void placeInInstantGroup(SimObjectPtr<SimObject>& object) {
  if (!object || object->getGroup()) return;
  SimGroup* grp = nullptr;
  const char* instantGroup = Con::getVariable("$instantGroup");
  if (instantGroup && instantGroup[0]) grp = dynamic_cast<SimGroup*>(Sim::findObject(instantGroup));
  if (!grp) grp = Sim::getRootGroup();
  if (grp) grp->addObject(object);
}

// Where the innermost frame's run stands while that frame is off the stack
// (the innermost pending call's: FrameStack): a call or a breakpoint notes
// its position here, and the frame takes it when it is put on.
CodeBlock* gPendingCode = nullptr;
U32 gPendingIp = 0;

// The innermost frame's code and position, for the debugger and backtraces.
inline void noteFramePosition(CodeBlock* block, U32 ip) {
  if (gEvalState.stack.pending) {
    gPendingCode = block;
    gPendingIp = ip;
  } else if (Dictionary* top = gEvalState.stack.topOnStack()) {
    top->code = block;
    top->ip = ip;
  }
}

// Result of an instruction handled outside the dispatch loop.
enum class Step { GoOn, StackFault, EnterScript };

// The state's this object with its id and serial, as a call saves and
// restores it.
struct ThisNote {
  SimObject* object;
  U32 id;
  U64 serial;
};
inline ThisNote takeThis() { return {gEvalState.thisObject, gEvalState.thisId, gEvalState.thisSerial}; }
inline void putThis(ThisNote note) {
  gEvalState.thisObject = note.object;
  gEvalState.thisId = note.id;
  gEvalState.thisSerial = note.serial;
}
// An object just found: live, so its id and serial can be read.
inline void putThis(SimObject* object) {
  gEvalState.thisObject = object;
  gEvalState.thisId = object ? object->getId() : 0;
  gEvalState.thisSerial = object ? object->getObjectSerial() : 0;
}

// A script function call the dispatch loop is to enter itself.
struct ScriptCall {
  Namespace::Entry* entry;
  StringTableEntry fnToCall;
  U32 callType;
  ThisNote saveThis;
  U32 argc;
  const char** argv;
};

inline bool pushInt(S64 v) {
  if (EVAL_UNLIKELY(gUINT + 1 >= kValueStackSize)) return false;
  gIntStack[++gUINT] = v;
  return true;
}

inline bool pushFloat(F64 v) {
  if (EVAL_UNLIKELY(gFLT + 1 >= kValueStackSize)) return false;
  gFloatStack[++gFLT] = v;
  return true;
}

// CreateObject: makes the declared object (not yet registered) or skips the
// declaration through its failure target.
Step createObject(RunState& rs, U32& ip, U32 opIp) {
  CodeBlock* block = rs.block;
  CodeWord* code = block->code;
  StringTableEntry parentName = identAt(code, ip);
  bool isDataBlock = code[ip + 2] != 0;
  bool isInternal = code[ip + 3] != 0;
  bool isMessage = code[ip + 4] != 0;
  U32 failJump = U32(code[ip + 5]);
  rs.failJumpSaved = failJump;
  auto skip = [&]() {
    STR.popFrame();
    ip = failJump;
    return Step::GoOn;
  };
  if (rs.noCalls) return skip();
  U32 callArgc;
  const char** callArgv;
  STR.getArgcArgv(nullptr, &callArgc, &callArgv, false);
  // Copies: the texts sit in the frame, which we pop now.
  char className[256];
  snprintf(className, sizeof className, "%s", callArgc > 1 ? callArgv[1] : "");
  // A name of any length: the object writer writes it whole.
  const std::string objNameText = callArgc > 2 ? callArgv[2] : "";
  const char* objName = objNameText.c_str();
  rs.objectCreated = nullptr;

  if (!strcmp(objName, "iPadSet") && Con::getIntVariable("$pref::iOS::DeviceType") != 1 &&
      !Con::getBoolVariable("$LevelEditorActive")) {
    Con::printf("Found the iPadSet");
    return skip();
  }
  if (!strcmp(objName, "iPhoneSet") && Con::getIntVariable("$pref::iOS::DeviceType") != 0 &&
      Con::getIntVariable("$pref::iOS::DeviceType") != 2 && !Con::getBoolVariable("$LevelEditorActive")) {
    Con::printf("Found the iPhoneSet");
    return skip();
  }
  if (isDataBlock && objName[0]) {
    SimObject* existing =
        Sim::getDataBlockGroup() ? Sim::getDataBlockGroup()->names().find(StringTable->insert(objName)) : nullptr;
    if (existing) {
      if (strcasecmp(existing->getClassName(), className)) {
        Con::errorf("Cannot re-declare data block %s with a different class.", objName);
        return skip();
      }
      rs.objectCreated = existing;
      STR.popFrame();
      ip += 6;
      return Step::GoOn;
    }
  }

  ConsoleObject* object = ConsoleObject::create(className);
  if (!object) {
    Con::errorf("%s: Unable to instantiate non-conobject class %s.", block->getFileLine(opIp), className);
    return skip();
  }
  if (isDataBlock) {
    auto* db = dynamic_cast<SimDataBlock*>(object);
    if (!db) {
      Con::errorf("%s: Unable to instantiate non-datablock class %s.", block->getFileLine(opIp), className);
      delete object;
      return skip();
    }
    if (db->getId() < Sim::DataBlockObjectIdFirst || db->getId() > Sim::DataBlockObjectIdLast)
      db->takeDataBlockId();
  }
  auto* created = dynamic_cast<SimObject*>(object);
  if (!created) {
    Con::errorf("%s: Unable to instantiate non-SimObject class %s.", block->getFileLine(opIp), className);
    delete object;
    return skip();
  }
  rs.objectCreated = created;
  // A set hook of the copy, or the constructor arguments, may run script
  // that deletes the new object: the declaration then ends.
  auto lost = [&]() {
    if (rs.objectCreated) return false;
    STR.popFrame();
    ip = failJump;
    return true;
  };
  if (!isMessage && parentName && parentName[0]) {
    SimObject* parent = Sim::findObject(parentName);
    if (parent)
      created->assignFieldsFrom(parent);
    else
      Con::errorf("%s: Unable to find parent object %s for %s.", block->getFileLine(opIp), parentName, className);
    if (lost()) return Step::GoOn;
  }
  if (objName[0] && isMessage && !created->isMessageObject()) {
    Con::errorf("%s: Attempting to use newmsg on non-message type %s", block->getFileLine(opIp), className);
    delete created;
    rs.objectCreated = nullptr;
    return skip();
  }
  if (objName[0]) {
    // A message's "name" is its script class, its parent the superclass.
    if (isMessage) {
      created->setClassNamespace(objName);
      created->setSuperClassNamespace(parentName ? parentName : "");
    } else if (isInternal)
      created->setInternalName(objName);
    else
      created->assignName(objName);
  }
  // Constructor arguments: copied, the frame goes away first.
  U32 extra = callArgc > 3 ? callArgc - 3 : 0;
  std::vector<const char*> ctorArgv(callArgv + 3, callArgv + 3 + extra);
  bool ok = created->processArguments(S32(extra), ctorArgv.data());
  if (lost()) return Step::GoOn;
  STR.popFrame();
  if (!ok) {
    delete created;
    rs.objectCreated = nullptr;
    ip = failJump;
    return Step::GoOn;
  }
  if (!dynamic_cast<SimDataBlock*>(created)) {
    created->setModStaticFields(true);
    created->setModDynamicFields(true);
  }
  ip += 6;
  return Step::GoOn;
}

// AddObject: registers the object being created and places it in its group;
// its id replaces the root's 0 or is pushed for a child.
Step addObject(RunState& rs, U32& ip, U32 opIp) {
  CodeBlock* block = rs.block;
  SimObjectPtr<SimObject>& objectCreated = rs.objectCreated;
  bool placeAtRoot = block->code[ip++] != 0;
  if (!objectCreated) return Step::GoOn;
  if (!objectCreated->isProperlyAdded()) {
    // A failed registration detaches the object, which clears the safe
    // pointer; the object itself is left to us.
    SimObject* registering = objectCreated;
    const char* name = registering->getName();
    const char* className = registering->getClassName();
    if (!registering->registerDeclaredObject(block->getFileLine(opIp))) {
      Con::warnf("%s: Register object failed for object %s of class %s.", block->getFileLine(opIp),
                 name ? name : "", className);
      objectCreated = nullptr;
      delete registering;
      // Skip to the end of this declaration.
      ip = rs.failJumpSaved;
      return Step::GoOn;
    }
  }
  if (auto* db = dynamic_cast<SimDataBlock*>(objectCreated.getObject())) {
    char errorBuffer[256];
    errorBuffer[0] = 0;
    StringTableEntry dbName = db->getName();
    // The preload may run script, which may delete the data block.
    if (!db->preload(true, errorBuffer)) {
      Con::errorf("%s: preload failed for %s: %s.", block->getFileLine(opIp), dbName ? dbName : "", errorBuffer);
      if (objectCreated) objectCreated->deleteObject();
      objectCreated = nullptr;
      ip = rs.failJumpSaved;
      return Step::GoOn;
    }
  }
  if (EVAL_UNLIKELY(gUINT < 1)) return Step::StackFault;
  U32 groupAddId = U32(gIntStack[gUINT]);
  if (!objectCreated) {
    // A callback of the registration (its onAdd) deleted it: nothing to place.
  } else if (objectCreated->isMessageObject() && !(placeAtRoot && objectCreated->getGroup())) {
    if (Sim::getRootGroup()) Sim::getRootGroup()->addObject(objectCreated);
  } else if (placeAtRoot) {
    placeInInstantGroup(objectCreated);
  } else {
    SimObject* parent = Sim::findObject(groupAddId);
    // The declaration holds the object it is building and the one it is
    // declared in while one takes the other in: a callback of the adoption
    // may delete either.
    SimObject::Hold holdParent(parent), holdChild(objectCreated);
    if (auto* grp = dynamic_cast<SimGroup*>(parent)) {
      grp->addObject(objectCreated);
    } else if (parent && parent->adoptDeclaredChild(objectCreated, block->getFileLine(opIp))) {
      placeInInstantGroup(objectCreated);
    } else {
      if (Sim::getRootGroup()) Sim::getRootGroup()->addObject(objectCreated);
      // Joining the root group may run script: the enclosing object is
      // found again.
      if (auto* set = dynamic_cast<SimSet*>(Sim::findObject(groupAddId)); set && objectCreated)
        set->addObject(objectCreated);
    }
  }
  // A callback of the placement (a component's "onComponentAdd") may have
  // deleted the object: the expression then gives 0.
  S64 id = objectCreated ? S64(objectCreated->getId()) : 0;
  if (placeAtRoot)
    gIntStack[gUINT] = id;
  else if (!pushInt(id))
    return Step::StackFault;
  return Step::GoOn;
}

// EndObject: a child's id is dropped; the outermost keeps its id as the
// value of the expression.
Step endObject(RunState& rs, U32& ip) {
  bool keepId = rs.block->code[ip++] != 0;
  if (!keepId) {
    if (EVAL_UNLIKELY(gUINT < 1)) return Step::StackFault;
    gUINT--;
  }
  return Step::GoOn;
}

// CallFunctionResolve: finds the function once and rewrites itself into
// CallFunction; false when there is none (the warning is printed and the
// call yields the empty text).
bool resolveCall(RunState& rs, U32& ip, U32 opIp) {
  CodeWord* code = rs.block->code;
  StringTableEntry fnToCall = identAt(code, ip);
  StringTableEntry fnNamespace = identAt(code, ip + 2);
  Namespace* target = fnNamespace ? Namespace::find(fnNamespace) : Namespace::global();
  Namespace::Entry* entry = target ? target->lookup(fnToCall) : nullptr;
  if (!entry) {
    Con::warnf("%s: Unable to find function %s%s%s", rs.block->getFileLine(opIp), fnNamespace ? fnNamespace : "",
               fnNamespace ? "::" : "", fnToCall ? fnToCall : "");
    STR.popFrame();
    STR.setStringValue("");
    ip += 5;
    return false;
  }
  code[ip + 3] = CodeWord(reinterpret_cast<uintptr_t>(entry));
  code[opIp] = OP_CallFunction;
  return true;
}

// An engine callback's result, stored by its type as the conversion after
// the call asks for it.
Step storeCallbackResult(RunState& rs, Namespace::Entry* entry, U32& ip, U32 opIp, StringTableEntry fnToCall,
                         U32 callArgc, const char** callArgv, SimObject* thisObj) {
  // The method's object stays readable until its result is taken, whatever
  // the method deletes.
  SimObject::Hold hold(thisObj);
  CodeBlock* block = rs.block;
  U32 next = ip < block->codeSize ? U32(block->code[ip]) : U32(OP_Invalid);
  switch (entry->mType) {
    case Namespace::Entry::StringCallbackType: {
      const char* ret = entry->cb.mStringCallbackFunc(thisObj, S32(callArgc), callArgv);
      STR.popFrame();
      if (ret && ret == STR.getStringValue())
        STR.mLen = U32(strlen(ret));
      else
        STR.setStringValue(ret);
      break;
    }
    case Namespace::Entry::IntCallbackType:
    case Namespace::Entry::BoolCallbackType: {
      bool isBool = entry->mType == Namespace::Entry::BoolCallbackType;
      S64 result = isBool ? S64(entry->cb.mBoolCallbackFunc(thisObj, S32(callArgc), callArgv) ? 1 : 0)
                          : S64(entry->cb.mIntCallbackFunc(thisObj, S32(callArgc), callArgv));
      STR.popFrame();
      if (next == OP_StringToInt) {
        ip++;
        if (!pushInt(result)) return Step::StackFault;
      } else if (next == OP_StringToFloat) {
        ip++;
        if (!pushFloat(F64(result))) return Step::StackFault;
      } else if (next == OP_StringToNone) {
        ip++;
      } else {
        STR.setIntValue(S32(result));
      }
      break;
    }
    case Namespace::Entry::FloatCallbackType: {
      F64 result = entry->cb.mFloatCallbackFunc(thisObj, S32(callArgc), callArgv);
      STR.popFrame();
      if (next == OP_StringToInt) {
        ip++;
        if (!pushInt(floatToS64(result))) return Step::StackFault;
      } else if (next == OP_StringToFloat) {
        ip++;
        if (!pushFloat(result)) return Step::StackFault;
      } else if (next == OP_StringToNone) {
        ip++;
      } else {
        STR.setFloatValue(result);
      }
      break;
    }
    case Namespace::Entry::VoidCallbackType:
      entry->cb.mVoidCallbackFunc(thisObj, S32(callArgc), callArgv);
      if (next != OP_StringToNone)
        Con::warnf("%s: Call to %s in %s uses result of void function call.", block->getFileLine(opIp), fnToCall,
                   rs.fnName ? rs.fnName : "");
      STR.popFrame();
      STR.setStringValue("");
      break;
    default:
      STR.popFrame();
      STR.setStringValue("");
      break;
  }
  return Step::GoOn;
}

// The script function a plain call or a method call made in the loop
// enters, on the common paths callFunction would take: null where it has
// something else to do (report, route, call an engine function). ip is the
// call instruction's first operand; a method's object goes in self.
__attribute__((always_inline)) inline Namespace::Entry* findDirectCall(const CodeWord* code, U32 ip, U32 argc,
                                                                      const StringStack::Number* args,
                                                                      SimObject*& self) {
  Namespace::Entry* entry;
  const U64 callType = code[ip + 4];
  if (EVAL_LIKELY(callType == 0)) {
    entry = reinterpret_cast<Namespace::Entry*>(uintptr_t(code[ip + 3]));
    if (!entry) return nullptr;
  } else if (callType == 1 && argc > 1) {
    const StringStack::Number& id = args[0];
    SimObject* target;
    if (id.kind == StringStack::IntNumber && id.i >= 0)
      target = Sim::findObject(SimObjectId(id.i));
    else if (id.kind == StringStack::FloatNumber && id.f > 0 && numberTextExact(id.f))
      target = Sim::findObject(SimObjectId(S32(id.f)));
    else
      return nullptr;
    if (!target || !target->getNamespace()) return nullptr;
    StringTableEntry fnToCall = identAt(code, ip);
    const char* routing = nullptr;
    if (target->handlesConsoleMethod(fnToCall, &routing)) return nullptr;
    entry = target->getNamespace()->lookup(fnToCall);
    if (!entry) return nullptr;
    self = target;
  } else {
    return nullptr;
  }
  if (entry->mType != Namespace::Entry::ScriptFunctionType || !entry->mCode || !entry->mFunctionOffset)
    return nullptr;
  return entry;
}

// CallFunction: a function, a method of the object named by the first
// argument, or the parent namespace's function; the result becomes the top
// text (or goes straight onto a value stack for an engine callback). A
// script function with a body is left to the caller to enter (EnterScript,
// with the argument frame still pushed and this object set).
Step callFunction(RunState& rs, U32& ip, U32 opIp, ScriptCall& call) {
  CodeBlock* block = rs.block;
  CodeWord* code = block->code;
  StringTableEntry fnToCall = identAt(code, ip);
  U32 callType = U32(code[ip + 4]);
  ip += 5;
  noteFramePosition(block, opIp);
  // Arguments made from numbers stay unwritten: a script callee binds them
  // as numbers, and reads the others from the frame, so the vector is made
  // only for the readers below that take it.
  U32 callArgc = STR.frameArgc(fnToCall);
  const char** callArgv = STR.mArgV;

  Namespace::Entry* entry = nullptr;
  const ThisNote saveThis = takeThis();
  bool routedAway = false;
  SimObject* target = nullptr;
  if (callType == 0) {
    entry = reinterpret_cast<Namespace::Entry*>(uintptr_t(code[opIp + 4]));
  } else if (callType == 1) {
    // The object's id passed as a number is found without its text.
    const StringStack::Number* numbers = STR.frameArgNumbers();
    const StringStack::Number* idNumber = callArgc > 1 && numbers ? &numbers[0] : nullptr;
    if (idNumber && idNumber->kind == StringStack::IntNumber && idNumber->i >= 0)
      target = Sim::findObject(SimObjectId(idNumber->i));
    else if (idNumber && idNumber->kind == StringStack::FloatNumber && idNumber->f > 0 && numberTextExact(idNumber->f))
      target = Sim::findObject(SimObjectId(S32(idNumber->f)));
    else
      target = callArgc > 1 ? Sim::findObject(STR.frameArgText(0)) : nullptr;
    putThis(target);
    if (!target) {
      Con::warnf("%s: Unable to find object: '%s' attempting to call function '%s'", block->getFileLine(opIp),
                 callArgc > 1 ? STR.frameArgText(0) : "", fnToCall ? fnToCall : "");
      STR.popFrame();
      STR.setStringValue("");
      putThis(saveThis);
      return Step::GoOn;
    }
    const char* routing = nullptr;
    if (target->handlesConsoleMethod(fnToCall, &routing) && routing && strtol(routing, nullptr, 10) == -2) {
      STR.writeFrameArgs();
      callArgv = STR.frameArgv(fnToCall, callArgc);
      SimObjectPtr<SimObject> alive(target);
      target->forwardMethodToChildren(S32(callArgc), callArgv);
      // The forwarded calls reused the shared argument vector, and may have
      // deleted the object.
      STR.getArgcArgv(fnToCall, &callArgc, &callArgv, false);
      if (!alive) target = nullptr;
      putThis(target);
      routedAway = true;
    }
    entry = target && target->getNamespace() ? target->getNamespace()->lookup(fnToCall) : nullptr;
  } else {
    entry = rs.ns && rs.ns->mParent ? rs.ns->mParent->lookup(fnToCall) : nullptr;
  }

  if (!entry || rs.noCalls) {
    if (!entry && !rs.noCalls && !routedAway) {
      Con::warnf("%s: Unknown command %s.", block->getFileLine(opIp), fnToCall ? fnToCall : "");
      if (callType == 1 && target) {
        std::string chain;
        for (Namespace* walk = target->getNamespace(); walk; walk = walk->mParent) {
          if (!chain.empty()) chain += " -> ";
          chain += walk->mName ? walk->mName : "";
        }
        Con::warnf("  Object %s(%d) %s", target->getName() ? target->getName() : "", S32(target->getId()),
                   chain.c_str());
      }
    }
    STR.popFrame();
    STR.setStringValue("");
    putThis(saveThis);
    return Step::GoOn;
  }

  if (!(entry->mType == Namespace::Entry::ScriptFunctionType && entry->mCode && entry->mFunctionOffset)) {
    STR.writeFrameArgs();
    callArgv = STR.frameArgv(fnToCall, callArgc);
  }
  Step step = Step::GoOn;
  if (entry->mType == Namespace::Entry::ScriptFunctionType) {
    // A declaration with no body leaves no code to run.
    if (entry->mCode && entry->mFunctionOffset) {
      call = {entry, fnToCall, callType, saveThis, callArgc, callArgv};
      return Step::EnterScript;
    }
    STR.popFrame();
    STR.setStringValue("");
  } else if (entry->mToolOnly) {
    Con::errorfTyped(ConsoleLogEntry::Script, "%s: %s::%s - attempting to call tools only function from outside of tools.",
                     block->getFileLine(opIp),
                     entry->mNamespace && entry->mNamespace->mName ? entry->mNamespace->mName : "", fnToCall);
    STR.popFrame();
    STR.setStringValue("");
  } else if ((entry->mMinArgs && S32(callArgc) < entry->mMinArgs) ||
             (entry->mMaxArgs && S32(callArgc) > entry->mMaxArgs)) {
    const char* nsName = entry->mNamespace && entry->mNamespace->mName ? entry->mNamespace->mName : "";
    Con::warnfTyped(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.", block->getFileLine(opIp),
                    nsName, fnToCall);
    Con::warnfTyped(ConsoleLogEntry::Script, "%s: usage: %s", block->getFileLine(opIp),
                    entry->mUsage ? entry->mUsage : "");
    STR.popFrame();
    STR.setStringValue("");
  } else {
    // A method's object was found just now; a function or parent call runs
    // on the caller's this object, which its script may have deleted since.
    SimObject* thisObj = callType == 1 ? target : gEvalState.liveThisObject();
    step = storeCallbackResult(rs, entry, ip, opIp, fnToCall, callArgc, callArgv, thisObj);
  }
  if (callType == 1) putThis(saveThis);
  return step;
}


inline bool sameVariableName(StringTableEntry a, StringTableEntry b) { return a == b || strcasecmp(a, b) == 0; }

// Argument i's text. Numbers pass argNumbers only from a call in the
// dispatch loop, whose argument frame is the string stack's innermost and
// may hold number texts not yet written; its argument vector is not made.
inline const char* argText(const char** argv, const StringStack::Number* argNumbers, U32 i) {
  if (!argNumbers) return argv[i + 1];
  return STR.holdsArgNumbers(argNumbers) ? STR.frameArgText(i) : windowNumberText(argNumbers[i]);
}

// Parameter i's value. A local bound from an argument made from a number
// takes the number without reading its text: the same integer and float the
// text would give, and the same text when asked.
inline void bindValue(Dictionary::Entry* e, U32 i, U32 wantArgc, const char** argv,
                      const StringStack::Number* argNumbers) {
  if (argNumbers && i < wantArgc && e->type < 0 && e->name[0] == '%') {
    // The entry holds no engine storage (type below 0): stored in place.
    if (storeNumberInPlace(e, argNumbers[i])) return;
  }
  e->setStringValue(i < wantArgc ? argText(argv, argNumbers, i) : "");
}

// A recursive call's frame and parameters on slots: the run depth's own
// private frame, empty (as a private frame starts), which gets entries only
// when a name is looked up in it. False when the call cannot run on slots
// (too many locals, or a parent namespace with a frame that lookups would
// search): nothing is pushed then.
bool enterSlots(const CodeBlock* block, U32 ip, StringTableEntry fnName, Namespace* ns, U32 fnArgc, U32 wantArgc,
                const char** argv, const StringStack::Number* argNumbers, U32 depth, bool pending, LocalSlots*& out) {
  U32 count = block->slotAt(ip);
  if (!ns) ns = Namespace::global();
  if (!ns || count > CodeBlock::kMaxLocalSlots || parentHasFrame(ns)) return false;
  LocalSlots* s = gLocalSlots[depth];
  if (EVAL_UNLIKELY(!s)) s = gLocalSlots[depth] = new LocalSlots;
  Dictionary* frame = &s->ownFrame;
  // A pending frame goes on the stack only when something reads it.
  if (pending)
    gEvalState.prepareHeldFrame(frame, fnName, ns);
  else
    gEvalState.pushHeldFrame(frame, fnName, ns);
  s->frame = frame;
  s->live = 0;
  s->madeCount = 0;
  for (U32 i = 0; i < fnArgc; i++) {
    StringTableEntry var = identAt(block->code, ip + 9 + i * 2);
    if (!var || !var[0]) continue;
    if (var[0] == '$') {
      bindValue(gEvalState.globalVars.add(var, nullptr), i, wantArgc, argv, argNumbers);
      continue;
    }
    U32 k = block->slotAt(ip + 9 + i * 2) - 1;
    Dictionary::Entry* e = (s->live >> k) & 1 ? s->at(k) : s->makeParam(k, var, fnName);
    // As bindValue, for a text local: a number argument binds as the number.
    if (argNumbers && i < wantArgc && storeNumberInPlace(e, argNumbers[i])) continue;
    e->setStringValue(i < wantArgc ? argText(argv, argNumbers, i) : "");
  }
  frame->localSlots = s;
  out = s;
  return true;
}

// Binds a call's parameters: "$" names to globals, "%" names to entries of
// the call's frame (none when no frame was pushed). Finding a parameter by
// name is skipped where the answer is known: a private frame's table starts
// empty, so with no parent namespace frame to search a name not bound
// earlier in the list is new; a namespace's shared frame remembers the
// entries of the function's last call while its table is unchanged.
// bound[i] receives the entry of parameter i, for i below boundMax.
void bindParameters(CodeBlock* block, U32 ip, StringTableEntry fnName, U32 fnArgc, U32 wantArgc, const char** argv,
                    const StringStack::Number* argNumbers, Dictionary* frame, Dictionary::Entry** bound,
                    U32 boundMax) {
  for (U32 i = 0; i < boundMax; i++) bound[i] = nullptr;
  const CodeWord* code = block->code;
  auto param = [&](U32 i) { return identAt(code, ip + 9 + i * 2); };
  auto setValue = [&](Dictionary::Entry* e, U32 i) { bindValue(e, i, wantArgc, argv, argNumbers); };
  using Memo = Dictionary::ParamMemo;
  Dictionary::HashTableData* table = frame ? frame->getTable() : nullptr;
  Memo* memo = frame ? &frame->paramMemo : nullptr;
  const bool memoFits = frame && fnArgc <= Memo::kMaxParams;
  bool memoHit = memoFits && memo->code == block && memo->ip == ip && memo->changes == table->changes;
  bool noParentFrames = true;
  if (frame && frame->isOwner) {
    if (frame->scopeNamespace)
      for (Namespace* ns = frame->scopeNamespace->mParent; ns; ns = ns->mParent)
        if (ns->mFrameDictionary) noParentFrames = false;
    // A private frame taken again may still hold the parameters of the
    // function that last used it: reused only for that function, and only
    // while no parent namespace frame could answer for those names.
    if (!(memoHit && noParentFrames)) {
      memoHit = false;
      if (table->count) table->clear();
    }
  }
  if (memoHit) {
    for (U32 i = 0; i < fnArgc; i++) {
      StringTableEntry var = param(i);
      if (!var || !var[0]) continue;
      Dictionary::Entry* e = var[0] == '$' ? gEvalState.globalVars.add(var, nullptr) : memo->entries[i];
      if (i < boundMax) bound[i] = e;
      setValue(e, i);
    }
    return;
  }
  const bool freshPrivate =
      frame && frame->isOwner && frame->ownsItsTable() && table->count == 0 && noParentFrames;
  bool memoOk = memoFits && (!frame->isOwner || freshPrivate);
  // A parameter that is no local of the frame is remembered as none.
  if (memoOk)
    for (U32 i = 0; i < fnArgc; i++) memo->entries[i] = nullptr;
  for (U32 i = 0; i < fnArgc; i++) {
    StringTableEntry var = param(i);
    if (!var || !var[0]) continue;
    Dictionary::Entry* e;
    if (var[0] == '$') {
      e = gEvalState.globalVars.add(var, nullptr);
    } else if (frame) {
      bool known = freshPrivate;
      for (U32 j = 0; known && j < i; j++) {
        StringTableEntry earlier = param(j);
        if (earlier && sameVariableName(earlier, var)) known = false;
      }
      e = frame->add(var, fnName, !known);
      if (memoOk) {
        if (e->owner == frame) memo->entries[i] = e;
        else memoOk = false;
      }
    } else {
      continue;
    }
    if (i < boundMax) bound[i] = e;
    setValue(e, i);
  }
  if (memoOk) {
    memo->code = block;
    memo->ip = ip;
    memo->changes = table->changes;
  } else if (frame) {
    memo->code = nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

namespace {

// Locals the function's last run created start over empty when it runs
// again, before its arguments are bound.
void clearCreatedLocals(CodeBlock* block, StringTableEntry fnName, Namespace* ns) {
  if (block->createdVariables.empty()) return;
  StringTableEntry key = fnName ? fnName : gEmptyName;
  for (Dictionary::Entry* e : block->createdVariables) {
    if (e->name && e->name[0] == '%' && e->creatingFunction == key && e->owner->scopeNamespace == ns) {
      e->setStringValue("");
      e->creatingFunction = nullptr;
    }
  }
  block->createdVariables.clear();
}

// One run of a code block: a top-level run, or a function call made from
// the engine or, inside the dispatch loop, from script. Script-to-script
// calls push one of these and go on in the same loop instead of nesting
// native runs.
struct Activation {
  RunState rs;
  CodeBlock* saveCodeBlock = nullptr;
  // Of a run the engine started; a call made in the loop takes its caller's
  // entry's.
  StringTableEntry packageName = nullptr;
  bool isCall = false;
  bool popFrame = false;
  // Entered from the dispatch loop: its return goes on in the caller.
  bool inlineCall = false;
  U32 frameWaterMark = 0;
  // Where the stacks stood: a run that stops early puts them back.
  U32 entryFLT = 0, entryUINT = 0, entryFrames = 0, entryStarts = 0, entryStart = 0, entryWindows = 0;
  // A call runs on its block's function tables, other code on its global
  // ones.
  const char* curStrings = nullptr;
  U32 curStringsSize = 0;
  F64* curFloats = nullptr;
  U32 curFloatsCount = 0;
  // The caller's side of a call made inside the loop.
  U32 resumeIp = 0;
  Namespace::Entry* callEntry = nullptr;
  U32 callType = 0;
  ThisNote callSaveThis{};
  // Its arguments came in a typed window: no string stack frame to pop.
  bool typedCall = false;
  // A recursive call on slots whose frame is not on the stack yet
  // (FrameStack): the frame, the next such call below, and the position
  // noted for that call's frame when this one began.
  bool framePending = false;
  Dictionary* pendingFrame;
  StringTableEntry pendingName;
  Activation* pendingBelow;
  CodeBlock* belowCode;
  U32 belowIp;

  // The object the last SelectObject found (or the one being declared),
  // with its id: a script run by a field's hook or a call may delete it
  // while it is held, so each use finds it again (liveCurrent).
  SimObject* curObject = nullptr;
  SimObjectId curObjectId = 0;
  U64 curObjectSerial = 0;
  bool curIsNew = false;
  // Set by a fused shape that found the object and goes straight on to
  // its field's load or save (nothing runs between): that one use takes
  // the object without finding it again.
  bool curFresh = false;
  // What a field of a text that names no object reads and writes (%v.x,
  // %obj.pos.y): when the text was read from an object's field right
  // before, that object (saveObject, found again by id) and its field;
  // when it was a variable's value, that variable; otherwise the text
  // itself, which is written nowhere. A single word names objects only: it
  // has no components of its own.
  SimObject* saveObject = nullptr;
  SimObjectId saveObjectId = 0;
  U64 saveObjectSerial = 0;
  enum class Source : U8 { None, Text, Variable, Field } componentSource = Source::None;
  // Where the last variable and object field loads ended; a SelectObject
  // that starts there took its text from them.
  U32 varLoadEnd = 0;
  U32 fieldLoadEnd = 0;
  StringTableEntry curField = nullptr;
  StringTableEntry prevField = nullptr;
  const char* curFNDocBlock = nullptr;
  const char* curNSDocBlock = nullptr;
  char curFieldArray[256];
  char prevFieldArray[256];
  char nsDocBlockClass[128];

  Activation() : rs(nullptr, nullptr, nullptr, 0, false) {
    curFieldArray[0] = 0;
    prevFieldArray[0] = 0;
    nsDocBlockClass[0] = 0;
  }
  // A run at this depth begins: every field as a fresh record has it. A
  // record is never destroyed; its run's end lets go of the object made.
  void begin(CodeBlock* block, StringTableEntry fnName, Namespace* ns, S32 setFrame, bool noCalls) {
    rs.~RunState();
    new (&rs) RunState(block, fnName, ns, setFrame, noCalls);
    saveCodeBlock = nullptr;
    packageName = nullptr;
    isCall = popFrame = inlineCall = false;
    frameWaterMark = 0;
    entryFLT = entryUINT = entryFrames = entryStarts = entryStart = 0;
    resumeIp = 0;
    callEntry = nullptr;
    callType = 0;
    callSaveThis = {};
    typedCall = false;
    framePending = false;
    clearNotes();
  }
  // The object, field and doc notes of the statements.
  void clearNotes() {
    curObject = saveObject = nullptr;
    curObjectId = saveObjectId = 0;
    curObjectSerial = saveObjectSerial = 0;
    curIsNew = curFresh = false;
    componentSource = Source::None;
    varLoadEnd = fieldLoadEnd = 0;
    curField = prevField = nullptr;
    curFNDocBlock = curNSDocBlock = nullptr;
    curFieldArray[0] = 0;
    prevFieldArray[0] = 0;
    nsDocBlockClass[0] = 0;
  }
};

// The activations, one per run depth (the depth limit bounds them), made
// once at start-up and never destroyed (an exit from inside a run leaves
// them as they are), so a call allocates and constructs nothing.
alignas(Activation) unsigned char gActivationStore[sizeof(Activation) * (CodeBlock::MaxCallDepth + 1)];

inline Activation* activationAt(U32 depth) {
  static Activation* const made = [] {
    for (U32 d = 0; d <= CodeBlock::MaxCallDepth; d++) new (gActivationStore + sizeof(Activation) * d) Activation();
    return std::launder(reinterpret_cast<Activation*>(gActivationStore));
  }();
  return made + depth;
}

// The innermost call whose frame is not on the stack yet.
Activation* gTopPending = nullptr;

// A call whose frame waits off the stack until something reads it: it joins
// the pending list, above the position the run below it had reached.
__attribute__((always_inline)) inline void pendFrame(Activation* A, Dictionary* frame, StringTableEntry fnName) {
  A->framePending = true;
  A->pendingFrame = frame;
  A->pendingName = fnName;
  A->pendingBelow = gTopPending;
  A->belowCode = gPendingCode;
  A->belowIp = gPendingIp;
  gTopPending = A;
  gPendingCode = nullptr;
  gPendingIp = 0;
  ++gEvalState.stack.pending;
}

// Starts a run: the depth limit, the frame, the parameters, the trace line.
// ip moves to the first instruction. Null when the run is refused.
Activation* enterRun(CodeBlock* block, U32& ip, const char* functionName, Namespace* thisNamespace, U32 argc,
                     const char** argv, bool noCalls, StringTableEntry packageName, S32 setFrame,
                     const StringStack::Number* argNumbers = nullptr) {
  if (EVAL_UNLIKELY(gExecDepth >= CodeBlock::MaxCallDepth)) {
    if (!gAbort)
      Con::errorf("%s: script calls nest deeper than %d; the run is abandoned.",
                  functionName ? functionName : "<input>", S32(CodeBlock::MaxCallDepth));
    setAbort();
    return nullptr;
  }
  if (EVAL_UNLIKELY(gAbort)) return nullptr;
  initNames();

  if (!thisNamespace && !gEvalState.stack.empty()) thisNamespace = gEvalState.currentFrame()->scopeNamespace;

  block->incRefCount();
  if (!block->shapesFused) block->fuseShapes();
  STR.clearFunctionOffset();
  ++gExecDepth;
  gRunning = 1;

  const U32 entryFLT = gFLT, entryUINT = gUINT;
  const U32 entryFrames = STR.frameCount(), entryStarts = STR.startDepth(), entryStart = STR.mStart;
  const CodeWord* code = block->code;

  // A call takes its name from the code; top-level code interns the given one.
  StringTableEntry fnName = !argv && functionName ? StringTable->insert(functionName) : nullptr;
  bool popFrame = false;
  bool framePending = false;
  // The entries the parameters were bound to, for a recursive call's own
  // frame to find them without a lookup.
  Dictionary::Entry* boundParams[RunState::kPrivateHits];
  U32 boundParamCount = 0;
  U32 paramIp = 0;
  LocalSlots* slots = nullptr;

  // Locals created since this block last ran start over empty, before the
  // arguments are bound. A recursive call has a fresh frame of its own:
  // resetting then would wipe its caller's locals instead.
  auto resetCreatedLocals = [&]() {
    if (setFrame < 2) clearCreatedLocals(block, fnName, thisNamespace);
  };

  if (argv) {
    fnName = identAt(code, ip);
    U32 fnArgc = U32(code[ip + 8]);
    U32 wantArgc = argc ? argc - 1 : 0;
    if (wantArgc > fnArgc) wantArgc = fnArgc;
    if (gEvalState.traceOn) {
      if (argNumbers) {
        STR.writeFrameArgs();
        argv = STR.frameArgv(nullptr, argc);
      }
      traceCall(true, packageName, thisNamespace, fnName, wantArgc, argv, nullptr);
    }
    // Nothing reads the frame as it is pushed when neither the trace nor
    // the debugger's frame notes are on: it can wait until a read.
    const bool pending = setFrame >= 2 && !gEvalState.traceOn && !(TelDebugger && TelDebugger->wantsFrameNotes());
    if (setFrame >= 2 && enterSlots(block, ip, fnName, thisNamespace, fnArgc, wantArgc, argv, argNumbers, gExecDepth,
                                    pending, slots)) {
      popFrame = !pending;
      framePending = pending;
    } else {
      popFrame = gEvalState.pushFrame(fnName, thisNamespace, setFrame);
      resetCreatedLocals();
      bindParameters(block, ip, fnName, fnArgc, wantArgc, argv, argNumbers,
                     popFrame ? gEvalState.stack.topOnStack() : nullptr, boundParams, RunState::kPrivateHits);
      boundParamCount = fnArgc < RunState::kPrivateHits ? fnArgc : RunState::kPrivateHits;
    }
    paramIp = ip;
    ip = ip + fnArgc * 2 + 9;
  } else {
    if (setFrame < 0) {
      popFrame = gEvalState.pushFrame(nullptr, nullptr, setFrame);
    } else if (!gEvalState.stack.empty() && !fnName) {
      fnName = gEvalState.currentFrame()->scopeName;
    }
    resetCreatedLocals();
  }

  CodeBlock* saveCodeBlock = CodeBlock::getCurrentBlock();
  CodeBlock::setCurrentBlock(block);
  if (block->name) {
    Con::gCurrentFile = block->name;
    Con::gCurrentRoot = block->mRoot;
  }
  const U32 frameWaterMark = FrameAllocator::getWaterMark();
  if (popFrame && TelDebugger && TelDebugger->wantsFrameNotes()) TelDebugger->noteFramePushed();

  Activation* A = activationAt(gExecDepth);
  A->begin(block, fnName, thisNamespace, setFrame, noCalls);
  if (slots)
    A->rs.slots = slots;
  else if (popFrame && setFrame >= 2)
    A->rs.seedPrivate(gEvalState.currentFrame(), code, paramIp, boundParams, boundParamCount);
  A->saveCodeBlock = saveCodeBlock;
  A->packageName = packageName;
  A->isCall = argv != nullptr;
  A->popFrame = popFrame;
  A->frameWaterMark = frameWaterMark;
  A->entryFLT = entryFLT;
  A->entryUINT = entryUINT;
  A->entryFrames = entryFrames;
  A->entryStarts = entryStarts;
  A->entryStart = entryStart;
  A->entryWindows = gWindowTop;
  if (A->isCall) {
    A->curStrings = block->functionStrings;
    A->curStringsSize = block->functionStringsSize;
    A->curFloats = block->functionFloats;
    A->curFloatsCount = block->functionFloatsCount;
  } else {
    A->curStrings = block->globalStrings;
    A->curStringsSize = block->globalStringsSize;
    A->curFloats = block->globalFloats;
    A->curFloatsCount = block->globalFloatsCount;
  }
  if (framePending) pendFrame(A, slots->frame, fnName);
  return A;
}

// A "$" parameter: the global takes the argument (out of the call's path).
__attribute__((noinline)) void bindGlobalParam(StringTableEntry var, U32 i, U32 wantArgc,
                                               const StringStack::Number* argNumbers) {
  bindValue(gEvalState.globalVars.add(var, nullptr), i, wantArgc, nullptr, argNumbers);
}

// A call entered on the lean path: the callee's record and its first
// instruction (null when the call takes enterRun).
struct Entered {
  Activation* A;
  U32 ip;
};

// A script-to-script call made in the dispatch loop, on its two common
// paths: a recursive call whose locals go in slots, its frame left off the
// stack until read, and a call of a namespace whose shared frame exists.
// It makes what enterRun makes for them in one pass over the record, without
// the checks that cannot apply inside a running loop. Null: take enterRun
// (the depth limit, an abandoned run, the trace, the debugger's frame
// notes, a call that needs a frame made or its lookups searched). argc
// counts the name, as the argument vector would; argNumbers are the
// innermost argument frame's.
__attribute__((noinline)) Entered enterScriptCall(Activation* caller, Namespace::Entry* entry, U32 argc,
                                                  const StringStack::Number* argNumbers) {
  CodeBlock* block = entry->mCode;
  Namespace* ns = entry->mNamespace;
  const S32 setFrame = entry->mCallDepth;
  const U32 depth = gExecDepth;
  if (EVAL_UNLIKELY(depth >= CodeBlock::MaxCallDepth || gAbort || gEvalState.traceOn || !ns ||
                    (TelDebugger && TelDebugger->wantsFrameNotes())))
    return {nullptr, 0};
  const CodeWord* code = block->code;
  const U32 fnIp = entry->mFunctionOffset;
  LocalSlots* slots = nullptr;
  if (setFrame >= 2) {
    if (block->slotAt(fnIp) > CodeBlock::kMaxLocalSlots || parentHasFrame(ns)) return {nullptr, 0};
    // The callee's run depth, one below the caller's.
    slots = gLocalSlots[depth + 1];
    if (EVAL_UNLIKELY(!slots)) slots = gLocalSlots[depth + 1] = new LocalSlots;
  } else if (!ns->mFrameDictionary) {
    return {nullptr, 0};
  }
  if (EVAL_UNLIKELY(!argNumbers)) return {nullptr, 0};
  if (EVAL_UNLIKELY(!block->shapesFused)) block->fuseShapes();

  const StringTableEntry fnName = identAt(code, fnIp);
  const U32 fnArgc = U32(code[fnIp + 8]);
  U32 wantArgc = argc ? argc - 1 : 0;
  if (wantArgc > fnArgc) wantArgc = fnArgc;

  // The record keeps what its last run left: only what this run reads is
  // set (the created object is let go of at every run's end, the call notes
  // after every call).
  Activation* A = caller + 1;
  RunState& rs = A->rs;
  rs.block = block;
  rs.fnName = fnName;
  rs.ns = ns;
  rs.setFrame = setFrame;
  rs.noCalls = false;
  rs.failJumpSaved = 0;
  rs.slots = slots;
  rs.privateFrame = nullptr;
  A->isCall = true;
  A->inlineCall = true;
  A->popFrame = false;
  A->curObject = A->saveObject = nullptr;
  A->curFresh = false;
  A->componentSource = Activation::Source::None;
  A->varLoadEnd = A->fieldLoadEnd = 0;
  A->curFNDocBlock = A->curNSDocBlock = nullptr;
  A->entryFLT = gFLT;
  A->entryUINT = gUINT;
  A->entryFrames = STR.frameCount();
  A->entryStarts = STR.startDepth();
  A->entryStart = STR.mStart;
  A->entryWindows = gWindowTop;
  A->frameWaterMark = FrameAllocator::getWaterMark();
  block->incRefCount();
  STR.clearFunctionOffset();
  gExecDepth = depth + 1;

  Dictionary* frame;
  if (slots) {
    frame = &slots->ownFrame;
    gEvalState.prepareHeldFrame(frame, fnName, ns);
    slots->frame = frame;
    slots->live = 0;
    slots->madeCount = 0;
    for (U32 i = 0; i < fnArgc; i++) {
      const U32 nameIp = fnIp + 9 + i * 2;
      StringTableEntry var = identAt(code, nameIp);
      if (!var || !var[0]) continue;
      if (var[0] == '$') {
        bindGlobalParam(var, i, wantArgc, argNumbers);
        continue;
      }
      U32 k = block->slotAt(nameIp) - 1;
      Dictionary::Entry* e = (slots->live >> k) & 1 ? slots->at(k) : slots->makeParam(k, var, fnName);
      if (i < wantArgc) {
        if (storeNumberInPlace(e, argNumbers[i])) continue;
        e->setStringValue(argText(nullptr, argNumbers, i));
      } else {
        e->setStringValue("");
      }
    }
    frame->localSlots = slots;
  } else {
    // The shared frame, like a held one, goes on the stack only when read.
    frame = ns->mFrameDictionary;
    clearCreatedLocals(block, fnName, ns);
    // The shared frame's entries of this function's last call, while its
    // table is unchanged: bound in place (bindParameters' remembered case).
    const Dictionary::ParamMemo& memo = frame->paramMemo;
    if (fnArgc <= Dictionary::ParamMemo::kMaxParams && !frame->isOwner && memo.code == block && memo.ip == fnIp &&
        memo.changes == frame->getTable()->changes) {
      for (U32 i = 0; i < fnArgc; i++) {
        Dictionary::Entry* e = memo.entries[i];
        if (EVAL_LIKELY(e && e->type < 0 && i < wantArgc)) {
          // A local of the frame holding no engine storage.
          if (storeNumberInPlace(e, argNumbers[i])) continue;
          e->setStringValue(argText(nullptr, argNumbers, i));
          continue;
        }
        StringTableEntry var = identAt(code, fnIp + 9 + i * 2);
        if (!var || !var[0] || (var[0] != '$' && !e)) continue;
        if (var[0] == '$')
          bindGlobalParam(var, i, wantArgc, argNumbers);
        else
          bindValue(e, i, wantArgc, nullptr, argNumbers);
      }
    } else {
      Dictionary::Entry* bound[RunState::kPrivateHits];
      bindParameters(block, fnIp, fnName, fnArgc, wantArgc, nullptr, argNumbers, frame, bound,
                     RunState::kPrivateHits);
    }
  }
  pendFrame(A, frame, fnName);

  // A call within the running block leaves the block and file notes as
  // they are (every run puts them back as it found them).
  CodeBlock* saveCodeBlock = CodeBlock::getCurrentBlock();
  A->saveCodeBlock = saveCodeBlock;
  if (block != saveCodeBlock) {
    CodeBlock::setCurrentBlock(block);
    if (block->name) {
      Con::gCurrentFile = block->name;
      Con::gCurrentRoot = block->mRoot;
    }
  }
  A->curStrings = block->functionStrings;
  A->curStringsSize = block->functionStringsSize;
  A->curFloats = block->functionFloats;
  A->curFloatsCount = block->functionFloatsCount;
  return {A, fnIp + fnArgc * 2 + 9};
}

}  // namespace

// Puts the pending frames on the stack, outermost first, each with the
// position its run had noted.
void FrameStack::materialize() const {
  Activation* chain[CodeBlock::MaxCallDepth + 1];
  U32 count = 0;
  for (Activation* P = gTopPending; P && count <= CodeBlock::MaxCallDepth; P = P->pendingBelow) chain[count++] = P;
  // Each frame's position: the innermost's noted last, each other's kept by
  // the call above it. A namespace's shared frame may be pending for more
  // than one call, so the positions are given as each frame goes on.
  CodeBlock* codes[CodeBlock::MaxCallDepth + 1];
  U32 ips[CodeBlock::MaxCallDepth + 1];
  CodeBlock* code = gPendingCode;
  U32 ip = gPendingIp;
  for (U32 i = 0; i < count; i++) {
    codes[i] = code;
    ips[i] = ip;
    code = chain[i]->belowCode;
    ip = chain[i]->belowIp;
  }
  // pending first: pushing reads the stack without putting frames on.
  const_cast<FrameStack*>(this)->pending = 0;
  while (count) {
    --count;
    Activation* P = chain[count];
    gEvalState.pushPendingFrame(P->pendingFrame, P->pendingName, codes[count], ips[count]);
    P->framePending = false;
    P->popFrame = true;
  }
  gTopPending = nullptr;
  gPendingCode = nullptr;
  gPendingIp = 0;
}

namespace {

// Ends a run: the frame, the trace line, the current block and file, the
// depth; the activation is gone afterwards.
void leaveRun(Activation* A, const char* retValue) {
  CodeBlock* block = A->rs.block;
  if (A->popFrame && TelDebugger && TelDebugger->wantsFrameNotes()) TelDebugger->noteFramePopped();
  if (LocalSlots* slots = A->rs.slots) {
    // The frame goes back empty: its locals were never entries.
    if (slots->frame) slots->frame->localSlots = nullptr;
    slots->frame = nullptr;
  }
  if (A->framePending) {
    // Never read: the frame was never on the stack.
    gTopPending = A->pendingBelow;
    gPendingCode = A->belowCode;
    gPendingIp = A->belowIp;
    --gEvalState.stack.pending;
  } else if (A->popFrame) {
    gEvalState.popFrame();
  }
  if (A->isCall) {
    if (gEvalState.traceOn)
      traceCall(false, A->inlineCall ? (A - 1)->callEntry->mPackage : A->packageName, A->rs.ns, A->rs.fnName, 0,
                nullptr, retValue);
  } else {
    block->freeGlobalTables();
  }
  CodeBlock* saveCodeBlock = A->saveCodeBlock;
  if (saveCodeBlock != block) {
    CodeBlock::setCurrentBlock(saveCodeBlock);
    if (saveCodeBlock && saveCodeBlock->name) {
      Con::gCurrentFile = saveCodeBlock->name;
      Con::gCurrentRoot = saveCodeBlock->mRoot;
    }
  }
  --gExecDepth;
  if (!gExecDepth) {
    gRunning = 0;
    gInterrupt = 0;
    gAbort = false;
    gStop = 0;
  }
  block->decRefCount();
  if (FrameAllocator::getWaterMark() != A->frameWaterMark) FrameAllocator::setWaterMark(A->frameWaterMark);
  if (A->rs.objectCreated) A->rs.objectCreated = nullptr;
}

// The caller's side of a call made inside the loop, once the callee has
// returned (or was refused): its result becomes the top text, or stays the
// number the callee left on top (keepNumber).
inline void finishInlineCall(Activation* A, const char* ret, bool keepNumber = false) {
  A->callEntry->mCallDepth--;
  A->callEntry = nullptr;
  if (A->typedCall) {
    // The window went when the callee bound its parameters.
    A->typedCall = false;
    if (!keepNumber) STR.setStringValue(ret);
  } else if (keepNumber) {
    STR.popFrameKeepTop();
  } else {
    STR.popFrame();
    STR.setStringValue(ret);
  }
  if (A->callType == 1) putThis(A->callSaveThis);
}

// The object now registered under a kept id when it is the one kept: the
// same address and the same serial (a later object may take both the id
// and the address of a deleted one).
inline SimObject* sameObject(SimObject* found, SimObject* kept, U64 serial) {
  return found && found == kept && found->getObjectSerial() == serial ? kept : nullptr;
}

// The object a field instruction works on: the current one while it is
// still registered under its id (the one being declared while the
// declaration holds it), else null.
inline SimObject* liveCurrent(Activation* A) {
  SimObject* o = A->curObject;
  if (A->curFresh) {
    A->curFresh = false;
    return o;
  }
  if (!o) return nullptr;
  if (A->curIsNew && A->rs.objectCreated.getObject() == o) return o;
  return A->curObjectId ? sameObject(Sim::findObject(A->curObjectId), o, A->curObjectSerial) : nullptr;
}

inline SimObject* liveSaved(Activation* A) {
  SimObject* o = A->saveObject;
  return o && A->saveObjectId ? sameObject(Sim::findObject(A->saveObjectId), o, A->saveObjectSerial) : nullptr;
}

// SelectObject: the object the top text (or a number not yet written)
// names. fromVariable / fromField: the text is the value the instruction
// right before loaded from the current variable / the current object's
// field, which a component of it (%v.x, %obj.pos.y) then reads and writes.
__attribute__((always_inline)) inline void selectObjectFromTop(Activation* A, bool fromVariable, bool fromField) {
  using Source = Activation::Source;
  A->varLoadEnd = A->fieldLoadEnd = 0;
  A->curFresh = false;
  if (fromField) {
    A->saveObject = A->curObject;
    A->saveObjectId = A->curObjectId;
    A->saveObjectSerial = A->curObjectSerial;
  } else {
    A->saveObject = nullptr;
  }
  A->curIsNew = false;
  SimObject* found;
  bool word = true;
  // An id that is still a number goes to the ids without its text.
  const StringStack::Number& n = STR.pendingNumber();
  if (n.kind == StringStack::IntNumber && n.i >= 0) {
    found = Sim::findObject(SimObjectId(n.i));
  } else if (n.kind == StringStack::FloatNumber && n.f > 0 && numberTextExact(n.f)) {
    found = Sim::findObject(SimObjectId(S32(n.f)));
  } else {
    const char* text = STR.getStringValue();
    // The text of an id held in a variable goes straight to the ids.
    const char* digit = text;
    U32 id = 0;
    while (*digit >= '0' && *digit <= '9') id = id * 10u + U32(*digit++ - '0');
    if (digit != text && !*digit) {
      found = Sim::findObject(id);
    } else {
      word = !strchr(text, ' ');
      found = word ? Sim::findObject(text) : nullptr;
    }
  }
  A->curObject = found;
  if (found) {
    A->curObjectId = found->getId();
    A->curObjectSerial = found->getObjectSerial();
    A->componentSource = Source::None;
    return;
  }
  A->curObjectId = 0;
  A->componentSource = fromField ? Source::Field : fromVariable ? Source::Variable : word ? Source::None : Source::Text;
}

// A component of a text: %pos.x, %obj.position.y, in the component buffer.
// A field of a name, an id or a number that finds no object reads "".
__attribute__((noinline)) const char* readComponent(Activation* A) {
  const char* src = nullptr;
  switch (A->curObject ? Activation::Source::None : A->componentSource) {
    case Activation::Source::Field:
      if (SimObject* from = liveSaved(A); from && A->prevField) src = from->getDataField(A->prevField, A->prevFieldArray);
      break;
    case Activation::Source::Variable:
    case Activation::Source::Text:
      src = STR.getStringValue();
      break;
    case Activation::Source::None:
      break;
  }
  S32 index = A->curField == internedXYZ[0] ? 0 : A->curField == internedXYZ[1] ? 1 : A->curField == internedXYZ[2] ? 2 : -1;
  if (index < 0 || !src)
    gComponentBuffer[0] = 0;
  else
    getComponent(src, U32(index), gComponentBuffer, sizeof gComponentBuffer);
  return gComponentBuffer;
}

// A component stored goes back where its text came from: the object's
// field or the variable. Of a name, an id or a number that finds no object
// the store changes nothing.
__attribute__((noinline)) void writeComponent(Activation* A) {
  S32 index = A->curField == internedXYZ[0] ? 0 : A->curField == internedXYZ[1] ? 1 : A->curField == internedXYZ[2] ? 2 : -1;
  if (index < 0) return;
  char result[1024];
  if (A->componentSource == Activation::Source::Field) {
    SimObject* from = liveSaved(A);
    if (!from || !A->prevField) return;
    setComponent(from->getDataField(A->prevField, A->prevFieldArray), U32(index), STR.getStringValue(), result,
                 sizeof result);
    // The read's hook may have run script.
    if ((from = liveSaved(A))) from->setDataField(A->prevField, A->prevFieldArray, result);
    A->saveObject = nullptr;
  } else if (Dictionary::Entry* var = gEvalState.currentVariable;
             A->componentSource == Activation::Source::Variable && var) {
    setComponent(var->getStringValue(), U32(index), STR.getStringValue(), result, sizeof result);
    var->setStringValue(result);
  }
}

// SelectField: the field named, the one before it kept for a component.
__attribute__((always_inline)) inline void selectField(Activation* A, StringTableEntry field) {
  A->prevField = A->curField;
  if (A->curFieldArray[0])
    memcpy(A->prevFieldArray, A->curFieldArray, strlen(A->curFieldArray) + 1);
  else
    A->prevFieldArray[0] = 0;
  A->curField = field;
  A->curFieldArray[0] = 0;
}

const char* runCode(CodeBlock* block, U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc,
                    const char** argv, bool noCalls, StringTableEntry packageName, S32 setFrame) {
  Activation* A = enterRun(block, ip, functionName, thisNamespace, argc, argv, noCalls, packageName, setFrame);
  if (!A) return "";
  Dictionary::Entry*& curVar = gEvalState.currentVariable;
  CodeWord* code;
  // A call and a return reload the block; the record holds the tables.
#define LOAD_ACTIVATION()              \
  do {                                 \
    block = A->rs.block;               \
    code = block->code;                \
  } while (0)

  LOAD_ACTIVATION();
  U32& fltTop = gFLT;
  U32& uintTop = gUINT;
  const char* retValue = "";
  bool hasRetNumber = false;
  U32 opIp = ip;
  U32 instruction = 0;
  // The fused shapes' variable, its value and their constant: one set for
  // all of them, so a nested run's frame stays small.
  Dictionary::Entry* fe = nullptr;
  F64 fa = 0, fb = 0;
  U64 fusedWord = 0;

#define NEED_F(n) \
  if (EVAL_UNLIKELY(fltTop < (n))) goto stackFault
#define NEED_I(n) \
  if (EVAL_UNLIKELY(uintTop < (n))) goto stackFault
#define ROOM_F() \
  if (EVAL_UNLIKELY(fltTop + 1 >= kValueStackSize)) goto stackFault
#define ROOM_I() \
  if (EVAL_UNLIKELY(uintTop + 1 >= kValueStackSize)) goto stackFault
#define PUSH_F(v)                \
  do {                           \
    ROOM_F();                    \
    gFloatStack[++fltTop] = (v);   \
  } while (0)
#define PUSH_I(v)                \
  do {                           \
    ROOM_I();                    \
    gIntStack[++uintTop] = (v);    \
  } while (0)

  // Threaded dispatch: the simple instructions end by fetching and jumping
  // to the next one themselves; the rest leave the switch and loop.
  static const void* const kDispatch[] = {
#define CONSOLE_OPCODE_LABEL(name, operands, effect) &&lbl_OP_##name,
      CONSOLE_OPCODES(CONSOLE_OPCODE_LABEL)
#undef CONSOLE_OPCODE_LABEL
      &&lbl_OP_Invalid,
      // Fused shapes (evalFused.h), in their order, after OP_Invalid.
      &&lbl_FusedVarAdd, &&lbl_FusedVarSubtract, &&lbl_FusedVarMultiply, &&lbl_FusedVarDivide,
      &&lbl_FusedVarEqualJumpTrue, &&lbl_FusedVarGreaterJumpTrue, &&lbl_FusedVarGreaterEqualJumpTrue,
      &&lbl_FusedVarLessJumpTrue, &&lbl_FusedVarLessEqualJumpTrue, &&lbl_FusedVarNotEqualJumpTrue,
      &&lbl_FusedVarEqualJumpFalse, &&lbl_FusedVarGreaterJumpFalse, &&lbl_FusedVarGreaterEqualJumpFalse,
      &&lbl_FusedVarLessJumpFalse, &&lbl_FusedVarLessEqualJumpFalse, &&lbl_FusedVarNotEqualJumpFalse,
      &&lbl_FusedVarAddValue, &&lbl_FusedVarSubtractValue, &&lbl_FusedVarMultiplyValue, &&lbl_FusedVarDivideValue,
      &&lbl_FusedVarLoadString,
      &&lbl_FusedVarAddThenEqual, &&lbl_FusedVarAddThenGreater, &&lbl_FusedVarAddThenGreaterEqual,
      &&lbl_FusedVarAddThenLess, &&lbl_FusedVarAddThenLessEqual, &&lbl_FusedVarAddThenNotEqual,
      &&lbl_FusedVarSubtractThenEqual, &&lbl_FusedVarSubtractThenGreater, &&lbl_FusedVarSubtractThenGreaterEqual,
      &&lbl_FusedVarSubtractThenLess, &&lbl_FusedVarSubtractThenLessEqual, &&lbl_FusedVarSubtractThenNotEqual,
      &&lbl_FusedVarFieldLoad, &&lbl_FusedVarFieldSave,
      &&lbl_TypedPushArgument, &&lbl_TypedCall, &&lbl_TypedCallResolve};
  static_assert(sizeof kDispatch / sizeof kDispatch[0] == OP_Invalid + 1 + kFusedCount);
  // Words of 82 to 255 run as Return; fused words map after OP_Invalid.
#define FETCH()                                                       \
  do {                                                                \
    opIp = ip;                                                        \
    U64 word = code[ip++];                                            \
    instruction = EVAL_LIKELY(word < U64(OP_Invalid))                 \
                      ? U32(word)                                     \
                      : isFusedOpcode(word) ? U32(OP_Invalid + 1 + (word - kFusedBase)) : U32(OP_Invalid); \
  } while (0)
  // The fused shapes fetch through a second table indexed by the word itself
  // (opcodes, words up to 255 as Return, then the fused words), so a fused
  // instruction that follows another needs no mapping; the other
  // instructions keep the mapping above.
  constexpr U32 kWideDispatchSize = kFusedBase + kFusedCount;
  static const void* kWideDispatch[kWideDispatchSize];
  if (EVAL_UNLIKELY(!kWideDispatch[0]))
    for (U32 w = 0; w < kWideDispatchSize; w++)
      kWideDispatch[w] =
          kDispatch[w < OP_Invalid ? w : isFusedOpcode(w) ? OP_Invalid + 1 + (w - kFusedBase) : U32(OP_Invalid)];
#define FUSED_NEXT()                                                                \
  do {                                                                              \
    opIp = ip;                                                                      \
    fusedWord = code[ip++];                                                         \
    if (EVAL_UNLIKELY(fusedWord >= U64(kWideDispatchSize))) fusedWord = OP_Invalid; \
    instruction = U32(fusedWord);                                                   \
    goto* kWideDispatch[fusedWord];                                                 \
  } while (0)
  // The stop test (abort or interrupt) is made on backward jumps and at the
  // loop head, which every call and other long instruction passes through.
#define NEXT()                    \
  do {                            \
    FETCH();                      \
    goto* kDispatch[instruction]; \
  } while (0)
#define JUMP_TO(target)                                               \
  do {                                                                \
    U32 jumpTarget = (target);                                        \
    if (jumpTarget <= opIp && EVAL_UNLIKELY(gStop)) goto stopRun;     \
    ip = jumpTarget;                                                  \
  } while (0)

  for (;;) {
  loopTop:
    if (EVAL_UNLIKELY(gStop)) goto stopRun;
    FETCH();
  breakContinue:
    goto* kDispatch[instruction];
    switch (Opcode(instruction)) {
      case OP_DeclareFunction: lbl_OP_DeclareFunction: {
        U32 start = ip;
        StringTableEntry fn = identAt(code, ip);
        StringTableEntry fnNamespace = identAt(code, ip + 2);
        StringTableEntry fnPackage = identAt(code, ip + 4);
        bool hasBody = code[ip + 6] != 0;
        U32 end = U32(code[ip + 7]);
        if (!A->rs.noCalls) {
          Namespace::unlinkPackages();
          Namespace* target = fnNamespace ? Namespace::find(fnNamespace, fnPackage)
                                          : (fnPackage ? Namespace::find(nullptr, fnPackage) : Namespace::global());
          if (target) {
            target->addFunction(fn, block, hasBody ? start : 0, A->curFNDocBlock);
            if (A->curNSDocBlock && fnNamespace && fnNamespace == StringTable->insert(A->nsDocBlockClass)) {
              target->setUsage(strdup(A->curNSDocBlock));
              target->mCleanUpUsage = true;
              A->curNSDocBlock = nullptr;
            }
          }
          Namespace::relinkPackages();
          A->curFNDocBlock = nullptr;
        }
        ip = end;
        break;
      }

      case OP_CreateObject: lbl_OP_CreateObject:
        if (createObject(A->rs, ip, opIp) == Step::StackFault) goto stackFault;
        break;
      case OP_AddObject: lbl_OP_AddObject:
        if (addObject(A->rs, ip, opIp) == Step::StackFault) goto stackFault;
        break;
      case OP_EndObject: lbl_OP_EndObject:
        if (endObject(A->rs, ip) == Step::StackFault) goto stackFault;
        break;

      case OP_JumpIfFloatFalse: lbl_OP_JumpIfFloatFalse:
        NEED_F(1);
        if (gFloatStack[fltTop--] != 0)
          ip++;
        else
          JUMP_TO(U32(code[ip]));
        NEXT();
      case OP_JumpIfFalse: lbl_OP_JumpIfFalse:
        NEED_I(1);
        if (gIntStack[uintTop--] != 0)
          ip++;
        else
          JUMP_TO(U32(code[ip]));
        NEXT();
      case OP_JumpIfFloatTrue: lbl_OP_JumpIfFloatTrue:
        NEED_F(1);
        if (gFloatStack[fltTop--] != 0)
          JUMP_TO(U32(code[ip]));
        else
          ip++;
        NEXT();
      case OP_JumpIfTrue: lbl_OP_JumpIfTrue:
        NEED_I(1);
        if (gIntStack[uintTop--] != 0)
          JUMP_TO(U32(code[ip]));
        else
          ip++;
        NEXT();
      case OP_JumpIfFalseKeep: lbl_OP_JumpIfFalseKeep:
        NEED_I(1);
        if (gIntStack[uintTop] != 0) {
          uintTop--;
          ip++;
        } else {
          JUMP_TO(U32(code[ip]));
        }
        NEXT();
      case OP_JumpIfTrueKeep: lbl_OP_JumpIfTrueKeep:
        NEED_I(1);
        if (gIntStack[uintTop] != 0) {
          JUMP_TO(U32(code[ip]));
        } else {
          uintTop--;
          ip++;
        }
        NEXT();
      case OP_Jump: lbl_OP_Jump:
        // A value loaded just before the jump is still the one just loaded
        // where it lands (the first branch of a conditional object).
        if (EVAL_UNLIKELY(A->varLoadEnd == opIp)) A->varLoadEnd = U32(code[ip]);
        if (EVAL_UNLIKELY(A->fieldLoadEnd == opIp)) A->fieldLoadEnd = U32(code[ip]);
        JUMP_TO(U32(code[ip]));
        NEXT();

      case OP_Return: lbl_OP_Return:
      case OP_Invalid: lbl_OP_Invalid:
        // A number result goes back to a caller in this loop as the number,
        // left on top (nothing on the way back touches the string stack).
        if (STR.pendingNumber().kind && A->inlineCall && !gEvalState.traceOn) {
          hasRetNumber = true;
          retValue = "";
          goto execFinished;
        }
        retValue = STR.getStringValue();
        goto execFinished;

#define FLOAT_COMPARE(opName, expr)      \
  case opName: lbl_##opName: {                         \
    NEED_F(2);                           \
    F64 a = gFloatStack[fltTop];           \
    F64 b = gFloatStack[fltTop - 1];       \
    fltTop -= 2;                           \
    PUSH_I((expr) ? 1 : 0);              \
    NEXT();                               \
  }
        FLOAT_COMPARE(OP_CompareEqual, a == b)
        FLOAT_COMPARE(OP_CompareGreater, a > b)
        FLOAT_COMPARE(OP_CompareGreaterEqual, a >= b)
        FLOAT_COMPARE(OP_CompareLess, a < b)
        FLOAT_COMPARE(OP_CompareLessEqual, a <= b)
        FLOAT_COMPARE(OP_CompareNotEqual, a != b)
#undef FLOAT_COMPARE

#define INT_BINARY(opName, expr)         \
  case opName: lbl_##opName: {                         \
    NEED_I(2);                           \
    S64 a = gIntStack[uintTop];            \
    S64 b = gIntStack[uintTop - 1];        \
    gIntStack[--uintTop] = (expr);         \
    NEXT();                               \
  }
        INT_BINARY(OP_BitXor, a ^ b)
        INT_BINARY(OP_BitAnd, a & b)
        INT_BINARY(OP_BitOr, a | b)
        INT_BINARY(OP_Modulo, (b == 0 || (b == -1)) ? 0 : a % b)
        INT_BINARY(OP_ShiftLeft, (b & 0xFF) >= 64 ? 0 : S64(U64(a) << (b & 0xFF)))
        INT_BINARY(OP_ShiftRight, (b & 0xFF) >= 64 ? (a < 0 ? -1 : 0) : a >> (b & 0xFF))
        INT_BINARY(OP_LogicalAnd, (a && b) ? 1 : 0)
        INT_BINARY(OP_LogicalOr, (a || b) ? 1 : 0)
#undef INT_BINARY

      case OP_Not: lbl_OP_Not:
        NEED_I(1);
        gIntStack[uintTop] = !gIntStack[uintTop];
        NEXT();
      case OP_NotFloat: lbl_OP_NotFloat: {
        NEED_F(1);
        F64 v = gFloatStack[fltTop--];
        PUSH_I(v == 0 ? 1 : 0);
        NEXT();
      }
      case OP_Complement: lbl_OP_Complement:
        NEED_I(1);
        gIntStack[uintTop] = ~gIntStack[uintTop];
        NEXT();

#define FLOAT_BINARY(opName, expr)       \
  case opName: lbl_##opName: {                         \
    NEED_F(2);                           \
    F64 a = gFloatStack[fltTop];           \
    F64 b = gFloatStack[fltTop - 1];       \
    gFloatStack[--fltTop] = (expr);        \
    NEXT();                               \
  }
        FLOAT_BINARY(OP_Add, a + b)
        FLOAT_BINARY(OP_Subtract, a - b)
        FLOAT_BINARY(OP_Multiply, a * b)
        FLOAT_BINARY(OP_Divide, a / b)
#undef FLOAT_BINARY

      case OP_Negate: lbl_OP_Negate:
        NEED_F(1);
        gFloatStack[fltTop] = -gFloatStack[fltTop];
        NEXT();

      case OP_SelectVariable: lbl_OP_SelectVariable:
      case OP_SelectVariableCreate: lbl_OP_SelectVariableCreate:
        A->curObject = nullptr;
        A->saveObject = nullptr;
        A->prevField = nullptr;
        A->curFNDocBlock = A->curNSDocBlock = nullptr;
        if (!A->rs.selectCached(code, ip, instruction == OP_SelectVariableCreate))
          A->rs.selectVar(code, ip, instruction == OP_SelectVariableCreate);
        ip += 2;
        NEXT();

      case OP_SelectArrayVariable: lbl_OP_SelectArrayVariable:
      case OP_SelectArrayVariableCreate: lbl_OP_SelectArrayVariableCreate:
        A->curObject = nullptr;
        A->saveObject = nullptr;
        A->prevField = nullptr;
        A->curFNDocBlock = A->curNSDocBlock = nullptr;
        A->rs.selectArray(instruction == OP_SelectArrayVariableCreate);
        NEXT();

      case OP_LoadVariableInt: lbl_OP_LoadVariableInt:
        PUSH_I(curVar ? S64(curVar->getIntValue()) : 0);
        NEXT();
      case OP_LoadVariableFloat: lbl_OP_LoadVariableFloat:
        PUSH_F(curVar ? F64(entryFloat(curVar)) : 0.0);
        NEXT();
      case OP_LoadVariableString: lbl_OP_LoadVariableString:
        loadVariableText(curVar);
        A->varLoadEnd = ip;
        NEXT();

      case OP_SaveVariableInt: lbl_OP_SaveVariableInt:
        NEED_I(1);
        if (curVar) curVar->setIntValue(S32(U32(U64(gIntStack[uintTop]))));
        NEXT();
      case OP_SaveVariableFloat: lbl_OP_SaveVariableFloat: {
        NEED_F(1);
        if (curVar) entrySetFloat(curVar, toVariableFloat(gFloatStack[fltTop]));
        NEXT();
      }
      case OP_SaveVariableString: lbl_OP_SaveVariableString:
        if (curVar) saveTopText(curVar);
        NEXT();

      case OP_SelectObject: lbl_OP_SelectObject:
        selectObjectFromTop(A, A->varLoadEnd == opIp, A->fieldLoadEnd == opIp);
        break;

      case OP_SelectNewObject: lbl_OP_SelectNewObject:
        A->curObject = A->rs.objectCreated;
        A->curObjectId = A->curObject ? A->curObject->getId() : 0;
        A->curObjectSerial = A->curObject ? A->curObject->getObjectSerial() : 0;
        A->curIsNew = true;
        A->curFresh = false;
        A->saveObject = nullptr;
        A->componentSource = Activation::Source::None;
        break;

      case OP_SelectInternalObject: lbl_OP_SelectInternalObject: {
        bool recurse = code[ip++] != 0;
        U32 result = 0;
        // The name's expression ran since the group was found.
        if (SimObject* obj = liveCurrent(A)) {
          if (auto* grp = dynamic_cast<SimGroup*>(obj)) {
            SimObject* child = grp->findObjectByInternalName(StringTable->insert(STR.getStringValue()), recurse);
            result = child ? child->getId() : 0;
          } else {
            Con::errorfTyped(ConsoleLogEntry::Script, "%s: Attempt to use -> on non-group %s of class %s.",
                             block->getFileLine(opIp), obj->getName() ? obj->getName() : "", obj->getClassName());
          }
        }
        PUSH_I(result);
        break;
      }

      case OP_SelectField: lbl_OP_SelectField:
        selectField(A, identAt(code, ip));
        ip += 2;
        break;

      case OP_SelectFieldArray: lbl_OP_SelectFieldArray: {
        // Cut to the buffer like the bounded formatting it replaces.
        const char* text = STR.getStringValue();
        size_t n = strnlen(text, sizeof A->curFieldArray - 1);
        memcpy(A->curFieldArray, text, n);
        A->curFieldArray[n] = 0;
        break;
      }

      case OP_LoadFieldInt: lbl_OP_LoadFieldInt:
      case OP_LoadFieldFloat: lbl_OP_LoadFieldFloat:
      case OP_LoadFieldString: lbl_OP_LoadFieldString: {
        const char* value;
        bool component = true;
        if (SimObject* obj = liveCurrent(A)) {
          component = false;
          A->fieldLoadEnd = ip;
          SimFieldDictionary::Entry* e;
          if (obj->findFieldForRead(A->curField, A->curFieldArray, e, value)) {
            // A number kept in the field goes on as the number.
            if (!e) {
              value = "";
            } else if (e->kind == SimFieldDictionary::Entry::IntValue) {
              S32 n = e->number.i;
              if (instruction == OP_LoadFieldInt) PUSH_I(S64(U32(n)));
              else if (instruction == OP_LoadFieldFloat) PUSH_F(F64(n));
              else STR.setIntValue(n);
              break;
            } else if (e->kind == SimFieldDictionary::Entry::FloatValue &&
                       (instruction == OP_LoadFieldString || numberTextExact(e->number.f))) {
              F64 n = e->number.f;
              if (instruction == OP_LoadFieldInt) PUSH_I(S64(U32(S32(n))));
              else if (instruction == OP_LoadFieldFloat) PUSH_F(n);
              else STR.setFloatValue(n);
              break;
            } else {
              value = e->text();
            }
          }
        } else {
          value = readComponent(A);
        }
        if (!value) value = "";
        if (instruction == OP_LoadFieldInt) {
          U32 v = textToU32(value);
          PUSH_I(component ? S64(S32(v)) : S64(v));
        } else if (instruction == OP_LoadFieldFloat) {
          PUSH_F(textToF64(value));
        } else {
          STR.setStringValue(value);
        }
        break;
      }

      case OP_SaveFieldInt: lbl_OP_SaveFieldInt:
      case OP_SaveFieldFloat: lbl_OP_SaveFieldFloat:
      case OP_SaveFieldString: lbl_OP_SaveFieldString: {
        if (instruction == OP_SaveFieldInt) {
          NEED_I(1);
          STR.setIntValue(S32(U32(U64(gIntStack[uintTop]))));
        } else if (instruction == OP_SaveFieldFloat) {
          NEED_F(1);
          STR.setFloatValue(gFloatStack[fltTop]);
        }
        if (SimObject* obj = liveCurrent(A); A->curObject) {
          // Found, and deleted since (by a hook of the field's read in
          // %obj.f += 1, say): the store changes nothing.
          if (!obj) break;
          // A number not yet written out is kept in a dynamic field as the
          // number; a whole float below a million as the integer of the
          // same text.
          StringStack::Number n = STR.pendingNumber();
          // An assignment's value was advanced over while the object was
          // found: its text came from this number.
          if (!n.kind && opIp && code[opIp - 1] == OP_TerminateRewindString) n = STR.rewoundNumber();
          if (n.kind == StringStack::IntNumber) {
            if (obj->setDataFieldNumber(A->curField, A->curFieldArray, true, n.i, 0)) break;
          } else if (n.kind == StringStack::FloatNumber) {
            bool whole = numberTextExact(n.f) && !(n.f == 0 && std::signbit(n.f));
            if (obj->setDataFieldNumber(A->curField, A->curFieldArray, whole, whole ? S32(n.f) : 0, n.f))
              break;
          }
          obj->setDataField(A->curField, A->curFieldArray, STR.getStringValue());
          break;
        }
        writeComponent(A);
        break;
      }

      case OP_StringToInt: lbl_OP_StringToInt:
        PUSH_I(S64(topAsU32()));
        NEXT();
      case OP_StringToFloat: lbl_OP_StringToFloat:
        PUSH_F(topAsF64());
        NEXT();
      case OP_StringToNone: lbl_OP_StringToNone:
        NEXT();

      case OP_FloatToInt: lbl_OP_FloatToInt: {
        NEED_F(1);
        F64 v = gFloatStack[fltTop--];
        PUSH_I(floatToS64(v));
        NEXT();
      }
      case OP_FloatToString: lbl_OP_FloatToString:
        NEED_F(1);
        STR.setFloatValue(gFloatStack[fltTop--]);
        NEXT();
      case OP_FloatToNone: lbl_OP_FloatToNone:
        NEED_F(1);
        fltTop--;
        NEXT();

      case OP_IntToFloat: lbl_OP_IntToFloat: {
        NEED_I(1);
        S64 v = gIntStack[uintTop--];
        PUSH_F(F64(v));
        NEXT();
      }
      case OP_IntToString: lbl_OP_IntToString:
        NEED_I(1);
        STR.setIntValue(S32(U32(U64(gIntStack[uintTop--]))));
        NEXT();
      case OP_IntToNone: lbl_OP_IntToNone:
        NEED_I(1);
        uintTop--;
        NEXT();

      case OP_LoadImmediateInt: lbl_OP_LoadImmediateInt:
        PUSH_I(S64(U32(code[ip])));
        ip++;
        NEXT();
      case OP_LoadImmediateFloat: lbl_OP_LoadImmediateFloat: {
        U32 index = U32(code[ip++]);
        PUSH_F(index < A->curFloatsCount ? A->curFloats[index] : 0.0);
        NEXT();
      }
      case OP_TagToString: lbl_OP_TagToString: {
        U32 offset = U32(code[ip]);
        if (offset < A->curStringsSize) {
          char* text = const_cast<char*>(A->curStrings) + offset;
          if (text[0] != 1) {
            // Room: the text and the zero padding after it, inside the table.
            U32 room = U32(strlen(text)) + 1;
            while (offset + room < A->curStringsSize && text[room] == 0) room++;
            TaggedStringTable* tags = Con::getTaggedStringTable();
            U32 id = tags ? tags->addTaggedString(text) : 0;
            char tagged[16];
            int n = snprintf(tagged, sizeof tagged, "%c%d", 1, S32(id % 1000000));
            if (n > 0 && U32(n) + 1 <= room) memcpy(text, tagged, size_t(n) + 1);
          }
        }
        code[opIp] = OP_LoadImmediateString;
      }
        [[fallthrough]];
      case OP_LoadImmediateString: lbl_OP_LoadImmediateString: {
        U32 offset = U32(code[ip++]);
        STR.setStringValue(offset < A->curStringsSize ? A->curStrings + offset : "");
        NEXT();
      }
      case OP_DocBlockString: lbl_OP_DocBlockString: {
        U32 offset = U32(code[ip++]);
        const char* text = offset < A->curStringsSize ? A->curStrings + offset : "";
        const char* classTag = strstr(text, "@class");
        if (!classTag) classTag = strstr(text, "\\class");
        if (!classTag) {
          A->curFNDocBlock = text;
        } else {
          const char* p = classTag + 7;
          if (p > text + strlen(text)) p = text + strlen(text);
          U32 n = 0;
          while (*p && *p != ' ' && *p != '\n' && n < 127) A->nsDocBlockClass[n++] = *p++;
          A->nsDocBlockClass[n] = 0;
          A->curNSDocBlock = *p ? p + 1 : p;
        }
        break;
      }
      case OP_LoadImmediateIdent: lbl_OP_LoadImmediateIdent: {
        StringTableEntry ident = identAt(code, ip);
        STR.setStringValue(ident ? ident : "");
        ip += 2;
        NEXT();
      }

      case OP_CallFunctionResolve: lbl_OP_CallFunctionResolve:
        if (!resolveCall(A->rs, ip, opIp)) break;
        [[fallthrough]];
      case OP_CallFunction: lbl_OP_CallFunction:
      {
        // A function, or a method of an object given by its id as a number,
        // found to be a script function with a body, given no more
        // arguments than a call passes: what callFunction finds for it,
        // without its other cases (which it takes from the start).
        U32 argc = 0;
        const StringStack::Number* window = A->rs.noCalls ? nullptr : STR.frameWindow(argc);
        SimObject* directThis = nullptr;
        Namespace::Entry* entry = window ? findDirectCall(code, ip, argc, window, directThis) : nullptr;
        if (entry) {
          A->callType = U32(code[ip + 4]);
          A->callSaveThis = takeThis();
          if (directThis) putThis(directThis);
          ip += 5;
          noteFramePosition(block, opIp);
        } else {
          ScriptCall call;
          Step step = callFunction(A->rs, ip, opIp, call);
          if (step == Step::StackFault) goto stackFault;
          if (step != Step::EnterScript) break;
          A->callType = call.callType;
          A->callSaveThis = call.saveThis;
          entry = call.entry;
          argc = call.argc;
          window = STR.frameArgNumbers();
        }
        entry->mCallDepth++;
        A->resumeIp = ip;
        A->callEntry = entry;
        Entered entered = enterScriptCall(A, entry, argc, window);
        if (!entered.A) {
          entered.ip = entry->mFunctionOffset;
          entered.A = enterRun(entry->mCode, entered.ip, identAt(code, opIp + 1), entry->mNamespace, argc, STR.mArgV,
                               false, entry->mPackage, entry->mCallDepth, window);
          if (!entered.A) {
            finishInlineCall(A, "");
            break;
          }
          entered.A->inlineCall = true;
        }
        A = entered.A;
        LOAD_ACTIVATION();
        ip = entered.ip;
        break;
      }

      case OP_AdvanceString: lbl_OP_AdvanceString:
        STR.advance();
        NEXT();
      case OP_AdvanceStringAppendChar: lbl_OP_AdvanceStringAppendChar:
        STR.advanceChar(char(code[ip++]));
        NEXT();
      case OP_AdvanceStringComma: lbl_OP_AdvanceStringComma:
        STR.advanceChar('_');
        NEXT();
      case OP_AdvanceStringNul: lbl_OP_AdvanceStringNul:
        STR.advanceChar(0);
        NEXT();
      case OP_RewindString: lbl_OP_RewindString:
        STR.rewind();
        NEXT();
      case OP_TerminateRewindString: lbl_OP_TerminateRewindString:
        STR.rewindTerminate();
        NEXT();
      case OP_CompareStrings: lbl_OP_CompareStrings:
        PUSH_I(STR.compare());
        NEXT();
      case OP_PushArgument: lbl_OP_PushArgument:
        STR.pushArgument();
        NEXT();
      case OP_PushFrame: lbl_OP_PushFrame:
        if (block->typedCalls[opIp] == 1) {
          // A typed window's header: the top's number, for a frame made later.
          pushWindowNumber();
          NEXT();
        }
        STR.pushFrame();
        NEXT();
      lbl_TypedPushArgument:
        pushWindowNumber();
        NEXT();
      lbl_TypedCallResolve:
        // Found once through the string stack's frame, as an untyped call.
        frameFromWindow(U32(block->typedCalls[opIp]) - 1);
        if (!resolveCall(A->rs, ip, opIp)) break;
        block->code[opIp] = OP_TypedCall;
        goto lbl_OP_CallFunction;
      lbl_TypedCall: {
        // As CallFunction's direct path, with the arguments in the window;
        // every other case gets the string stack's frame and goes on as an
        // untyped call.
        const U32 argCount = U32(block->typedCalls[opIp]) - 1;
        const U32 base = gWindowTop - argCount - 1;
        const StringStack::Number* window = gWindows + base + 1;
        const U32 argc = argCount + 1;
        SimObject* directThis = nullptr;
        Namespace::Entry* entry = A->rs.noCalls ? nullptr : findDirectCall(code, ip, argc, window, directThis);
        if (EVAL_UNLIKELY(!entry)) {
          frameFromWindow(argCount);
          // A callee found another way (an engine function, say) takes
          // the untyped path from now on, unless a window is open below.
          if (!base && !A->rs.noCalls) block->untypeCall(opIp);
          goto lbl_OP_CallFunction;
        }
        A->callType = U32(code[ip + 4]);
        A->callSaveThis = takeThis();
        if (directThis) putThis(directThis);
        ip += 5;
        noteFramePosition(block, opIp);
        entry->mCallDepth++;
        A->resumeIp = ip;
        A->callEntry = entry;
        Entered entered = enterScriptCall(A, entry, argc, window);
        if (EVAL_UNLIKELY(!entered.A)) {
          frameFromWindow(argCount);
          entered.ip = entry->mFunctionOffset;
          entered.A = enterRun(entry->mCode, entered.ip, identAt(code, opIp + 1), entry->mNamespace, argc, STR.mArgV,
                               false, entry->mPackage, entry->mCallDepth, STR.frameArgNumbers());
          if (!entered.A) {
            finishInlineCall(A, "");
            break;
          }
          entered.A->inlineCall = true;
        } else {
          // Bound: the window goes before the callee runs (a binding that
          // runs script code finds it still there).
          A->typedCall = true;
          gWindowTop = base;
          entered.A->entryWindows = base;
        }
        A = entered.A;
        LOAD_ACTIVATION();
        ip = entered.ip;
        break;
      }

      case OP_Breakpoint: lbl_OP_Breakpoint: {
        noteFramePosition(block, opIp);
        U32 breakLine, inst;
        block->findBreakLine(opIp, breakLine, inst);
        if (TelDebugger) TelDebugger->onBreakpointHit(block, breakLine);
        if (inst == OP_Breakpoint || inst >= OP_Invalid) {
          // No saved instruction for block position: end the run.
          gWindowTop = A->entryWindows;
          retValue = STR.getStringValue();
          goto execFinished;
        }
        instruction = inst;
        goto breakContinue;
      }
      // Fused shapes (evalFused.h): the same steps as the instructions they
      // stand for, without their dispatch and value stack traffic. Where a
      // value stack is too full the original instructions run instead (and
      // report the overflow as they would).
#define FUSED_SELECT()                                                                    \
  A->curObject = nullptr;                                                                    \
  A->saveObject = nullptr;                                                                   \
  A->prevField = nullptr;                                                                    \
  A->curFNDocBlock = A->curNSDocBlock = nullptr;                                                \
  if (!A->rs.selectCached(code, ip + 2, code[ip + 1] == OP_SelectVariableCreate))             \
  A->rs.selectVar(code, ip + 2, code[ip + 1] == OP_SelectVariableCreate)
#define FUSED_IMMEDIATE() (U32(code[ip]) < A->curFloatsCount ? A->curFloats[U32(code[ip])] : 0.0)
#define FUSED_UNFUSE()                                    \
  do {                                                    \
    instruction = OP_LoadImmediateFloat;                  \
    goto* kDispatch[instruction];                         \
  } while (0)
// The variable selected as fe and the shape's constant as fb (read after
// the selection, which may call out); a shape the stacks have no room for
// runs as its original instructions.
#define FUSED_OPERANDS(noRoom)               \
  if (EVAL_UNLIKELY(noRoom)) FUSED_UNFUSE(); \
  FUSED_SELECT();                            \
  fe = curVar;                               \
  fb = FUSED_IMMEDIATE();
// The variable's value as fa, the result stored back; an entry of its own
// is read and written without the accessors' type tests.
#define FUSED_STORE(expr)                        \
  if (EVAL_LIKELY(fe && fe->type < 0)) {         \
    fa = F64(fe->fval);                          \
    entrySetOwnFloat(fe, toVariableFloat(expr)); \
  } else if (fe) {                               \
    fa = F64(fe->getFloatValue());               \
    fe->setFloatValue(toVariableFloat(expr));    \
  }
#define FUSED_VAR_ARITH(label, expr)              \
  label: {                                        \
    FUSED_OPERANDS(fltTop + 2 >= kValueStackSize) \
    FUSED_STORE(expr)                             \
    ip += kFusedStatementWords - 1;               \
    FUSED_NEXT();                                 \
  }
      FUSED_VAR_ARITH(lbl_FusedVarAdd, fa + fb)
      FUSED_VAR_ARITH(lbl_FusedVarSubtract, fa - fb)
      FUSED_VAR_ARITH(lbl_FusedVarMultiply, fa * fb)
      FUSED_VAR_ARITH(lbl_FusedVarDivide, fa / fb)
#undef FUSED_VAR_ARITH
// A step followed by a test of the same variable: the test is run here
// when its word is still there (no breakpoint replaced it) and the entry
// holds a number of its own (not engine storage); otherwise the test is
// dispatched as itself. The test selects the same name, without recording
// it as created (the fuser pairs no other), right after the step's
// selection with nothing run between, so it would find the same entry.
#define FUSED_VAR_STEP_TEST(label, step, testOp, test)                                       \
  label: {                                                                                   \
    FUSED_OPERANDS(fltTop + 2 >= kValueStackSize)                                            \
    ip += kFusedStatementWords - 1;                                                          \
    if (EVAL_UNLIKELY(!fe || fe->type >= 0)) {                                               \
      if (fe) {                                                                              \
        fa = F64(fe->getFloatValue());                                                       \
        fe->setFloatValue(toVariableFloat(step));                                            \
      }                                                                                      \
      FUSED_NEXT();                                                                          \
    }                                                                                        \
    fa = F64(fe->fval);                                                                      \
    entrySetOwnFloat(fe, toVariableFloat(step));                                             \
    if (EVAL_UNLIKELY(code[ip] != (testOp) || uintTop + 1 >= kValueStackSize)) FUSED_NEXT(); \
    opIp = ip++;                                                                             \
    fb = FUSED_IMMEDIATE();                                                                  \
    fa = F64(fe->fval);                                                                      \
    if (test)                                                                                \
      JUMP_TO(U32(code[ip + 7]));                                                            \
    else                                                                                     \
      ip += kFusedStatementWords - 1;                                                        \
    FUSED_NEXT();                                                                            \
  }
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenEqual, fa + fb, OP_FusedVarEqualJumpTrue, fa == fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenGreater, fa + fb, OP_FusedVarGreaterJumpTrue, fa > fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenGreaterEqual, fa + fb, OP_FusedVarGreaterEqualJumpTrue, fa >= fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenLess, fa + fb, OP_FusedVarLessJumpTrue, fa < fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenLessEqual, fa + fb, OP_FusedVarLessEqualJumpTrue, fa <= fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarAddThenNotEqual, fa + fb, OP_FusedVarNotEqualJumpTrue, fa != fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenEqual, fa - fb, OP_FusedVarEqualJumpTrue, fa == fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenGreater, fa - fb, OP_FusedVarGreaterJumpTrue, fa > fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenGreaterEqual, fa - fb, OP_FusedVarGreaterEqualJumpTrue, fa >= fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenLess, fa - fb, OP_FusedVarLessJumpTrue, fa < fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenLessEqual, fa - fb, OP_FusedVarLessEqualJumpTrue, fa <= fb)
      FUSED_VAR_STEP_TEST(lbl_FusedVarSubtractThenNotEqual, fa - fb, OP_FusedVarNotEqualJumpTrue, fa != fb)
#undef FUSED_VAR_STEP_TEST
#define FUSED_VAR_COMPARE_JUMP(label, expr, jumpWhen)                               \
  label: {                                                                          \
    FUSED_OPERANDS(fltTop + 2 >= kValueStackSize || uintTop + 1 >= kValueStackSize) \
    fa = fe ? F64(entryFloat(fe)) : 0.0;                                            \
    if ((expr) == (jumpWhen))                                                       \
      JUMP_TO(U32(code[ip + 7]));                                                   \
    else                                                                            \
      ip += kFusedStatementWords - 1;                                               \
    FUSED_NEXT();                                                                   \
  }
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarEqualJumpTrue, fa == fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarGreaterJumpTrue, fa > fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarGreaterEqualJumpTrue, fa >= fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarLessJumpTrue, fa < fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarLessEqualJumpTrue, fa <= fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarNotEqualJumpTrue, fa != fb, true)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarEqualJumpFalse, fa == fb, false)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarGreaterJumpFalse, fa > fb, false)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarGreaterEqualJumpFalse, fa >= fb, false)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarLessJumpFalse, fa < fb, false)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarLessEqualJumpFalse, fa <= fb, false)
      FUSED_VAR_COMPARE_JUMP(lbl_FusedVarNotEqualJumpFalse, fa != fb, false)
#undef FUSED_VAR_COMPARE_JUMP
#define FUSED_VAR_VALUE(label, expr)              \
  label: {                                        \
    FUSED_OPERANDS(fltTop + 2 >= kValueStackSize) \
    fa = fe ? F64(entryFloat(fe)) : 0.0;          \
    gFloatStack[++fltTop] = (expr);               \
    ip += kFusedValueWords - 1;                   \
    FUSED_NEXT();                                 \
  }
      FUSED_VAR_VALUE(lbl_FusedVarAddValue, fa + fb)
      FUSED_VAR_VALUE(lbl_FusedVarSubtractValue, fa - fb)
      FUSED_VAR_VALUE(lbl_FusedVarMultiplyValue, fa * fb)
      FUSED_VAR_VALUE(lbl_FusedVarDivideValue, fa / fb)
#undef FUSED_VAR_VALUE
#undef FUSED_OPERANDS
#undef FUSED_STORE
      lbl_FusedVarLoadString:
        A->curObject = nullptr;
        A->saveObject = nullptr;
        A->prevField = nullptr;
        A->curFNDocBlock = A->curNSDocBlock = nullptr;
        if (!A->rs.selectCached(code, ip, false)) A->rs.selectVar(code, ip, false);
        loadVariableText(curVar);
        ip += kFusedLoadStringWords - 1;
        A->varLoadEnd = ip;
        FUSED_NEXT();
      // The object's variable, the object and the field selected as the
      // original instructions select them, then the load or save goes on as
      // itself.
      lbl_FusedVarFieldLoad:
        A->curObject = nullptr;
        A->saveObject = nullptr;
        A->prevField = nullptr;
        A->curFNDocBlock = A->curNSDocBlock = nullptr;
        if (!A->rs.selectCached(code, ip, false)) A->rs.selectVar(code, ip, false);
        loadVariableText(curVar);
        selectObjectFromTop(A, true, false);
        selectField(A, identAt(code, ip + 5));
        A->curFresh = true;
        opIp = ip + 7;
        ip += kFusedFieldLoadWords - 1;
        instruction = U32(code[opIp]);
        goto* kDispatch[instruction];
      lbl_FusedVarFieldSave: {
        // A text value is advanced over as before.
        if (EVAL_UNLIKELY(!STR.canAdvanceNumber())) {
          instruction = OP_AdvanceString;
          goto* kDispatch[instruction];
        }
        const StringStack::Number value = STR.pendingNumber();
        A->curObject = nullptr;
        A->saveObject = nullptr;
        A->prevField = nullptr;
        A->curFNDocBlock = A->curNSDocBlock = nullptr;
        if (!A->rs.selectCached(code, ip + 1, false)) A->rs.selectVar(code, ip + 1, false);
        loadVariableText(curVar);
        selectObjectFromTop(A, true, false);
        selectField(A, identAt(code, ip + 6));
        A->curFresh = true;
        STR.setNumberTop(value);
        opIp = ip + 9;
        ip += kFusedFieldSaveWords - 1;
        // No statement starts inside a shape, so no breakpoint sits on the save.
        instruction = OP_SaveFieldString;
        goto lbl_OP_SaveFieldString;
      }
#undef FUSED_UNFUSE
#undef FUSED_IMMEDIATE
#undef FUSED_SELECT
#undef FUSED_NEXT

      default:
        // Every opcode has a case and the fetch maps the rest to OP_Invalid.
        __builtin_unreachable();
    }
  }

stopRun:
  if (gInterrupt && !gAbort) Con::errorf("%s: interrupted; the run is abandoned.", block->getFileLine(opIp));
  setAbort();
  goto abortRun;
#undef NEXT
#undef FETCH
#undef JUMP_TO

stackFault:
  if (!gAbort)
    Con::errorf("%s: value stack overflow; the run is abandoned.", block->getFileLine(opIp));
  setAbort();
abortRun:
  gFLT = A->entryFLT;
  gUINT = A->entryUINT;
  STR.restoreDepth(A->entryFrames, A->entryStarts, A->entryStart);
  gWindowTop = A->entryWindows;
  STR.setStringValue("");
  if (A->rs.objectCreated && !A->rs.objectCreated->isProperlyAdded()) delete A->rs.objectCreated;
  retValue = STR.getStringValue();

execFinished: {
  bool inlineCall = A->inlineCall;
  leaveRun(A, retValue);
  if (!inlineCall) return retValue;
  // Back in the caller (the record below), after its call instruction.
  A = A - 1;
  LOAD_ACTIVATION();
  ip = A->resumeIp;
  finishInlineCall(A, retValue, hasRetNumber);
  hasRetNumber = false;
  retValue = "";
  goto loopTop;
}
#undef LOAD_ACTIVATION
}

}  // namespace

// The entry of the innermost script-to-script call in progress: its caller's
// activation holds it until the call has returned. The innermost run is the
// callee of any such call it makes, so the search starts below it.
Namespace::Entry* Con::getCurrentCallEntry() {
  for (U32 depth = gExecDepth; depth > 1; depth--)
    if (Namespace::Entry* entry = activationAt(depth - 1)->callEntry) return entry;
  return nullptr;
}

const char* CodeBlock::exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc, const char** argv,
                            bool noCalls, StringTableEntry packageName, S32 setFrame) {
  return runCode(this, ip, functionName, thisNamespace, argc, argv, noCalls, packageName, setFrame);
}

void Con::interruptScripts() {
  if (gRunning) {
    gInterrupt = 1;
    gStop = 1;
  }
}

SimObject* ExprEvalState::liveThisObject() const {
  if (!thisObject || !thisId) return thisObject;
  SimObject* found = Sim::findObject(SimObjectId(thisId));
  return found == thisObject && found->getObjectSerial() == thisSerial ? thisObject : nullptr;
}
