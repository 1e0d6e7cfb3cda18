/*
 * Keeps script and native functions in namespaces and finds them by name along a chain of parents.
 * find() makes one namespace per (name, package) pair, the add functions fill its entry list, and
 * lookup() answers from a hash table merging that list with the parents' lists. Adding entries or
 * changing links or packages calls trashCache(), so the next lookup rebuilds its table. Active
 * packages override functions by swapping contents with the base namespace, and are undone in
 * reverse order. Entry::execute() runs an entry and returns text. Names are compared by address,
 * so they must be interned, and init() must run before global().
 */
#include "console/consoleInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>
#include <memory>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "console/codeBlock.h"
#include "console/dictionary.h"
#include "console/simObject.h"
#include "console/stringStack.h"
#include "core/stringTable.h"

namespace {

// Namespaces and entries live until exit; deques keep their addresses stable.
std::deque<Namespace>& namespaceStore() {
  // Built on first use, so functions can be registered from static initializers in whatever order
  // those run.
  static std::deque<Namespace> store;
  return store;
}
std::deque<Namespace::Entry>& entryStore() {
  static std::deque<Namespace::Entry> store;
  return store;
}
// Hash tables of every namespace, thrown away together when the cache is trashed.
std::vector<std::unique_ptr<Namespace::Entry*[]>>& tableStore() {
  static std::vector<std::unique_ptr<Namespace::Entry*[]>> store;
  return store;
}

Namespace* gNamespaceFirst = nullptr;
// Every namespace by its (name, package) pair: each named object makes one,
// so a walk of the list for each would grow with the square of their count.
struct NamespaceKeyHash {
  size_t operator()(const std::pair<StringTableEntry, StringTableEntry>& k) const {
    // Hashes the two addresses, not the characters. The factor 31 makes the order of the pair
    // count, so swapping name and package normally gives another hash.
    return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
  }
};
std::unordered_map<std::pair<StringTableEntry, StringTableEntry>, Namespace*, NamespaceKeyHash>& namespaceIndex() {
  static std::unordered_map<std::pair<StringTableEntry, StringTableEntry>, Namespace*, NamespaceKeyHash> index;
  return index;
}
Namespace* gGlobalNamespace = nullptr;
// A namespace's mHashTable may be read while its mHashSequence equals this number; after that the
// table's memory is gone.
U32 gCacheSequence = 0;
// In activation order, oldest first. Slots past gNumActivePackages keep their old names, and
// relinkPackages() reads them there.
StringTableEntry gActivePackages[Namespace::MaxActivePackages];
U32 gNumActivePackages = 0;
U32 gOldNumActivePackages = 0;
// Numbers the marker entries, so that several markers for one function name get separate entries.
U32 gOverloadCounter = 0;
U32 gGroupCounter = 0;


const char* nameOf(const Namespace* ns) { return ns && ns->mName ? ns->mName : "(null)"; }

char* copyText(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  memcpy(copy, text, n);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Process-wide

void Namespace::init() { gGlobalNamespace = find(nullptr, nullptr); }

// Releases the code blocks and usage copies that entries hold; the namespaces and entries
// themselves stay in their stores.
void Namespace::shutdown() {
  for (Namespace* ns = gNamespaceFirst; ns; ns = ns->mNext) ns->clearEntries();
}

Namespace* Namespace::global() { return gGlobalNamespace; }
Namespace* Namespace::getFirst() { return gNamespaceFirst; }

Namespace* Namespace::find(StringTableEntry name, StringTableEntry package) {
  // The index adds a null slot for an unknown pair, and the reference lets the new namespace be
  // written into that slot without a second search.
  Namespace*& known = namespaceIndex()[{name, package}];
  if (known) return known;
  Namespace& ns = namespaceStore().emplace_back();
  known = &ns;
  ns.mName = name;
  ns.mPackage = package;
  ns.mNext = gNamespaceFirst;
  gNamespaceFirst = &ns;
  return &ns;
}

// Frees the tables of all namespaces at once, because a table may hold entries from parents or be
// borrowed from one. The mHashTable pointers are left dangling, and the raised sequence number is
// what keeps lookup() from following them.
void Namespace::trashCache() {
  ++gCacheSequence;
  tableStore().clear();
}

// ---------------------------------------------------------------------------
// Entries

void Namespace::Entry::clear() {
  // Gives back the reference taken in addFunction(). With mCode null, a call to the entry returns
  // an empty string until it is defined again.
  if (mCode) {
    mCode->decRefCount();
    mCode = nullptr;
  }
  // Script functions own a malloc'd copy of their usage text, while native commands point at text
  // they do not own. The test needs the old mType, so an entry must be cleared before its type is
  // overwritten.
  if (mType == ScriptFunctionType && mUsage) {
    free(const_cast<char*>(mUsage));
    mUsage = nullptr;
  }
}

void Namespace::clearEntries() {
  for (Entry* e = mEntryList; e; e = e->mNext) e->clear();
}

Namespace::Entry* Namespace::createLocalEntry(StringTableEntry name) {
  // Redefining a function reuses its Entry, so pointers to it stay valid and the list holds a name
  // once. The old contents are released here, before the caller fills in new ones; mType stays as
  // it was until then.
  if (auto found = mEntryIndex.find(name); found != mEntryIndex.end()) {
    found->second->clear();
    return found->second;
  }
  Entry& e = entryStore().emplace_back();
  e.mNamespace = this;
  e.mFunctionName = name;
  e.mPackage = mPackage;
  e.mNext = mEntryList;
  mEntryList = &e;
  mEntryIndex[name] = &e;
  return &e;
}

void Namespace::addFunction(StringTableEntry name, CodeBlock* cb, U32 functionOffset, const char* usage) {
  Entry* e = createLocalEntry(name);
  trashCache();
  // Copied because the entry may outlive the caller's text; clear() frees the copy.
  e->mUsage = copyText(usage);
  e->mCode = cb;
  e->mFunctionOffset = functionOffset;
  e->mMinArgs = e->mMaxArgs = 0;
  e->mToolOnly = false;
  if (cb) cb->incRefCount();
  e->mType = Entry::ScriptFunctionType;
}

// Defines one addCommand() for each callback type. They differ in which member of cb receives the
// function and in the mType that tells execute() which member to call. The usage text is stored
// without copying, so it must live as long as the entry. raiseArgLimit() is told of each command's
// maximum.
#define NAMESPACE_ADD_COMMAND(CallbackT, member, typeId)                                                          \
  void Namespace::addCommand(StringTableEntry name, CallbackT cb, const char* usage, S32 minArgs, S32 maxArgs, \
                             bool toolOnly) {                                                                   \
    Entry* e = createLocalEntry(name);                                                                          \
    trashCache();                                                                                               \
    e->mUsage = usage;                                                                                          \
    e->mMinArgs = minArgs;                                                                                      \
    e->mMaxArgs = maxArgs;                                                                                      \
    StringStack::raiseArgLimit(maxArgs);                                                                        \
    e->mToolOnly = toolOnly;                                                                                    \
    e->mFunctionOffset = 0;                                                                                     \
    e->mType = typeId;                                                                                          \
    e->cb.member = cb;                                                                                          \
  }
NAMESPACE_ADD_COMMAND(StringCallback, mStringCallbackFunc, Entry::StringCallbackType)
NAMESPACE_ADD_COMMAND(IntCallback, mIntCallbackFunc, Entry::IntCallbackType)
NAMESPACE_ADD_COMMAND(FloatCallback, mFloatCallbackFunc, Entry::FloatCallbackType)
NAMESPACE_ADD_COMMAND(VoidCallback, mVoidCallbackFunc, Entry::VoidCallbackType)
NAMESPACE_ADD_COMMAND(BoolCallback, mBoolCallbackFunc, Entry::BoolCallbackType)
#undef NAMESPACE_ADD_COMMAND

void Namespace::addOverload(const char* name, const char* altUsage) {
  char buffer[1024];
  // With the counter at 7, a marker for "echo" is stored as "echo_7"; the plain name is kept in
  // cb.mGroupName.
  snprintf(buffer, sizeof buffer, "%s_%u", name, gOverloadCounter++);
  Entry* e = createLocalEntry(StringTable->insert(buffer));
  trashCache();
  e->mUsage = altUsage;
  // These limits make execute() turn down a call to the marker: an argc of 1 is greater than -2,
  // so it warns about the argument count and returns before reaching a callback.
  e->mMinArgs = -1;
  e->mMaxArgs = -2;
  e->mType = Entry::OverloadMarker;
  e->cb.mGroupName = StringTable->insert(name);
}

const char* Namespace::markGroup(const char* name, const char* usage) {
  char buffer[1024];
  snprintf(buffer, sizeof buffer, "%s_%u", name, gGroupCounter++);
  Entry* e = createLocalEntry(StringTable->insert(buffer));
  trashCache();
  // A null usage takes the text kept in lastUsage, and the text finally used is returned to the
  // caller.
  if (usage)
    lastUsage = usage;
  else
    usage = lastUsage;
  e->mUsage = usage;
  e->mMinArgs = -1;
  e->mMaxArgs = -2;
  e->mType = Entry::GroupMarker;
  e->cb.mGroupName = StringTable->insert(name);
  return usage;
}

// The previous text is freed if it was marked as owned. The new one is not taken over: its owner
// must keep it alive and free it.
void Namespace::setUsage(const char* usage) {
  if (mCleanUpUsage) free(const_cast<char*>(mUsage));
  mUsage = usage;
  mCleanUpUsage = false;
}

// ---------------------------------------------------------------------------
// Lookup

void Namespace::buildHashTable() {
  if (mHashSequence == gCacheSequence) return;
  mLastLookupName = nullptr;
  mLastLookupEntry = nullptr;

  // A namespace without functions of its own borrows its parent's table instead of building an
  // equal one. This is sound because trashCache() drops both together.
  if (!mEntryList && mParent) {
    mParent->buildHashTable();
    mHashTable = mParent->mHashTable;
    mHashSize = mParent->mHashSize;
    mHashSequence = gCacheSequence;
    return;
  }

  // A name overridden along the chain counts once, as it takes one slot in the table.
  std::unordered_set<StringTableEntry> names;
  U32 depth = 0;
  for (Namespace* ns = this; ns && depth < NamespaceMaxDepth; ns = ns->mParent, ++depth)
    for (Entry* e = ns->mEntryList; e; e = e->mNext) names.insert(e->mFunctionName);

  U32 count = U32(names.size());
  // About one and a half slots per name, made odd: 10 names give 10 + 5 + 1 = 16, raised to 17,
  // and no names give 1. There is thus at least one empty slot, which is what ends the probing for
  // a name that is absent.
  U32 size = count + count / 2 + 1;
  if (!(size & 1)) ++size;
  tableStore().emplace_back(new Entry*[size]());
  mHashTable = tableStore().back().get();
  mHashSize = size;

  depth = 0;
  // Walks from this namespace up to its parents, with the same depth limit as the count above, so
  // no more names arrive than were counted.
  for (Namespace* ns = this; ns && depth < NamespaceMaxDepth; ns = ns->mParent, ++depth) {
    for (Entry* e = ns->mEntryList; e; e = e->mNext) {
      U32 index = hashPointer(e->mFunctionName) % size;
      while (mHashTable[index] && mHashTable[index]->mFunctionName != e->mFunctionName)
        index = (index + 1) % size;
      // A slot already taken by the same name came from a namespace nearer the start, so the
      // child's function wins over the parent's.
      if (!mHashTable[index]) mHashTable[index] = e;
    }
  }
  mHashSequence = gCacheSequence;
}

Namespace::Entry* Namespace::lookup(StringTableEntry name) {
  // The sequence must be compared before the remembered result is used, since that result may
  // predate a new function or package.
  if (mHashSequence != gCacheSequence) buildHashTable();
  else if (name == mLastLookupName && name) return mLastLookupEntry;
  // A zero size would make the modulo below divide by zero.
  if (!mHashSize || !mHashTable) return nullptr;
  U32 index = hashPointer(name) % mHashSize;
  while (mHashTable[index] && mHashTable[index]->mFunctionName != name) index = (index + 1) % mHashSize;
  mLastLookupName = name;
  // A miss is remembered too: null is stored, and asking again for the same name returns it
  // without probing.
  mLastLookupEntry = mHashTable[index];
  return mLastLookupEntry;
}

// Walks the entry lists in the order buildHashTable() does, so the nearest definition wins, but
// neither builds a table nor touches the remembered lookup.
Namespace::Entry* Namespace::lookupRecursive(StringTableEntry name) {
  U32 depth = 0;
  for (Namespace* ns = this; ns && depth < NamespaceMaxDepth; ns = ns->mParent, ++depth)
    for (Entry* e = ns->mEntryList; e; e = e->mNext)
      if (e->mFunctionName == name) return e;
  return nullptr;
}

// Appends this namespace's functions and the inherited ones, an overridden name once. Sorting is
// needed because table order follows addresses.
void Namespace::getEntryList(Vector<Entry*>* list) {
  buildHashTable();
  std::vector<Entry*> found;
  for (U32 i = 0; i < mHashSize; ++i)
    if (mHashTable[i]) found.push_back(mHashTable[i]);
  std::sort(found.begin(), found.end(),
            [](const Entry* a, const Entry* b) { return strcasecmp(a->mFunctionName, b->mFunctionName) < 0; });
  for (Entry* e : found) list->push_back(e);
}

const char* Namespace::tabComplete(const char* prevText, S32 baseLen, bool fForward) {
  buildHashTable();
  Con::TabCompletionPicker picker(prevText, baseLen, fForward);
  for (U32 i = 0; i < mHashSize; ++i)
    if (mHashTable[i] && mHashTable[i]->mType >= Entry::ScriptFunctionType)
      picker.offer(mHashTable[i]->mFunctionName);
  return picker.best();
}

// ---------------------------------------------------------------------------
// Class links

// Package variants sit in front of their base namespace under the same name:
// the link belongs to the last of that run.
Namespace* Namespace::linkTarget() {
  // With packages A and then B active on Player, the chain is Player, Player[B], Player[A], parent
  // class. The walk stops at Player[A], whose mParent is the real class link.
  Namespace* walk = this;
  U32 depth = 0;
  while (walk->mParent && walk->mParent->mName == mName && depth++ < NamespaceMaxDepth) walk = walk->mParent;
  return walk;
}

bool Namespace::classLinkTo(Namespace* parent) {
  Namespace* target = linkTarget();
  // A namespace has one parent at a time; linking again to the same parent is allowed and just
  // raises the count.
  if (target->mParent && target->mParent != parent) {
    Con::errorf("Error: cannot change namespace parent linkage of %s from %s to %s.", nameOf(target),
                nameOf(target->mParent), nameOf(parent));
    return false;
  }
  if (target->mParent != parent) {
    // Refuse a parent that already inherits from this namespace: lookups
    // would walk the loop for ever.
    auto inRun = [&](const Namespace* ns) {
      // Checks the whole run from this namespace to target, since reaching any package variant in
      // it would close the loop as well.
      for (const Namespace* r = this;; r = r->mParent) {
        if (r == ns) return true;
        if (r == target) return false;
      }
    };
    U32 depth = 0;
    for (Namespace* ns = parent; ns; ns = ns->mParent) {
      if (inRun(ns) || ++depth >= NamespaceMaxDepth) {
        Con::errorf("Error: cannot link namespace %s to %s: it would make a loop.", nameOf(target), nameOf(parent));
        return false;
      }
    }
  }
  // Counts the links to this parent, so two classLinkTo() calls need two unlinkClass() calls
  // before the parent is dropped.
  ++target->mRefCountToParent;
  target->mParent = parent;
  trashCache();
  return true;
}

bool Namespace::unlinkClass(Namespace* parent) {
  Namespace* target = linkTarget();
  if (target->mParent && target->mParent != parent) {
    Con::errorf("Namespace::unlinkClass - cannot unlink namespace parent linkage for %s for %s.", nameOf(target),
                nameOf(target->mParent));
    return false;
  }
  // The count is tested first, so an unlink without a matching link cannot take it below zero.
  if (target->mRefCountToParent > 0 && --target->mRefCountToParent == 0) target->mParent = nullptr;
  trashCache();
  return true;
}

// ---------------------------------------------------------------------------
// Packages

void Namespace::swapContentsWith(Namespace* other) {
  std::swap(mEntryList, other->mEntryList);
  // The index must move with the list, or createLocalEntry() would find and overwrite entries that
  // now belong to the other namespace.
  std::swap(mEntryIndex, other->mEntryIndex);
  // execute() passes mNamespace on as the scope of the running function, so each entry has to name
  // its new holder.
  for (Entry* e = mEntryList; e; e = e->mNext) e->mNamespace = this;
  for (Entry* e = other->mEntryList; e; e = e->mNext) e->mNamespace = other;
  std::swap(mFrameDictionary, other->mFrameDictionary);
  // A frame dictionary that changed owner learns its new scope.
  if (mFrameDictionary) mFrameDictionary->scopeNamespace = this;
  if (other->mFrameDictionary) other->mFrameDictionary->scopeNamespace = other;
}

bool Namespace::isActivePackage(StringTableEntry name) {
  for (U32 i = 0; i < gNumActivePackages; ++i)
    if (gActivePackages[i] == name) return true;
  return false;
}

U32 Namespace::getActivePackagesCount() { return gNumActivePackages; }
StringTableEntry Namespace::getActivePackage(U32 index) {
  return index < gNumActivePackages ? gActivePackages[index] : nullptr;
}

bool Namespace::isPackage(StringTableEntry name) {
  if (!name) return false;
  // A package exists as soon as some namespace was made with its name, whether or not it is
  // active.
  for (Namespace* ns = gNamespaceFirst; ns; ns = ns->mNext)
    if (ns->mPackage == name) return true;
  return false;
}

void Namespace::activatePackage(StringTableEntry name) {
  if (gNumActivePackages == MaxActivePackages) {
    Con::printf("ActivatePackage(%s) failed - Max package limit reached: %d", name ? name : "(null)",
                S32(MaxActivePackages));
    return;
  }
  // Activating a package twice would put its namespaces into the chain a second time, so a repeat
  // is ignored.
  if (!name || isActivePackage(name)) return;

  trashCache();
  for (Namespace* walk = gNamespaceFirst; walk; walk = walk->mNext) {
    if (walk->mPackage != name) continue;
    // May create the base when the package alone defines this namespace. The new one goes to the
    // front of the list, behind the walk, so the loop is not disturbed.
    Namespace* base = find(walk->mName, nullptr);
    walk->mParent = base->mParent;
    base->mParent = walk;
    // Others hold pointers to base, so base must carry the newest functions. After A and then B,
    // base holds B's functions, the B node holds A's, and the A node holds the originals, so a
    // lookup meets them in that order.
    base->swapContentsWith(walk);
  }
  gActivePackages[gNumActivePackages++] = name;
}

void Namespace::deactivatePackage(StringTableEntry name) {
  U32 index = 0;
  while (index < gNumActivePackages && gActivePackages[index] != name) ++index;
  if (index == gNumActivePackages) return;

  trashCache();
  // Later packages sit on top of this one, and each swap is only undone correctly if those made
  // after it are undone first. With A, B and C active, deactivating B removes C and then B,
  // leaving A.
  for (S32 i = S32(gNumActivePackages) - 1; i >= S32(index); --i) {
    for (Namespace* walk = gNamespaceFirst; walk; walk = walk->mNext) {
      if (walk->mPackage != gActivePackages[i]) continue;
      Namespace* base = find(walk->mName, nullptr);
      base->mParent = walk->mParent;
      walk->mParent = nullptr;
      base->swapContentsWith(walk);
    }
  }
  // Lowers the count without clearing the names, so relinkPackages() can still find them.
  gNumActivePackages = index;
}

void Namespace::unlinkPackages() {
  gOldNumActivePackages = gNumActivePackages;
  // Deactivating the oldest package takes all the later ones with it.
  if (gNumActivePackages) deactivatePackage(gActivePackages[0]);
}

void Namespace::relinkPackages() {
  // Relies on the names left behind by unlinkPackages(). No package may be activated in between,
  // as that would overwrite the first slots.
  U32 count = gOldNumActivePackages;
  for (U32 i = 0; i < count; ++i) activatePackage(gActivePackages[i]);
}

// ---------------------------------------------------------------------------
// Execution

const char* Namespace::Entry::execute(S32 argc, const char** argv, ExprEvalState* state) {
  (void)state;
  // Shared by the int, float and bool results of all entries, so a caller must copy the text
  // before the next such call.
  static char numberBuffer[32];

  if (mType == ScriptFunctionType) {
    if (!mFunctionOffset || !mCode) return "";
    // One buffer for all script functions: the next script call overwrites it, and a result longer
    // than 4095 characters is cut.
    static char resultBuffer[4096];
    ++mCallDepth;
    const char* ret = mCode->exec(mFunctionOffset, argc > 0 ? argv[0] : mFunctionName, mNamespace, U32(argc), argv,
                                  false, mPackage, mCallDepth);
    --mCallDepth;
    // The result may already live in this buffer (a nested call's).
    if (!ret) ret = "";
    size_t n = strnlen(ret, sizeof resultBuffer - 1);
    // Source and destination may overlap here, which memcpy does not allow.
    memmove(resultBuffer, ret, n);
    resultBuffer[n] = 0;
    return resultBuffer;
  }

  if (mToolOnly && !Con::isCurrentScriptToolScript()) {
    Con::errorf("%s::%s - attempting to call tools only function from outside of tools", nameOf(mNamespace),
                mFunctionName);
    return "";
  }
  // A limit of 0 means no limit on that side.
  if ((mMinArgs && argc < mMinArgs) || (mMaxArgs && argc > mMaxArgs)) {
    Con::warnf("%s::%s - wrong number of arguments.", nameOf(mNamespace), mFunctionName);
    Con::warnf("usage: %s", mUsage ? mUsage : "");
    return "";
  }

  // The method's object may have been deleted since the call began.
  SimObject* thisObject = gEvalState.liveThisObject();
  // Held while its method runs, whatever the method deletes.
  SimObject::Hold hold(thisObject);
  switch (mType) {
    case StringCallbackType: {
      const char* ret = cb.mStringCallbackFunc(thisObject, argc, argv);
      return ret ? ret : "";
    }
    case IntCallbackType:
      snprintf(numberBuffer, sizeof numberBuffer, "%d", cb.mIntCallbackFunc(thisObject, argc, argv));
      return numberBuffer;
    case FloatCallbackType:
      // %g keeps six significant digits, so 1234567 comes back as 1.23457e+06.
      snprintf(numberBuffer, sizeof numberBuffer, "%g", double(cb.mFloatCallbackFunc(thisObject, argc, argv)));
      return numberBuffer;
    case VoidCallbackType:
      cb.mVoidCallbackFunc(thisObject, argc, argv);
      return "";
    case BoolCallbackType:
      snprintf(numberBuffer, sizeof numberBuffer, "%d", cb.mBoolCallbackFunc(thisObject, argc, argv) ? 1 : 0);
      return numberBuffer;
    default:
      return "";
  }
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(isPackage, bool, 1, 1, "(packageName)") { return Namespace::isPackage(StringTable->insert(argv[1])); }

// The name is interned first because packages are matched by address, not by spelling.
ConsoleFunction(activatePackage, void, 1, 1, "(packageName)") {
  Namespace::activatePackage(StringTable->insert(argv[1]));
}

// Packages activated after the named one are switched off with it, and an inactive name does
// nothing.
ConsoleFunction(deactivatePackage, void, 1, 1, "(packageName)") {
  Namespace::deactivatePackage(StringTable->insert(argv[1]));
}
