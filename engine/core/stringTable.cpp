#include "core/stringTable.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/hashAvalanche.h"
#include "platform/logSink.h"

_StringTable* StringTable = nullptr;
StringTableEntry _StringTable::EmptyString = "";

namespace {
// Character hash table: entry i is the low byte of c * c, where capital ASCII
// letters are first folded to lower case, so the hash ignores ASCII case.
constexpr std::array<U8, 256> makeCharTable() {
  std::array<U8, 256> t{};
  for (U32 i = 0; i < 256; ++i) {
    U32 c = (i >= 'A' && i <= 'Z') ? i + 32 : i;
    t[i] = U8((c * c) & 0xFF);
  }
  return t;
}
constexpr std::array<U8, 256> kCharTable = makeCharTable();

inline U8 asciiLower(U8 c) { return (c >= 'A' && c <= 'Z') ? U8(c + 32) : c; }

// Texts equal ignoring ASCII case only (no locale).
bool equalNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (asciiLower(U8(*a)) != asciiLower(U8(*b))) return false;
    if (!*a) return true;
  }
}

bool equalText(const char* a, const char* b, bool caseSensitive) {
  return caseSensitive ? strcmp(a, b) == 0 : equalNoCase(a, b);
}

// The first n bytes of both texts agree (stopping at a shared terminator).
bool equalPrefix(const char* a, const char* b, size_t n, bool caseSensitive) {
  for (size_t i = 0; i < n; ++i) {
    U8 x = U8(a[i]), y = U8(b[i]);
    if (!caseSensitive) {
      x = asciiLower(x);
      y = asciiLower(y);
    }
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}
}  // namespace

U32 _StringTable::hashString(const char* text) {
  U32 h = 0;
  if (!text) return h;
  for (const U8* p = reinterpret_cast<const U8*>(text); *p; ++p) h = (h << 1) ^ kCharTable[*p];
  return h;
}

U32 _StringTable::hashStringn(const char* text, S32 len) {
  U32 h = 0;
  if (!text) return h;
  const U8* p = reinterpret_cast<const U8*>(text);
  for (S32 i = 0; i < len && p[i]; ++i) h = (h << 1) ^ kCharTable[p[i]];
  return h;
}

U32 _StringTable::bucketHash(const char* text, size_t maxLen) {
  // FNV-1a over the case-folded bytes with a final avalanche.
  U32 h = 2166136261u;
  const U8* p = reinterpret_cast<const U8*>(text);
  for (size_t i = 0; i < maxLen && p[i]; ++i) h = (h ^ asciiLower(p[i])) * 16777619u;
  return hashAvalanche(h);
}

_StringTable::_StringTable() {
  mBuckets = static_cast<Node**>(calloc(kInitialBuckets, sizeof(Node*)));
  if (mBuckets) mBucketCount = kInitialBuckets;
}

_StringTable::~_StringTable() {
  free(mBuckets);
  mMemPool.freeBlocks();
}

void _StringTable::create() {
  if (StringTable) {
    Log::warnf("StringTable::create - already created");
    return;
  }
  _StringTable* table = new (std::nothrow) _StringTable;
  if (!table || !table->mBuckets) {
    delete table;
    return;
  }
  StringTable = table;
  EmptyString = StringTable->insert("");
}

void _StringTable::destroy() {
  delete StringTable;
  StringTable = nullptr;
  // Keep the global pointing at valid memory for anything that runs later.
  EmptyString = "";
}

StringTableEntry _StringTable::insert(const char* text, bool caseSensitive) {
  if (!text) text = "";
  std::lock_guard<Mutex> guard(mMutex);
  // One walk: either the equal entry, or the empty link at the chain's end.
  const U32 h = bucketHash(text, SIZE_MAX);
  Node** link = &mBuckets[h % mBucketCount];
  for (; *link; link = &(*link)->next)
    if ((*link)->hash == h && equalText((*link)->val, text, caseSensitive)) return (*link)->val;

  const size_t len = strlen(text);
  if (len >= size_t(S32_MAX)) {
    Log::errorf("StringTable::insert - text too long to intern (%zu bytes)", len);
    return EmptyString;
  }
  Node* node = static_cast<Node*>(mMemPool.alloc(S32(sizeof(Node))));
  node->val = static_cast<char*>(mMemPool.alloc(S32(len + 1)));
  memcpy(node->val, text, len + 1);
  node->next = nullptr;
  node->hash = h;
  *link = node;
  mItemCount++;
  if (mItemCount > 2 * mBucketCount) resize(4 * mBucketCount - 1);
  return node->val;
}

StringTableEntry _StringTable::insertn(const char* text, S32 len, bool caseSensitive) {
  if (!text || len < 0) len = 0;
  std::lock_guard<Mutex> guard(mMutex);
  const size_t n = len ? strnlen(text, size_t(len)) : 0;
  char scratch[1024];
  if (n < sizeof(scratch)) {
    if (n) memcpy(scratch, text, n);
    scratch[n] = 0;
    return insert(scratch, caseSensitive);
  }
  // Longer than the usual caller limit: intern it all the same.
  return insert(std::string(text, n).c_str(), caseSensitive);
}

StringTableEntry _StringTable::lookup(const char* text, bool caseSensitive) {
  if (!text) text = "";
  std::lock_guard<Mutex> guard(mMutex);
  const U32 h = bucketHash(text, SIZE_MAX);
  for (Node* walk = mBuckets[h % mBucketCount]; walk; walk = walk->next)
    if (walk->hash == h && equalText(walk->val, text, caseSensitive)) return walk->val;
  return nullptr;
}

StringTableEntry _StringTable::lookupn(const char* text, S32 len, bool caseSensitive) {
  if (!text || len < 0) len = 0;
  // Locked as well: a concurrent insert may resize the bucket array.
  std::lock_guard<Mutex> guard(mMutex);
  const size_t n = size_t(len);
  const U32 h = bucketHash(text, n);
  for (Node* walk = mBuckets[h % mBucketCount]; walk; walk = walk->next) {
    // The entry must be exactly n long; strnlen keeps the test inside shorter entries.
    if (walk->hash == h && strnlen(walk->val, n + 1) == n && equalPrefix(walk->val, text, n, caseSensitive))
      return walk->val;
  }
  return nullptr;
}

void _StringTable::resize(U32 newCount) {
  Node** fresh = static_cast<Node**>(calloc(newCount, sizeof(Node*)));
  if (!fresh) return;  // keep the old buckets: chains only get longer
  // Gather every node, bucket 0 first, each chain from its head, onto the
  // front of one list; then push each onto the front of its new chain.
  Node* all = nullptr;
  for (U32 i = 0; i < mBucketCount; ++i) {
    Node* walk = mBuckets[i];
    while (walk) {
      Node* next = walk->next;
      walk->next = all;
      all = walk;
      walk = next;
    }
  }
  free(mBuckets);
  mBuckets = fresh;
  mBucketCount = newCount;
  while (all) {
    Node* next = all->next;
    Node** head = &mBuckets[all->hash % mBucketCount];
    all->next = *head;
    *head = all;
    all = next;
  }
}

U32 _StringTable::getBucketCount() const { return mBucketCount; }
U32 _StringTable::getItemCount() const { return mItemCount; }

// lookup2, Bob Jenkins 1996.
#define LOOKUP2_MIX(a, b, c) \
  do {                       \
    a -= b; a -= c; a ^= (c >> 13); \
    b -= c; b -= a; b ^= (a << 8);  \
    c -= a; c -= b; c ^= (b >> 13); \
    a -= b; a -= c; a ^= (c >> 12); \
    b -= c; b -= a; b ^= (a << 16); \
    c -= a; c -= b; c ^= (b >> 5);  \
    a -= b; a -= c; a ^= (c >> 3);  \
    b -= c; b -= a; b ^= (a << 10); \
    c -= a; c -= b; c ^= (b >> 15); \
  } while (0)

U32 hashBytes(const void* data, U32 len, U32 seed) {
  const U8* k = static_cast<const U8*>(data);
  U32 a = 0x9E3779B9u, b = 0x9E3779B9u, c = seed;
  U32 left = len;
  while (left >= 12) {
    a += k[0] + (U32(k[1]) << 8) + (U32(k[2]) << 16) + (U32(k[3]) << 24);
    b += k[4] + (U32(k[5]) << 8) + (U32(k[6]) << 16) + (U32(k[7]) << 24);
    c += k[8] + (U32(k[9]) << 8) + (U32(k[10]) << 16) + (U32(k[11]) << 24);
    LOOKUP2_MIX(a, b, c);
    k += 12;
    left -= 12;
  }
  c += len;
  switch (left) {  // every case falls through; c's lowest byte holds the length
    case 11: c += U32(k[10]) << 24; [[fallthrough]];
    case 10: c += U32(k[9]) << 16; [[fallthrough]];
    case 9: c += U32(k[8]) << 8; [[fallthrough]];
    case 8: b += U32(k[7]) << 24; [[fallthrough]];
    case 7: b += U32(k[6]) << 16; [[fallthrough]];
    case 6: b += U32(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += U32(k[3]) << 24; [[fallthrough]];
    case 3: a += U32(k[2]) << 16; [[fallthrough]];
    case 2: a += U32(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; [[fallthrough]];
    default: break;
  }
  LOOKUP2_MIX(a, b, c);
  return c;
}
