#pragma once
// Language tables: localised strings by id, one language file per language.
// A language file is nothing but its strings in id order, each an 8-bit
// length and that many bytes. A LangTable groups the languages of one module
// and answers from the current language, falling back to the default one.
// Controls find their table through the console variable "$I18N::<module>",
// which script sets to the table's id.
#include <memory>
#include <string>
#include <vector>

#include "console/simObject.h"

class Stream;

class LangFile {
 public:
  explicit LangFile(const char* langName = nullptr);
  virtual ~LangFile();

  // Through the resource manager; false when the file cannot be opened.
  bool load(const char* path);
  // False without strings or when the file cannot be written.
  bool save(const char* path);
  // Every complete record until the stream ends; a record cut short at the
  // end is reported and dropped. Always true.
  bool read(Stream& stream);
  // Every string in id order, at most 255 bytes each; false without strings.
  bool write(Stream& stream);

  // Null for an id outside the table.
  const char* getString(S32 id) const;
  S32 addString(const char* text);
  // Grows the table with empty strings up to id when needed.
  void setString(S32 id, const char* text);
  U32 getNumStrings() const { return U32(mStrings.size()); }

  void setLangName(const char* name);
  void setLangFile(const char* path);
  // Null when not set.
  const char* getLangName() const { return mHasName ? mLangName.c_str() : nullptr; }
  const char* getLangFile() const { return mHasFile ? mLangFile.c_str() : nullptr; }

  bool isLoaded() const { return !mStrings.empty(); }
  // Loads the strings from the file when not loaded; false when there are
  // none and no file gives them.
  bool activate();
  // Frees the strings of a file-backed language; they load again on demand.
  void deactivate();

 private:
  // `source` names the file in the report of a damaged record.
  bool readRecords(Stream& stream, const char* source);

  std::vector<std::string> mStrings;  // the index is the id
  std::string mLangName;
  std::string mLangFile;
  bool mHasName = false;
  bool mHasFile = false;
};

class LangTable : public SimObject {
  typedef SimObject Parent;

 public:
  LangTable();
  ~LangTable() override;
  DECLARE_CONOBJECT(LangTable);

  // Takes the file. The first language that activates becomes the default,
  // and the current language when there is none yet. Returns its index.
  S32 addLanguage(LangFile* lang, const char* name = nullptr);
  // A language read from the file when it first becomes default or current;
  // -1 when the resource manager does not know the file.
  S32 addLanguage(const char* path, const char* name = nullptr);

  // Each does nothing for an index out of range or a language that cannot
  // be activated.
  void setDefaultLanguage(S32 index);
  void setCurrentLanguage(S32 index);

  // From the current language, else from the default one; null when neither
  // has the id.
  const char* getString(S32 id) const;
  U32 getStringLength(S32 id) const;

  S32 getCurrentLanguage() const { return mCurrentLanguage; }
  S32 getDefaultLanguage() const { return mDefaultLanguage; }
  S32 getNumLang() const { return S32(mLanguages.size()); }
  // Null out of range or unnamed.
  const char* getLangName(S32 index) const;
  LangFile* getLangFile(S32 index) const;

 private:
  bool validIndex(S32 index) const { return index >= 0 && index < getNumLang(); }

  std::vector<std::unique_ptr<LangFile>> mLanguages;
  S32 mDefaultLanguage = -1;
  S32 mCurrentLanguage = -1;
};

// "$I18N::" and the module name with every run of other characters than
// letters and digits made one "_", at most 255 characters in all.
std::string langTableVariableName(const char* moduleName);
// The LangTable whose id that variable holds, or null.
LangTable* getLangTable(const char* moduleName);
// The same for the module of the running script: its path up to the first
// "/". Null, with a console error, for a script outside a module folder.
LangTable* getModLangTable();
