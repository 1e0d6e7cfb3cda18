#pragma once
// A named behaviour definition: display name, description, kind keyword and
// typed fields with default values. Its script functions live in the
// namespace of its name; instances carry their own field values.
#include <optional>
#include <string>
#include <vector>

#include "console/simObject.h"

class BehaviorInstance;

class BehaviorTemplate : public SimObject {
  typedef SimObject Parent;

 public:
  struct BehaviorField {
    StringTableEntry name;
    std::optional<std::string> description;
    StringTableEntry type;
    StringTableEntry userData;
    StringTableEntry defaultValue;
  };

  BehaviorTemplate();
  ~BehaviorTemplate() override;
  DECLARE_CONOBJECT(BehaviorTemplate);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;

  // A new registered instance with every field at its default; null when
  // registration fails.
  BehaviorInstance* createInstance();
  // Does nothing when a field of that name exists.
  void addBehaviorField(const char* name, const char* description, const char* type,
                        const char* defaultValue = nullptr, const char* userData = nullptr);
  void setupFields(SimObject* object) const;

  U32 getBehaviorFieldCount() const { return U32(mFields.size()); }
  const BehaviorField* getBehaviorField(U32 index) const { return index < mFields.size() ? &mFields[index] : nullptr; }
  const BehaviorField* findBehaviorField(StringTableEntry name) const;

  StringTableEntry getFriendlyName() const { return mFriendlyName; }
  const char* getDescription() const { return mDescription ? mDescription : ""; }
  StringTableEntry getBehaviorType() const { return mBehaviorType; }

  // A description as given, or the content of the file it names; nothing
  // for no text or a file that cannot be read.
  static std::optional<std::string> descriptionText(const char* text);

 private:
  StringTableEntry mFriendlyName;
  char* mDescription = nullptr;  // owned; what the "description" field shows
  StringTableEntry mBehaviorType;
  std::vector<BehaviorField> mFields;

  void setDescription(const std::optional<std::string>& text);
  static bool setDescriptionField(ConsoleObject* obj, const char* data);
  static const char* getDescriptionField(ConsoleObject* obj, const char* data);
};
