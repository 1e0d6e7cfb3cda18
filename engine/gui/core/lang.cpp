/*
 * Keeps localised strings in numbered lists and answers lookups from a current language, with a
 * default one behind it. A LangFile fills its list from a stream of length-prefixed records, and a
 * LangTable owns several LangFiles and loads or frees their strings as the default and current
 * choices change. Both choices go through LangFile::activate before anything is switched, so a
 * language that cannot load leaves the old choice in place. The functions near the end turn a
 * module or the running script into the console variable that holds the table's id, and the
 * console methods at the bottom expose the table to script.
 */
#include "gui/core/lang.h"

#include <cstring>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/stream.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

// LangFile ---------------------------------------------------------------------

LangFile::LangFile(const char* langName) { setLangName(langName); }

LangFile::~LangFile() = default;

// When the stream cannot be opened the strings already held stay as they are; once it is open,
// readRecords replaces them.
bool LangFile::load(const char* path) {
  Stream* stream = ResourceManager && path ? ResourceManager->openStream(path) : nullptr;
  if (!stream) return false;
  readRecords(*stream, path);
  ResourceManager->closeStream(stream);
  return true;
}

bool LangFile::save(const char* path) {
  if (mStrings.empty() || !ResourceManager || !path) return false;
  SafeFile file;
  if (!strchr(path, '/') || !file.open(path, "LangFile::save")) return false;
  return file.commit(write(file.stream()));
}

bool LangFile::read(Stream& stream) { return readRecords(stream, nullptr); }

// Record n becomes string id n, so the order in the stream is the numbering. The bytes 2, 'H', 'i'
// give one string "Hi". The old strings are cleared first.
bool LangFile::readRecords(Stream& stream, const char* source) {
  mStrings.clear();
  for (;;) {
    U8 length = 0;
    if (!stream.read(&length)) break;
    // The length is one byte, so 255 is the longest record and fits this buffer; the string is
    // built from the length and needs no terminator.
    char bytes[256];
    if (!stream.read(length, bytes)) {
      Con::errorf("LangFile::read - %s: record %u is cut short (%u bytes promised) and dropped",
                  source ? source : "stream", getNumStrings(), U32(length));
      break;
    }
    mStrings.emplace_back(bytes, length);
  }
  return true;
}

bool LangFile::write(Stream& stream) {
  if (mStrings.empty()) return false;
  for (const std::string& s : mStrings) {
    // The length travels in one byte: longer strings keep their first 255.
    const U8 length = U8(s.size() > 255 ? 255 : s.size());
    stream.write(length);
    if (length) stream.write(U32(length), s.data());
  }
  return true;
}

// The pointer goes into the stored string, so it holds only until that string changes or the list
// is cleared, as deactivate does.
const char* LangFile::getString(S32 id) const {
  if (id < 0 || U32(id) >= mStrings.size()) return nullptr;
  return mStrings[U32(id)].c_str();
}

S32 LangFile::addString(const char* text) {
  mStrings.emplace_back(text ? text : "");
  return S32(mStrings.size() - 1);
}

// Setting id 5 in a list of two makes it six long, with ids 2 to 4 empty. Those answer "" rather
// than null, so LangTable::getString does not go on to the default language for them.
void LangFile::setString(S32 id, const char* text) {
  if (id < 0) return;
  if (U32(id) >= mStrings.size()) mStrings.resize(U32(id) + 1);
  mStrings[U32(id)] = text ? text : "";
}

void LangFile::setLangName(const char* name) {
  mHasName = name != nullptr;
  mLangName = name ? name : "";
}

void LangFile::setLangFile(const char* path) {
  mHasFile = path != nullptr;
  mLangFile = path ? path : "";
}

bool LangFile::activate() {
  if (isLoaded()) return true;
  if (!mHasFile) return false;
  return load(mLangFile.c_str());
}

// Without a file the strings could not be loaded again, so such a language keeps them. With a
// file, changes made in memory and not saved are lost here.
void LangFile::deactivate() {
  if (mHasFile && isLoaded()) {
    mStrings.clear();
    mStrings.shrink_to_fit();
  }
}

// LangTable --------------------------------------------------------------------

IMPLEMENT_CONOBJECT(LangTable);

LangTable::LangTable() = default;

LangTable::~LangTable() = default;

// The table owns lang from here on through a unique_ptr. A language that fails to activate still
// gets its index, and both choices can stay -1 until a later one loads.
S32 LangTable::addLanguage(LangFile* lang, const char* name) {
  if (!lang) return -1;
  if (name) lang->setLangName(name);
  mLanguages.emplace_back(lang);
  const S32 index = getNumLang() - 1;
  // The default is settled before the current language, so the first language to load serves as
  // both and is read once.
  if (mDefaultLanguage == -1 && lang->activate()) mDefaultLanguage = index;
  if (mCurrentLanguage == -1) setCurrentLanguage(index);
  return index;
}

S32 LangTable::addLanguage(const char* path, const char* name) {
  if (!path || !ResourceManager || !ResourceManager->find(path)) {
    Con::errorf("LangTable::addLanguage - no language file %s", path ? path : "");
    return -1;
  }
  // Just the path is stored here. The strings are read at once if the table still lacks a default
  // or current language, otherwise when the language is chosen.
  LangFile* lang = new LangFile(name);
  lang->setLangFile(path);
  return addLanguage(lang);
}

void LangTable::setDefaultLanguage(S32 index) {
  if (!validIndex(index) || !mLanguages[index]->activate()) return;
  // The old default stays loaded while it is the current language; choosing
  // the same default again keeps its strings too.
  if (validIndex(mDefaultLanguage) && mDefaultLanguage != mCurrentLanguage && mDefaultLanguage != index)
    mLanguages[mDefaultLanguage]->deactivate();
  mDefaultLanguage = index;
}

namespace {
}  // namespace

void LangTable::setCurrentLanguage(S32 index) {
  if (!validIndex(index) || !mLanguages[index]->activate()) return;
  const LangFile* lang = mLanguages[index].get();
  Con::printf("Language %s [%s] activated.", orEmpty(lang->getLangName()), orEmpty(lang->getLangFile()));
  // The old language is freed only if nothing uses it any more: with default 0 and current 1,
  // choosing 2 frees 1, while going from 0 to 2 keeps 0 loaded for the fallback.
  if (validIndex(mCurrentLanguage) && mCurrentLanguage != mDefaultLanguage && mCurrentLanguage != index) {
    LangFile* old = mLanguages[mCurrentLanguage].get();
    old->deactivate();
    Con::printf("Language %s [%s] deactivated.", orEmpty(old->getLangName()), orEmpty(old->getLangFile()));
  }
  mCurrentLanguage = index;
}

const char* LangTable::getString(S32 id) const {
  if (validIndex(mCurrentLanguage))
    if (const char* s = mLanguages[mCurrentLanguage]->getString(id)) return s;
  // The second test saves asking the same language again when default and current are one.
  if (validIndex(mDefaultLanguage) && mDefaultLanguage != mCurrentLanguage)
    return mLanguages[mDefaultLanguage]->getString(id);
  return nullptr;
}

U32 LangTable::getStringLength(S32 id) const {
  const char* s = getString(id);
  return s ? U32(std::strlen(s)) : 0;
}

const char* LangTable::getLangName(S32 index) const {
  return validIndex(index) ? mLanguages[index]->getLangName() : nullptr;
}

LangFile* LangTable::getLangFile(S32 index) const { return validIndex(index) ? mLanguages[index].get() : nullptr; }

// Finding a module's table -------------------------------------------------------

std::string langTableVariableName(const char* moduleName) {
  static constexpr size_t kMaxName = 255;
  std::string name = "$I18N::";
  // With the seven characters of "$I18N::" counted, 249 remain for the module; the rest is cut
  // off.
  const size_t limit = kMaxName + 1;  // the "$" is not part of the name
  for (const char* p = moduleName ? moduleName : ""; *p && name.size() < limit; ++p) {
    const char c = *p;
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum)
      name += c;
    else if (name.back() != '_')
      name += '_';
  }
  return name;
}

LangTable* getLangTable(const char* moduleName) {
  const S32 id = Con::getIntVariable(langTableVariableName(moduleName).c_str());
  // The cast gives null both when no object has the id and when the object is of another class.
  return dynamic_cast<LangTable*>(Sim::findObject(SimObjectId(id)));
}

LangTable* getModLangTable() {
  StringTableEntry block = CodeBlock::getCurrentCodeBlockName();
  const char* path = block ? block : "";
  // A block loaded by full path is taken relative to the main folder, so its
  // first folder is still the module folder.
  if (Platform::isFullPath(path)) path = Platform::stripBasePath(path);
  const char* slash = std::strchr(path, '/');
  if (!slash || slash - path > 255) {
    Con::errorf("Illegal CodeBlock path detected in sanitiseVarName() (no mod directory): %s", block ? block : "");
    return nullptr;
  }
  // For a block named "demo/client/init.cs" this looks up the module "demo".
  return getLangTable(std::string(path, size_t(slash - path)).c_str());
}

// Script methods -------------------------------------------------------------------

// (file, [name]) Adds a language read from the file, relative to the running
// script; its index, or -1.
ConsoleMethod(LangTable, addLanguage, S32, 1, 2, "") {
  // Script arguments start at argv[2], after the method name and the object, so the optional name
  // is argv[3] and present when argc is above 3.
  char path[1024];
  if (!Con::expandScriptPath(path, sizeof(path), argv[2])) return -1;
  return object->addLanguage(path, argc > 3 ? argv[3] : nullptr);
}

// (id) The string in the current language, else in the default one; "" when
// neither has it.
ConsoleMethod(LangTable, getString, const char*, 1, 1, "") {
  const char* s = object->getString(Platform::atoi(argv[2]));
  return s ? s : "";
}

ConsoleMethod(LangTable, setDefaultLanguage, void, 1, 1, "") {
  object->setDefaultLanguage(Platform::atoi(argv[2]));
}

ConsoleMethod(LangTable, setCurrentLanguage, void, 1, 1, "") {
  object->setCurrentLanguage(Platform::atoi(argv[2]));
}

ConsoleMethod(LangTable, getCurrentLanguage, S32, 0, 0, "") { return object->getCurrentLanguage(); }

ConsoleMethod(LangTable, getLangName, const char*, 1, 1, "") {
  const char* name = object->getLangName(Platform::atoi(argv[2]));
  return name ? name : "";
}

ConsoleMethod(LangTable, getNumLang, S32, 0, 0, "") { return object->getNumLang(); }
