/*
 * Links entries into a list of all entries and into hash chains by name and by id, through
 * pointers held in the entries themselves. Names are interned through StringTable, so they are
 * hashed and compared by address. addEntry() refuses duplicates before linking, and rehash()
 * rebuilds both bucket arrays from the full list. Lookups of one entry use the buckets, while the
 * searches that fill a vector scan the full list and sort the ids.
 */
#include "core/tagDictionary.h"

#include <algorithm>
#include <cstdint>

#include "core/stringTable.h"

TagDictionary tagDictionary;

namespace {
constexpr U32 kInitialBuckets = 29;
}

TagDictionary::TagDictionary() { rehash(kInitialBuckets); }

S32 TagDictionary::nameBucket(StringTableEntry name) const {
  // Hashes the address, not the characters, which works only because equal names share one
  // interned pointer.
  return S32((uintptr_t(name) >> 2) % mNameBuckets.size());
}

S32 TagDictionary::idBucket(S32 id) const {
  S32 b = id % S32(mIdBuckets.size());
  return b < 0 ? -1 : b;
}

void TagDictionary::rehash(U32 bucketCount) {
  // Old chains mean nothing under a new modulus, so both arrays start empty and the loop rewrites
  // the links of each entry. The entries themselves do not move.
  mNameBuckets.assign(bucketCount, nullptr);
  mIdBuckets.assign(bucketCount, nullptr);
  for (Entry* e = mEntries; e; e = e->next) {
    S32 nb = nameBucket(e->name);
    e->nextByName = mNameBuckets[nb];
    mNameBuckets[nb] = e;
    S32 ib = idBucket(e->id);
    e->nextById = nullptr;
    if (ib >= 0) {
      e->nextById = mIdBuckets[ib];
      mIdBuckets[ib] = e;
    }
  }
}

const TagDictionary::Entry* TagDictionary::findId(S32 id) const {
  S32 b = idBucket(id);
  if (b < 0) return nullptr;
  for (const Entry* e = mIdBuckets[b]; e; e = e->nextById)
    if (e->id == id) return e;
  return nullptr;
}

const TagDictionary::Entry* TagDictionary::findName(const char* name) const {
  if (!name || !StringTable) return nullptr;
  // A name the string table does not know cannot belong to an entry, so the search ends before any
  // bucket is read.
  StringTableEntry interned = StringTable->lookup(name);
  if (!interned) return nullptr;
  for (const Entry* e = mNameBuckets[nameBucket(interned)]; e; e = e->nextByName)
    if (e->name == interned) return e;
  return nullptr;
}

bool TagDictionary::addEntry(S32 id, const char* name, const char* define) {
  if (id == 0 || !name || !StringTable) return false;
  // Both checks come before anything is stored, so a refused entry leaves the dictionary as it
  // was.
  if (findId(id) || findName(name)) return false;

  Entry& e = mStorage.emplace_back();
  e.id = id;
  e.name = StringTable->insert(name);
  e.define = define ? StringTable->insert(define) : nullptr;
  e.next = mEntries;
  mEntries = &e;
  S32 nb = nameBucket(e.name);
  e.nextByName = mNameBuckets[nb];
  mNameBuckets[nb] = &e;
  S32 ib = idBucket(id);
  e.nextById = nullptr;
  if (ib >= 0) {
    e.nextById = mIdBuckets[ib];
    mIdBuckets[ib] = &e;
  }
  // Keeps the average name chain at one entry or less: the 30th entry takes 29 buckets to 59, the
  // 60th takes them to 119.
  if (++mEntryCount > mNameBuckets.size()) rehash(U32(mNameBuckets.size()) * 2 + 1);
  return true;
}

StringTableEntry TagDictionary::idToString(S32 id) const {
  const Entry* e = findId(id);
  return e ? e->name : nullptr;
}

StringTableEntry TagDictionary::idToDefine(S32 id) const {
  const Entry* e = findId(id);
  return e ? e->define : nullptr;
}

S32 TagDictionary::stringToId(const char* name) const {
  const Entry* e = findName(name);
  return e ? e->id : 0;
}

StringTableEntry TagDictionary::defineOf(const char* name) const {
  const Entry* e = findName(name);
  return e ? e->define : nullptr;
}

namespace {
void sortAscending(Vector<S32>& v) { std::sort(v.begin(), v.end()); }
}  // namespace

void TagDictionary::findIDs(Vector<S32>& out, S32 low, S32 high) const {
  out.clear();
  for (const Entry* e = mEntries; e; e = e->next)
    if (e->id > low && e->id < high) out.push_back(e->id);
  sortAscending(out);
}

void TagDictionary::findStrings(Vector<S32>& out, const char* pattern) const {
  out.clear();
  for (const Entry* e = mEntries; e; e = e->next)
    if (patternMatch(pattern, e->name)) out.push_back(e->id);
  sortAscending(out);
}

void TagDictionary::findDefines(Vector<S32>& out, const char* pattern) const {
  out.clear();
  for (const Entry* e = mEntries; e; e = e->next)
    if (e->define && patternMatch(pattern, e->define)) out.push_back(e->id);
  sortAscending(out);
}

// Plain glob, case-sensitive. Retries only the latest '*', so the work stays
// at most pattern x text.
bool TagDictionary::patternMatch(const char* p, const char* t) {
  if (!p || !t) return false;
  const char* starP = nullptr;
  const char* starT = nullptr;
  while (*t) {
    if (*p == '*') {
      starP = ++p;
      starT = t;
    } else if (*p && (*p == '?' || *p == *t)) {
      ++p;
      ++t;
    } else if (starP) {
      // Lets the latest '*' take one more character and tries again. For "a*bc" on "abbc" the
      // first try fails at the second b, and the retry starting there matches.
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The text is used up, so the pattern must be too, apart from stars standing for nothing.
  return !*p;
}
