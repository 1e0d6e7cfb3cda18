#pragma once
// Namespaces: named tables of script-callable entries with a parent link,
// package variants, and the execution of one entry.
#include <unordered_map>

#include "console/console.h"
#include "core/tVector.h"

class CodeBlock;
class Dictionary;
class AbstractClassRep;

class Namespace {
 public:
  enum { MaxActivePackages = 512 };

  struct Entry {
    enum Type {
      GroupMarker = -3,
      OverloadMarker = -2,
      InvalidFunctionType = -1,
      ScriptFunctionType = 0,
      StringCallbackType,
      IntCallbackType,
      FloatCallbackType,
      VoidCallbackType,
      BoolCallbackType,
    };

    Namespace* mNamespace = nullptr;
    Entry* mNext = nullptr;
    StringTableEntry mFunctionName = nullptr;
    S32 mType = InvalidFunctionType;
    S32 mMinArgs = 0;  // counting the function name; 0 means no minimum
    S32 mMaxArgs = 0;  // counting the function name; 0 means no maximum
    const char* mUsage = nullptr;
    StringTableEntry mPackage = nullptr;
    bool mToolOnly = false;
    S32 mCallDepth = 0;
    CodeBlock* mCode = nullptr;
    U32 mFunctionOffset = 0;
    union {
      StringCallback mStringCallbackFunc;
      IntCallback mIntCallbackFunc;
      FloatCallback mFloatCallbackFunc;
      VoidCallback mVoidCallbackFunc;
      BoolCallback mBoolCallbackFunc;
      const char* mGroupName;  // markers: the base name
    } cb{};

    void clear();
    // Runs the entry with the evaluator state (may be null).
    const char* execute(S32 argc, const char** argv, ExprEvalState* state);
  };

  StringTableEntry mName = nullptr;
  StringTableEntry mPackage = nullptr;
  Namespace* mParent = nullptr;
  Namespace* mNext = nullptr;
  Dictionary* mFrameDictionary = nullptr;
  AbstractClassRep* mClassRep = nullptr;
  U32 mRefCountToParent = 0;
  const char* mUsage = nullptr;
  bool mCleanUpUsage = false;
  Entry* mEntryList = nullptr;
  // The local entries by name, so a definition finds its slot without a scan.
  std::unordered_map<StringTableEntry, Entry*> mEntryIndex;
  Entry** mHashTable = nullptr;
  U32 mHashSize = 0;
  U32 mHashSequence = 0;
  // The last name looked up here and what it found (null: nothing), valid
  // while the table is: a method called in a loop skips the probe.
  StringTableEntry mLastLookupName = nullptr;
  Entry* mLastLookupEntry = nullptr;
  const char* lastUsage = nullptr;

  // ---- process-wide
  static void init();
  static void shutdown();
  static Namespace* global();
  static Namespace* find(StringTableEntry name, StringTableEntry package = nullptr);
  static void trashCache();
  static Namespace* getFirst();

  static void activatePackage(StringTableEntry name);
  static void deactivatePackage(StringTableEntry name);
  static void unlinkPackages();
  static void relinkPackages();
  static bool isPackage(StringTableEntry name);
  static bool isActivePackage(StringTableEntry name);
  static U32 getActivePackagesCount();
  static StringTableEntry getActivePackage(U32 index);

  // ---- one namespace
  Entry* lookup(StringTableEntry name);
  Entry* lookupRecursive(StringTableEntry name);
  void getEntryList(Vector<Entry*>* list);
  const char* tabComplete(const char* prevText, S32 baseLen, bool fForward);

  void addFunction(StringTableEntry name, CodeBlock* cb, U32 functionOffset, const char* usage = nullptr);
  void addCommand(StringTableEntry name, StringCallback, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  void addCommand(StringTableEntry name, IntCallback, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  void addCommand(StringTableEntry name, FloatCallback, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  void addCommand(StringTableEntry name, VoidCallback, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  void addCommand(StringTableEntry name, BoolCallback, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  void addOverload(const char* name, const char* altUsage);
  const char* markGroup(const char* name, const char* usage);

  bool classLinkTo(Namespace* parent);
  bool unlinkClass(Namespace* parent);
  // Releases every entry's code and script usage.
  void clearEntries();

  const char* getUsage() const { return mUsage; }
  void setUsage(const char* usage);


 private:
  Entry* createLocalEntry(StringTableEntry name);
  void buildHashTable();
  Namespace* linkTarget();
  void swapContentsWith(Namespace* other);
};

// Deepest allowed chain of namespace parents: linking beyond this (or into a
// loop) is refused.
constexpr U32 NamespaceMaxDepth = 4096;
