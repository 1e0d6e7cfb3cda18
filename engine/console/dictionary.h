#pragma once
// Script variables: the global dictionary of "$" variables and the call-frame
// dictionaries of "%" locals, and the evaluator state that holds them.
#include <memory>
#include <string>
#include <vector>

#include "console/consoleInternal.h"
#include "core/tVector.h"
#include "platform/types.h"

class SimObject;
class CodeBlock;
class ExprEvalState;
struct LocalSlots;

class Dictionary {
 public:
  struct Entry {
    enum {
      TypeInternalInt = -3,
      TypeInternalFloat = -2,
      TypeInternalString = -1,
    };

    StringTableEntry name;      // with its "$" or "%"
    StringTableEntry scopeKey;  // function whose local this is; null for globals
    Dictionary* owner;
    S32 type = TypeInternalString;  // 0 or more: console type of bound storage
    char* sval;                     // shared empty text until the first text value
    // An integer or text value keeps both numbers (an integer's float is
    // F32 of it); a float value keeps only fval, which every reader of a
    // float entry takes (its integer is the float truncated; the lowest
    // integer when the float is beyond the integers or not a number).
    S32 ival = 0;
    F32 fval = 0;
    U32 bufferLen = 0;
    void* dataPtr = nullptr;  // bound engine storage
    StringTableEntry creatingFunction = nullptr;

    Entry(StringTableEntry entryName, StringTableEntry scope, Dictionary* ownerDict);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    bool isBound() const { return type >= 0; }
    // The value as text: "%d" / "%g" for numbers, the bound type's text.
    const char* getStringValue();
    S32 getIntValue();
    F32 getFloatValue();
    // Texts longer than 255 characters keep integer and float 0.
    void setStringValue(const char* value);
    void setIntValue(S32 value);
    void setFloatValue(F32 value);

    void releaseText();
    // Makes a spare entry new again under another name; keeps its text
    // storage for the next value.
    void reuse(StringTableEntry entryName, StringTableEntry scope, Dictionary* ownerDict);

   private:
    U32 mCapacity = 0;  // bytes allocated at sval
  };

  // Chained hash of entries by name, without case. Entries of one name
  // (locals of several functions and a global) sit in one run of a chain.
  struct HashTableData {
    struct Node {
      Node* next;
      StringTableEntry key;
      Entry* value;
      U32 hash;  // lookupHash(key): most chain mismatches end here
    };
    Node** data = nullptr;
    U32 size = 0;
    U32 count = 0;
    // Removed entries stay alive: the evaluator may still point at one.
    Vector<Entry*> removed;
    // Buckets filled since the last clear, so clearing a call frame's few
    // locals does not walk every bucket; more than kTracked means unknown.
    static constexpr U32 kTracked = 8;
    U32 usedBuckets[kTracked];
    U32 usedCount = 0;
    // Entries and nodes of cleared frames, kept for the next call's locals.
    Vector<Entry*> spareEntries;
    Vector<Node*> spareNodes;
    // Counts every change of which entries the table holds, so a saved
    // lookup result can be trusted while the count is unchanged.
    U32 changes = 0;

    HashTableData() = default;
    ~HashTableData();
    HashTableData(const HashTableData&) = delete;
    HashTableData& operator=(const HashTableData&) = delete;

    Node* find(StringTableEntry key) const;
    // Deletes every entry and keeps the buckets (a frame taken again).
    void clear();
    Entry* newEntry(StringTableEntry name, StringTableEntry scope, Dictionary* owner);
    void insert(Entry* entry);
    void remove(Entry* entry);
    void rebuild(U32 newSize);
    template <typename Fn>
    void forEach(Fn fn) const {
      for (U32 i = 0; i < size; ++i)
        for (Node* n = data[i]; n; n = n->next) fn(n->value);
    }
  };

  explicit Dictionary(ExprEvalState* state = nullptr, Dictionary* ref = nullptr);
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Share `ref`'s table, or take a new empty one.
  void setState(ExprEvalState* state, Dictionary* ref = nullptr);

  static U32 hashName(const char* name);
  // The hash that places names in buckets: hashName's values cluster for
  // names that differ only in their last characters ($a0 .. $a99999), so
  // the table spreads names by this better-mixed one. Ignores ASCII case.
  static U32 lookupHash(const char* name);
  static U32 getNextPrime(U32 n);

  // An entry of that name whose scope key is `scope`, or one without a scope
  // key; the scope "GlobalVar" takes the first entry of the name.
  Entry* lookupDirect(StringTableEntry name, StringTableEntry scope) const;
  // As lookupDirect, then through the cached frames of the scope namespace's
  // parents. A null scope for a "%" name means the innermost frame's
  // namespace name.
  Entry* lookup(StringTableEntry name, StringTableEntry scope = nullptr) const;
  Entry* add(StringTableEntry name, StringTableEntry scope, bool checkExisting = true);
  void remove(Entry* entry);

  void setVariable(StringTableEntry name, const char* value);
  const char* getVariable(StringTableEntry name, bool* found = nullptr);
  void addVariable(const char* name, S32 type, void* dataPtr);
  bool removeVariable(StringTableEntry name);

  // Writes matching variables as a preferences script (to the console when
  // fileName is null).
  // False after an error line when the file could not be written (the old
  // file is then kept whole).
  bool exportVariables(const char* pattern, const char* fileName, bool append);
  void deleteVariables(const char* pattern);
  const char* tabComplete(const char* prevText, S32 baseLen, bool forward);

  HashTableData* getTable() const {
    needEntries();
    return hashTable;
  }
  bool ownsItsTable() const { return ownsTable; }

  ExprEvalState* exprState = nullptr;
  StringTableEntry scopeName = nullptr;
  Namespace* scopeNamespace = nullptr;
  CodeBlock* code = nullptr;
  U32 ip = 0;
  bool isOwner = false;  // a private frame of a recursive call
  bool heldByRun = false;  // a private frame the evaluator keeps for a run depth
  U32 pushedAgain = 0;     // pushFrameAgain's pushes of it still on the stack

  // A recursive call's locals held in its run's slots instead of entries
  // (the evaluator's); every use of the table by name first makes their
  // entries, with the same values, and the run goes on through those.
  LocalSlots* localSlots = nullptr;
  void needEntries() const {
    if (localSlots) const_cast<Dictionary*>(this)->makeSlotEntries();
  }
  void makeSlotEntries();  // in the evaluator

  // The entries a function's parameters were bound to in this frame on its
  // last call, trusted while the table's change count is unchanged (a
  // namespace's shared frame is bound again by the same names every call).
  struct ParamMemo {
    static constexpr U32 kMaxParams = 6;
    const CodeBlock* code = nullptr;
    U32 ip = 0;
    U32 changes = 0;
    Entry* entries[kMaxParams];
  };
  ParamMemo paramMemo;

 private:
  HashTableData* hashTable = nullptr;
  bool ownsTable = false;
};

// The stack of call frames, innermost last. A recursive call whose locals
// live in slots leaves its frame off until something reads the stack:
// every read first puts such frames on, in order, with the positions their
// runs have reached (materialize, in the evaluator), so readers see the
// same stack as if each call had pushed its frame.
class FrameStack {
 public:
  U32 size() const {
    sync();
    return mFrames.size();
  }
  bool empty() const {
    sync();
    return mFrames.empty();
  }
  Dictionary* last() const {
    sync();
    return mFrames.last();
  }
  Dictionary* operator[](U32 i) const {
    sync();
    return mFrames[i];
  }
  void push_back(Dictionary* frame) {
    sync();
    mFrames.push_back(frame);
  }
  void pop_back() {
    sync();
    mFrames.pop_back();
  }
  // Calls whose frames are not on the stack yet.
  U32 pending = 0;
  // The innermost frame on the stack (null when none), leaving pending
  // frames off.
  Dictionary* topOnStack() const { return mFrames.empty() ? nullptr : mFrames.last(); }

 private:
  friend class ExprEvalState;
  void sync() const {
    if (__builtin_expect(pending != 0, 0)) materialize();
  }
  void materialize() const;
  Vector<Dictionary*> mFrames;
};

class ExprEvalState {
 public:
  // The object of the method call in progress, with its id and serial when
  // it was set: a script may delete the object while the pointer is kept,
  // so readers take liveThisObject(), which finds it again by the id and
  // knows it by the serial (ids are reused, and so may be the address).
  SimObject* thisObject = nullptr;
  U32 thisId = 0;
  U64 thisSerial = 0;
  Dictionary::Entry* currentVariable = nullptr;
  bool traceOn = false;
  Dictionary globalVars;
  FrameStack stack;

  ExprEvalState();
  ~ExprEvalState();

  // thisObject while it is still the object registered under thisId with
  // the same serial (an object not registered when it was set is taken as
  // it is); else null.
  SimObject* liveThisObject() const;
  ExprEvalState(const ExprEvalState&) = delete;
  ExprEvalState& operator=(const ExprEvalState&) = delete;

  // frameSetting 2 or more (a recursive call) gives the frame its own table;
  // otherwise the namespace's cached frame is used.
  // True when a frame was pushed (a null namespace with no global one
  // pushes none).
  bool pushFrame(StringTableEntry frameName, Namespace* ns, S32 frameSetting = 1) {
    stack.sync();
    // A call of a namespace whose shared frame exists, inline: most calls.
    if (frameSetting < 2 && ns && ns->mFrameDictionary) {
      Vector<Dictionary*>& frames = stack.mFrames;
      if (!frames.empty()) {
        const Dictionary* top = frames.last();
        positions.back() = {top->scopeName, top->code, top->ip};
      }
      ns->mFrameDictionary->scopeName = frameName;
      frames.push_back(ns->mFrameDictionary);
      positions.push_back({frameName, nullptr, 0});
      return true;
    }
    return pushNewFrame(frameName, ns, frameSetting);
  }
  // Pushes a private frame the evaluator holds itself (empty, kept when
  // popped); the namespace's cached frame is made as pushFrame would.
  // Inline: every recursive call pushes one.
  void pushHeldFrame(Dictionary* frame, StringTableEntry frameName, Namespace* ns) {
    stack.sync();
    prepareHeldFrame(frame, frameName, ns);
    pushPreparedFrame(frame);
  }
  // pushHeldFrame in two steps, for a frame put on the stack only when
  // something reads it: the frame made ready, then pushed.
  void prepareHeldFrame(Dictionary* frame, StringTableEntry frameName, Namespace* ns) {
    if (!ns->mFrameDictionary) ensureSharedFrame(ns, frameName);
    frame->code = nullptr;
    frame->ip = 0;
    frame->isOwner = true;
    frame->heldByRun = true;
    frame->scopeName = frameName;
    frame->scopeNamespace = ns;
  }
  void pushPreparedFrame(Dictionary* frame) {
    Vector<Dictionary*>& frames = stack.mFrames;
    if (!frames.empty()) {
      const Dictionary* top = frames.last();
      positions.back() = {top->scopeName, top->code, top->ip};
    }
    frames.push_back(frame);
    positions.push_back({frame->scopeName, nullptr, 0});
  }
  // Puts on a frame left off the stack by its call, under the call's name
  // and at the position its run had reached: a namespace's shared frame
  // takes them only once the frame below has given up its own.
  void pushPendingFrame(Dictionary* frame, StringTableEntry frameName, CodeBlock* code, U32 ip) {
    pushPreparedFrame(frame);
    frame->scopeName = frameName;
    frame->code = code;
    frame->ip = ip;
    positions.back().scopeName = frameName;
  }
  // Puts the innermost frame's dictionary back as its own function left it.
  // Inline: every script call pops one.
  void popFrame() {
    stack.sync();
    Vector<Dictionary*>& frames = stack.mFrames;
    if (frames.empty()) return;
    Dictionary* frame = frames.last();
    frames.pop_back();
    positions.pop_back();
    if (!frames.empty()) {
      // A frame of the same namespace above it renamed and moved the shared
      // dictionary: the caller goes on under its own name.
      Dictionary* top = frames.last();
      const FramePosition& own = positions.back();
      top->scopeName = own.scopeName;
      top->code = own.code;
      top->ip = own.ip;
    }
    if (!frame->isOwner) return;
    // A held frame its call left empty needs nothing more.
    if (frame->heldByRun && !frame->pushedAgain) {
      const Dictionary::HashTableData* table = frame->getTable();
      if (!table->count && !table->usedCount && table->removed.empty()) return;
    }
    releasePrivateFrame(frame);
  }
  void pushFrameRef(S32 stackIndex);
  // Pushes the frame at stackIndex again, with its function name, so code
  // run now reads and writes that frame's locals; popFrame undoes it.
  void pushFrameAgain(U32 stackIndex);
  Dictionary* currentFrame() const { return stack.empty() ? nullptr : stack.last(); }

  // Where one frame of the stack stands. The functions of a namespace share
  // its cached dictionary, whose name and position are those of the
  // innermost of them, so each frame's own are kept here as well.
  struct FramePosition {
    StringTableEntry scopeName = nullptr;
    CodeBlock* code = nullptr;
    U32 ip = 0;
  };
  FramePosition framePosition(U32 stackIndex) const;

  // "->Ns::fn->fn2", outermost first.
  std::string backtraceText() const;

 private:
  // Parallel to `stack`: a frame's name and position saved when the next
  // frame was pushed over it (the innermost frame's live in its dictionary).
  std::vector<FramePosition> positions;
  void saveTopPosition();
  bool pushNewFrame(StringTableEntry frameName, Namespace* ns, S32 frameSetting);
  // A private frame popped: emptied and kept, or given back.
  void releasePrivateFrame(Dictionary* frame);
  // The namespace's shared frame, made on its first call.
  void ensureSharedFrame(Namespace* ns, StringTableEntry frameName);

  // The namespaces' cached frames, created on first use and kept for the run.
  std::vector<std::unique_ptr<Dictionary>> cachedFrames;
  // Emptied frames of finished recursive calls, taken again by the next
  // ones: a recursive call no longer allocates a dictionary and its table.
  std::vector<std::unique_ptr<Dictionary>> sparePrivateFrames;
};

extern ExprEvalState gEvalState;

namespace Con {
// Namespace of the innermost call frame, or null without frames.
Namespace* getCurrentScopeNamespace();
StringTableEntry getCurrentScopeNamespaceName();
// The innermost running script function, or null.
Namespace::Entry* getCurrentCallEntry();
StringTableEntry getCurrentCallFunctionName();
}  // namespace Con
