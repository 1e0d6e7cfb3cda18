/*
 * Stores script variables in hash tables that ignore case, and keeps the stack of call frames
 * whose locals are such tables too. A Dictionary finds or creates an Entry through its
 * HashTableData, which it either owns or borrows from another frame; the Entry then holds text, an
 * integer, a float or a pointer to bound engine storage. Every change to a table's structure
 * raises its change counter, which lets a released frame tell whether its bound parameters are
 * still intact. ExprEvalState owns the globals and pushes shared, private or borrowing frames,
 * saving the top frame's position before each push.
 */
#include "console/dictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include "core/safeFile.h"
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/numberText.h"
#include "core/findMatch.h"
#include "core/hashAvalanche.h"
#include "core/stringTable.h"

namespace {
// Shared by all entries without text of their own. It marks "nothing allocated", so it must never
// be freed, reallocated or written to.
char gEmptyText[1] = {0};

// Interned names usually match by pointer, which spares the text comparison. Null equals only
// null.
bool sameName(StringTableEntry a, StringTableEntry b) {
  return a == b || (a && b && strcasecmp(a, b) == 0);
}

// "$" or "%", a letter, then letters, digits and colons, not ending in ':'.
bool isScriptVariableName(const char* name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if ((name[0] != '$' && name[0] != '%') || !letter(name[1])) return false;
  const char* p = name + 2;
  for (; *p; ++p)
    if (!letter(*p) && !digit(*p) && *p != ':') return false;
  // The loop starts at the third character, so p[-1] is at worst the letter after the sign:
  // "$a::b" passes and "$a:" does not.
  return p[-1] != ':';
}

// A ring of texts for numeric variables read as text: each stays valid for
// the next few reads, as the console's conversion buffers do.
constexpr U32 kNumberTextSize = 32;
// The 33rd call hands out the first buffer again, so a caller that needs a text for longer must
// copy it.
char* numberTextBuffer() {
  static char ring[32][kNumberTextSize];
  static U32 next = 0;
  return ring[next++ % 32];
}

StringTableEntry warnUndefinedName() {
  static StringTableEntry name = StringTable->insert("$Con::warnUndefinedVariables");
  return name;
}
}  // namespace

//-----------------------------------------------------------------------------
// Entries

Dictionary::Entry::Entry(StringTableEntry entryName, StringTableEntry scope, Dictionary* ownerDict)
    : name(entryName), scopeKey(scope), owner(ownerDict), sval(gEmptyText) {}

Dictionary::Entry::~Entry() { releaseText(); }

void Dictionary::Entry::releaseText() {
  if (sval != gEmptyText) free(sval);
  sval = gEmptyText;
  bufferLen = 0;
  mCapacity = 0;
}

// Brings a spare entry back to the state of a new one but keeps its text block and mCapacity, so
// the next text that fits needs no allocation. The shared empty text is skipped because it is not
// the entry's to write.
void Dictionary::Entry::reuse(StringTableEntry entryName, StringTableEntry scope, Dictionary* ownerDict) {
  name = entryName;
  scopeKey = scope;
  owner = ownerDict;
  type = TypeInternalString;
  if (sval != gEmptyText) sval[0] = 0;
  ival = 0;
  fval = 0;
  bufferLen = 0;
  dataPtr = nullptr;
  creatingFunction = nullptr;
}

const char* Dictionary::Entry::getStringValue() {
  switch (type) {
    case TypeInternalString: return sval;
    case TypeInternalInt: {
      char* buf = numberTextBuffer();
      Con::formatIntText(buf, ival);
      return buf;
    }
    case TypeInternalFloat: {
      char* buf = numberTextBuffer();
      Con::formatFloatText(buf, kNumberTextSize, double(fval));
      return buf;
    }
    // A type of zero or above means a bound variable: the text is made from the engine's storage
    // at dataPtr on each read, so changes made by the engine show at once.
    default: return Con::getData(type, dataPtr, 0);
  }
}

// A float beyond the integers, or not a number, reads as the lowest integer,
// as the processor's own conversion gives it: C++ leaves that case undefined.
static S32 truncatedInt(F32 f) { return f >= -2147483648.0f && f < 2147483648.0f ? S32(f) : S32(INT32_MIN); }

// Entries with internal types answer from the cached numbers, which setStringValue fills in for
// text as well. A bound variable goes through its text, so "3.9" reads as 3.
S32 Dictionary::Entry::getIntValue() {
  if (type < 0) return type == TypeInternalFloat ? truncatedInt(fval) : ival;
  return S32(strtol(getStringValue(), nullptr, 10));
}

F32 Dictionary::Entry::getFloatValue() {
  if (type < 0) return type == TypeInternalInt ? F32(ival) : fval;
  return strtof(getStringValue(), nullptr);
}

void Dictionary::Entry::setStringValue(const char* value) {
  if (!value) value = "";
  // A bound variable passes the text to its type's setter and keeps nothing here, so the entry
  // stays bound.
  if (type >= 0) {
    const char* argv[1] = {value};
    Con::setData(type, dataPtr, 0, 1, argv);
    return;
  }
  U32 len = U32(strlen(value));
  S32 shortValue;
  bool negative;
  if (len <= 10 && Con::readShortDecimal(value, shortValue, negative)) {
    ival = shortValue;
    // Integers have no negative zero, so the sign is reported apart: with shortValue 0 and
    // negative set, this yields -0.0, and with -5 it yields -5.0.
    fval = negative ? -F32(-shortValue) : F32(shortValue);
  } else if (len <= 255) {
    // Parsed as 64 bits and then clamped, so "3000000000" caches 2147483647 as its integer. The
    // float is parsed separately and held within the finite F32 range. Text longer than 255 bytes
    // skips parsing and counts as zero.
    long long i = strtoll(value, nullptr, 10);
    ival = i > S32_MAX ? S32_MAX : i < S32_MIN ? S32_MIN : S32(i);
    double d = strtod(value, nullptr);
    fval = d > F32_MAX ? F32_MAX : d < -F32_MAX ? -F32_MAX : F32(d);
  } else {
    ival = 0;
    fval = 0;
  }
  type = TypeInternalString;
  // The recorded size follows the text; the storage only ever grows.
  U32 needed = (len + 16) & ~15u;
  if (sval == gEmptyText || mCapacity < needed) {
    char* fresh = static_cast<char*>(realloc(sval == gEmptyText ? nullptr : sval, needed));
    if (!fresh) return;
    sval = fresh;
    mCapacity = needed;
  }
  bufferLen = needed;
  memcpy(sval, value, size_t(len) + 1);
}

void Dictionary::Entry::setIntValue(S32 value) {
  if (type >= 0) {
    char buf[16];
    Con::formatIntText(buf, value);
    setStringValue(buf);
    return;
  }
  type = TypeInternalInt;
  ival = value;
  fval = F32(value);
}

void Dictionary::Entry::setFloatValue(F32 value) {
  if (type >= 0) {
    char buf[64];
    Con::formatFloatText(buf, sizeof(buf), double(value));
    setStringValue(buf);
    return;
  }
  type = TypeInternalFloat;
  // ival is left stale here; getIntValue does not read it for this type but truncates fval
  // instead.
  fval = value;
}

//-----------------------------------------------------------------------------
// Hash table

Dictionary::HashTableData::~HashTableData() {
  for (U32 i = 0; i < size; ++i) {
    for (Node* n = data[i]; n;) {
      Node* next = n->next;
      delete n->value;
      delete n;
      n = next;
    }
  }
  delete[] data;
  for (Entry* e : removed) delete e;
  for (Entry* e : spareEntries) delete e;
  for (Node* n : spareNodes) delete n;
}

// Empties the table but keeps its bucket array and up to 64 nodes with their entries, so a frame
// used over and over seldom allocates. Entry pointers taken earlier must not be used after this,
// as those entries are freed or handed out under other names.
void Dictionary::HashTableData::clear() {
  ++changes;
  constexpr U32 kMaxSpares = 64;
  auto clearBucket = [this](U32 i) {
    for (Node* n = data[i]; n;) {
      Node* next = n->next;
      if (spareNodes.size() < kMaxSpares) {
        spareEntries.push_back(n->value);
        spareNodes.push_back(n);
      } else {
        delete n->value;
        delete n;
      }
      n = next;
    }
    data[i] = nullptr;
  };
  if (count) {
    // While few buckets have been filled, only the recorded ones are visited. Beyond kTracked the
    // list is incomplete, so the whole array is swept. A bucket recorded twice does no harm, being
    // empty the second time.
    if (usedCount <= kTracked) {
      for (U32 k = 0; k < usedCount; ++k) clearBucket(usedBuckets[k]);
    } else {
      for (U32 i = 0; i < size; ++i) clearBucket(i);
    }
    count = 0;
  }
  usedCount = 0;
  // Entries taken out by remove() wait until now to be freed, so pointers to them stay readable in
  // the meantime.
  for (Entry* e : removed) delete e;
  removed.clear();
}

// Returns the front node of the run of equal names, which is the newest of them. Callers that care
// about scope walk on from there.
Dictionary::HashTableData::Node* Dictionary::HashTableData::find(StringTableEntry key) const {
  if (size == 0) return nullptr;
  const U32 h = lookupHash(key);
  for (Node* n = data[h % size]; n; n = n->next)
    if (n->hash == h && sameName(n->key, key)) return n;
  return nullptr;
}

Dictionary::Entry* Dictionary::HashTableData::newEntry(StringTableEntry name, StringTableEntry scope,
                                                      Dictionary* owner) {
  if (spareEntries.empty()) return new Entry(name, scope, owner);
  Entry* e = spareEntries.last();
  spareEntries.pop_back();
  e->reuse(name, scope, owner);
  return e;
}

void Dictionary::HashTableData::insert(Entry* entry) {
  ++changes;
  // Grows before the bucket is computed, since the bucket depends on size. An empty table goes to
  // 53 buckets; with 53 entries the next insert asks for a prime above 54 and gets 97.
  if (count >= size) rebuild(getNextPrime(count + 1));
  Node* node;
  const U32 h = lookupHash(entry->name);
  if (!spareNodes.empty()) {
    node = spareNodes.last();
    spareNodes.pop_back();
    *node = Node{nullptr, entry->name, entry, h};
  } else {
    node = new Node{nullptr, entry->name, entry, h};
  }
  U32 bucket = h % size;
  // Records a bucket when it goes from empty to filled. usedCount stops at kTracked + 1, the value
  // that tells clear() the list no longer covers everything.
  if (!data[bucket] && usedCount <= kTracked) {
    if (usedCount < kTracked) usedBuckets[usedCount] = bucket;
    ++usedCount;
  }
  // Equal names must stay next to each other in a chain, because lookupDirect, remove and rebuild
  // all stop at the end of the run. A new entry goes in front of its run, or at the chain's end
  // when the name is new.
  Node** link = &data[bucket];
  while (*link && !((*link)->hash == h && sameName((*link)->key, entry->name))) link = &(*link)->next;
  node->next = *link;
  *link = node;
  ++count;
}

// Takes out every entry with this name, whatever its scope, not just the one passed. The nodes are
// freed at once, but the entries move to the removed list and live until clear() or destruction.
void Dictionary::HashTableData::remove(Entry* entry) {
  ++changes;
  if (size == 0) return;
  const U32 h = lookupHash(entry->name);
  Node** link = &data[h % size];
  while (*link && !((*link)->hash == h && sameName((*link)->key, entry->name))) link = &(*link)->next;
  while (*link && (*link)->hash == h && sameName((*link)->key, entry->name)) {
    Node* gone = *link;
    *link = gone->next;
    removed.push_back(gone->value);
    delete gone;
    --count;
  }
}

// Relinks the existing nodes using their stored hashes, so no name is hashed again and Entry
// pointers stay valid.
void Dictionary::HashTableData::rebuild(U32 newSize) {
  ++changes;
  Node** fresh = new Node*[newSize]();
  for (U32 i = 0; i < size; ++i) {
    Node* n = data[i];
    while (n) {
      // Move the run of equal keys, in order, to the front of its new chain.
      Node* last = n;
      while (last->next && last->next->hash == n->hash && sameName(last->next->key, n->key)) last = last->next;
      Node* rest = last->next;
      Node** bucket = &fresh[n->hash % newSize];
      last->next = *bucket;
      *bucket = n;
      n = rest;
    }
  }
  delete[] data;
  data = fresh;
  size = newSize;
  // The recorded bucket numbers belong to the old size. A table with entries is therefore marked
  // as untracked until its next clear(), while an empty one starts tracking afresh.
  usedCount = count ? kTracked + 1 : 0;
}

//-----------------------------------------------------------------------------
// Dictionary

U32 Dictionary::hashName(const char* name) {
  static const auto table = [] {
    struct T { U8 v[256]; } t{};
    for (U32 c = 0; c < 256; ++c) {
      U32 l = (c >= 'A' && c <= 'Z') ? c + 32 : c;
      t.v[c] = U8((l * l) & 0xFF);
    }
    return t;
  }();
  U32 h = 0;
  for (const U8* p = reinterpret_cast<const U8*>(name); *p; ++p) h = (h << 1) ^ table.v[*p];
  return h;
}

// Must fold case just as sameName does: if two spellings of one name hashed differently, find()
// would miss the entry.
U32 Dictionary::lookupHash(const char* name) {
  // FNV-1a over the case-folded bytes, then a final avalanche so the low
  // digits of a name reach every bit before the modulo.
  U32 h = 2166136261u;
  for (const U8* p = reinterpret_cast<const U8*>(name); *p; ++p) {
    U8 c = *p;
    if (c >= 'A' && c <= 'Z') c = U8(c + 32);
    h = (h ^ c) * 16777619u;
  }
  return hashAvalanche(h);
}

// Gives the first listed prime strictly greater than n, or the last one when n is beyond the list.
U32 Dictionary::getNextPrime(U32 n) {
  static const U32 primes[] = {53u,        97u,        193u,       389u,       769u,
                               1543u,      3079u,      6151u,      12289u,     24593u,
                               49157u,     98317u,     196613u,    393241u,    786433u,
                               1572869u,   3145739u,   6291469u,   12582917u,  25165843u,
                               50331653u,  100663319u, 201326611u, 402653189u, 805306457u,
                               1610612741u, 3221225473u, 4294967291u};
  for (U32 p : primes)
    if (p > n) return p;
  return primes[dArrayCount(primes) - 1];
}

Dictionary::Dictionary(ExprEvalState* state, Dictionary* ref) { setState(state, ref); }

Dictionary::~Dictionary() {
  if (ownsTable) delete hashTable;
}

void Dictionary::setState(ExprEvalState* state, Dictionary* ref) {
  exprState = state;
  // The memo describes parameters bound in the previous table, so it cannot outlive the switch to
  // another.
  paramMemo.code = nullptr;
  if (ownsTable) delete hashTable;
  if (ref) {
    // A borrowed table is never deleted here, so the dictionary that owns it must outlive this
    // one.
    hashTable = ref->hashTable;
    ownsTable = false;
  } else {
    hashTable = new HashTableData;
    ownsTable = true;
  }
}

Dictionary::Entry* Dictionary::lookupDirect(StringTableEntry name, StringTableEntry scope) const {
  needEntries();
  static StringTableEntry globalVar = StringTable->insert("GlobalVar");
  HashTableData::Node* first = hashTable->find(name);
  if (!first) return nullptr;
  const U32 h = first->hash;
  for (HashTableData::Node* n = first; n && n->hash == h && sameName(n->key, name); n = n->next) {
    Entry* e = n->value;
    // An entry without a scope is visible to all, and the "GlobalVar" scope sees every entry.
    // Otherwise the scopes must be the same interned pointer, and the newest match wins.
    if (scope == globalVar || !e->scopeKey || e->scopeKey == scope) return e;
  }
  return nullptr;
}

Dictionary::Entry* Dictionary::lookup(StringTableEntry name, StringTableEntry scope) const {
  if (!name) return nullptr;
  // Only names without "$" take on the running function's namespace as their scope.
  if (!scope && name[0] != '$') scope = Con::getCurrentScopeNamespaceName();
  if (Entry* e = lookupDirect(name, scope)) return e;
  if (scopeNamespace) {
    // A name missing here is then sought in the shared frames of the parent namespaces, nearest
    // first. Their private frames are not searched.
    for (Namespace* ns = scopeNamespace->mParent; ns; ns = ns->mParent)
      if (ns->mFrameDictionary)
        if (Entry* e = ns->mFrameDictionary->lookupDirect(name, scope)) return e;
  }
  return nullptr;
}

Dictionary::Entry* Dictionary::add(StringTableEntry name, StringTableEntry scope, bool checkExisting) {
  needEntries();
  // With checkExisting the result may belong to a parent namespace's frame. Without it, the new
  // entry goes in front of any others of the same name.
  if (checkExisting)
    if (Entry* e = lookup(name, scope)) return e;
  Entry* e = hashTable->newEntry(name, scope, this);
  hashTable->insert(e);
  return e;
}

void Dictionary::remove(Entry* entry) {
  needEntries();
  hashTable->remove(entry);
}

void Dictionary::setVariable(StringTableEntry name, const char* value) {
  needEntries();
  // lookup() also searches parent frames, so assigning to an inherited name changes the parent's
  // variable. Only a name found nowhere gets a new entry, and that one has no scope.
  Entry* e = lookup(name);
  if (!e) {
    e = hashTable->newEntry(name, nullptr, this);
    hashTable->insert(e);
  }
  e->setStringValue(value ? value : "");
}

const char* Dictionary::getVariable(StringTableEntry name, bool* found) {
  needEntries();
  if (Entry* e = lookup(name)) {
    if (found) *found = true;
    return e->getStringValue();
  }
  if (found) *found = false;
  // The switch is read with lookupDirect because getVariable would come back here whenever the
  // switch itself is undefined.
  Entry* warn = exprState ? exprState->globalVars.lookupDirect(warnUndefinedName(), nullptr) : nullptr;
  if (warn && warn->getIntValue() != 0) Con::warnf(" *** Accessed undefined variable '%s'", name);
  return "";
}

void Dictionary::addVariable(const char* name, S32 type, void* dataPtr) {
  if (!name) return;
  std::string full;
  if (name[0] != '$') full.push_back('$');
  full += name;
  StringTableEntry interned = StringTable->insert(full.c_str());
  Entry* e = add(interned, nullptr, true);
  e->type = type;
  // From now on the value lives at dataPtr, so any text the entry held before is dropped.
  e->releaseText();
  e->dataPtr = dataPtr;
}

bool Dictionary::removeVariable(StringTableEntry name) {
  needEntries();
  Entry* e = lookup(name);
  if (!e) return false;
  hashTable->remove(e);
  return true;
}

bool Dictionary::exportVariables(const char* pattern, const char* fileName, bool append) {
  needEntries();
  if (!pattern) return false;
  std::vector<Entry*> matches;
  hashTable->forEach([&](Entry* e) {
    if (WildcardMatchList::isMatch(pattern, e->name)) matches.push_back(e);
  });
  // No match counts as success, and the file is not touched.
  if (matches.empty()) return true;
  // Table order depends on hashes and size; sorting makes the output repeatable, and the stable
  // sort keeps entries of equal name newest first.
  std::stable_sort(matches.begin(), matches.end(),
                   [](Entry* a, Entry* b) { return strcasecmp(a->name, b->name) < 0; });

  SafeFile out;
  Stream* file = nullptr;
  if (fileName) {
    // Like every write through the resource manager: no bare file names.
    if (!strchr(fileName, '/')) {
      Con::errorf("Unable to open file '%s for writing.", fileName);
      return false;
    }
    // A refused open has said why.
    if (!out.open(fileName, "export", append)) return false;
    file = &out.stream();
    if (append) file->setPosition(file->getStreamSize());
  }

  const char* cat = file ? "\r\n" : "";
  std::string line;
  std::vector<char> escaped;
  for (Entry* e : matches) {
    // A name the script language cannot spell would make the file fail to
    // run back, so it is left out.
    if (!isScriptVariableName(e->name)) {
      Con::warnf("export - skipped '%s': not a script variable name", e->name);
      continue;
    }
    char number[64];
    line = e->name;
    line += " = ";
    if (e->type == Entry::TypeInternalInt) {
      snprintf(number, sizeof(number), "%d", e->ival);
      line += number;
    } else if (e->type == Entry::TypeInternalFloat) {
      snprintf(number, sizeof(number), "%g", double(e->fval));
      line += number;
    } else {
      const char* value = e->getStringValue();
      // Leaves room for four output characters per source byte, plus the terminator.
      escaped.resize(strlen(value) * 4 + 1);
      expandEscape(escaped.data(), value);
      line += '"';
      line += escaped.data();
      line += '"';
    }
    line += ';';
    line += cat;
    if (file) file->write(U32(line.size()), line.data());
    else Con::printf("%s", line.c_str());
  }
  return !file || out.commit();
}

void Dictionary::deleteVariables(const char* pattern) {
  needEntries();
  if (!pattern) return;
  // Matches are gathered first because removing while forEach walks the chains would free nodes
  // under it. Entries already removed can still be read for their names, and find() skips a name
  // that an earlier round took out.
  std::vector<Entry*> matches;
  hashTable->forEach([&](Entry* e) {
    if (WildcardMatchList::isMatch(pattern, e->name)) matches.push_back(e);
  });
  // Removing a name takes every entry of that name with it.
  for (Entry* e : matches)
    if (hashTable->find(e->name)) hashTable->remove(e);
}

const char* Dictionary::tabComplete(const char* prevText, S32 baseLen, bool forward) {
  needEntries();
  Con::TabCompletionPicker picker(prevText, baseLen, forward);
  hashTable->forEach([&](Entry* e) { picker.offer(e->name); });
  return picker.best();
}

//-----------------------------------------------------------------------------
// Evaluator state

ExprEvalState gEvalState;

ExprEvalState::ExprEvalState() { globalVars.setState(this); }

ExprEvalState::~ExprEvalState() {
  while (!stack.empty()) popFrame();
}

// The top frame's position lives in its Dictionary, while those below it are kept in positions,
// parallel to stack. One Dictionary can be on the stack several times, so its fields can describe
// only the topmost use.
void ExprEvalState::saveTopPosition() {
  if (stack.empty()) return;
  const Dictionary* top = stack.last();
  positions.back() = {top->scopeName, top->code, top->ip};
}

// Creates the namespace's shared frame on first use. cachedFrames owns it and the namespace holds
// a plain pointer.
void ExprEvalState::ensureSharedFrame(Namespace* ns, StringTableEntry frameName) {
  if (ns->mFrameDictionary) return;
  cachedFrames.push_back(std::make_unique<Dictionary>(this));
  ns->mFrameDictionary = cachedFrames.back().get();
  ns->mFrameDictionary->scopeName = frameName;
  ns->mFrameDictionary->scopeNamespace = ns;
}

bool ExprEvalState::pushNewFrame(StringTableEntry frameName, Namespace* ns, S32 frameSetting) {
  if (!ns) ns = Namespace::global();
  if (!ns) return false;
  // This must precede any change to scopeName: when a function calls into the same shared frame,
  // that frame is also the current top, and the caller's name would be lost.
  saveTopPosition();
  ensureSharedFrame(ns, frameName);
  // Settings below 2 run in the namespace's shared frame, so locals persist from call to call.
  // Higher settings get a private frame, taken from the spares when there is one.
  if (frameSetting < 2) {
    ns->mFrameDictionary->scopeName = frameName;
    stack.push_back(ns->mFrameDictionary);
    positions.push_back({frameName, nullptr, 0});
    return true;
  }
  Dictionary* frame;
  if (!sparePrivateFrames.empty()) {
    frame = sparePrivateFrames.back().release();
    sparePrivateFrames.pop_back();
    frame->code = nullptr;
    frame->ip = 0;
  } else {
    frame = new Dictionary(this);
  }
  frame->isOwner = true;
  frame->scopeName = frameName;
  frame->scopeNamespace = ns;
  stack.push_back(frame);
  positions.push_back({frameName, nullptr, 0});
  return true;
}

void ExprEvalState::releasePrivateFrame(Dictionary* frame) {
  // Pushed again over itself (the debugger evaluating in it): the frame is
  // still in use below, so it is neither emptied nor given away.
  if (frame->pushedAgain) {
    frame->pushedAgain--;
    return;
  }
  if (frame->heldByRun) {
    // The frame stays with its holder, so it is only emptied, and that only if something was ever
    // put in it.
    Dictionary::HashTableData* table = frame->getTable();
    if (table->count || table->usedCount || !table->removed.empty()) table->clear();
    return;
  }
  constexpr size_t kMaxSpareFrames = 256;
  if (frame->ownsItsTable() && sparePrivateFrames.size() < kMaxSpareFrames) {
    // A frame that still holds only the parameters its function bound keeps
    // them for that function's next call; the evaluator empties it for any
    // other.
    Dictionary::HashTableData* table = frame->getTable();
    // An unchanged counter proves that no entry was added or removed since the memo was made.
    // Changed values do not count.
    if (!(frame->paramMemo.code && frame->paramMemo.changes == table->changes) &&
        (table->count || table->usedCount || !table->removed.empty()))
      table->clear();
    sparePrivateFrames.emplace_back(frame);
  } else {
    delete frame;
  }
}

void ExprEvalState::pushFrameRef(S32 stackIndex) {
  if (stackIndex < 0 || U32(stackIndex) >= stack.size()) return;
  saveTopPosition();
  Dictionary* ref = stack[U32(stackIndex)];
  auto* frame = new Dictionary(this, ref);
  frame->isOwner = true;
  // The name comes from positions because ref may be on the stack more than once and its own field
  // describes the latest use. The saveTopPosition call above makes this right for the top frame
  // too.
  frame->scopeName = positions[U32(stackIndex)].scopeName;
  frame->scopeNamespace = ref->scopeNamespace;
  stack.push_back(frame);
  positions.push_back({frame->scopeName, nullptr, 0});
}

void ExprEvalState::pushFrameAgain(U32 stackIndex) {
  if (stackIndex >= stack.size()) return;
  saveTopPosition();
  const FramePosition own = positions[stackIndex];
  Dictionary* frame = stack[stackIndex];
  // Each extra push of an owned frame is counted, and releasePrivateFrame uses up one count per
  // release, so only the last release empties the frame or gives it away.
  if (frame->isOwner) frame->pushedAgain++;
  frame->scopeName = own.scopeName;
  frame->code = own.code;
  frame->ip = own.ip;
  stack.push_back(frame);
  positions.push_back(own);
}

ExprEvalState::FramePosition ExprEvalState::framePosition(U32 stackIndex) const {
  if (stackIndex >= stack.size()) return {};
  // The saved slot of the top frame may be out of date while it runs, so its position is read from
  // the Dictionary itself.
  if (stackIndex + 1 == stack.size()) {
    const Dictionary* top = stack.last();
    return {top->scopeName, top->code, top->ip};
  }
  return positions[stackIndex];
}

// Lists frames from the outermost inwards, for example "->Player::onAdd->update", where the second
// frame's namespace has no name.
std::string ExprEvalState::backtraceText() const {
  std::string out;
  for (U32 i = 0; i < stack.size(); ++i) {
    out += "->";
    const Dictionary* frame = stack[i];
    if (frame->scopeNamespace && frame->scopeNamespace->mName) {
      out += frame->scopeNamespace->mName;
      out += "::";
    }
    if (StringTableEntry name = framePosition(i).scopeName) out += name;
  }
  return out;
}

namespace Con {
// Null when no frame is active. Dictionary::lookup then searches with no scope, which matches only
// entries that have none.
Namespace* getCurrentScopeNamespace() {
  Dictionary* frame = gEvalState.currentFrame();
  return frame ? frame->scopeNamespace : nullptr;
}

StringTableEntry getCurrentScopeNamespaceName() {
  Namespace* ns = getCurrentScopeNamespace();
  return ns ? ns->mName : nullptr;
}

StringTableEntry getCurrentCallFunctionName() {
  Namespace::Entry* e = getCurrentCallEntry();
  return e ? e->mFunctionName : nullptr;
}
}  // namespace Con

