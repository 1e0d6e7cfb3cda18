// Range validators on persistent fields: the warning line and the clamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/typeValidators.h"
#include "core/stringTable.h"

namespace {

// These live at file scope because initPersistFields hands out their addresses. Registration also
// leaves a fieldIndex in the validator, which the test reads back, so one validator serves one
// field. That is why gNamedLevelRange repeats the 1 to 10 of gLevelRange for the second class.
FRangeValidator gSpeedRange(0.f, 2.5f);
IRangeValidator gLevelRange(1, 10);
// The stored number is divided by 100, dropping the remainder, before it is held against -5 to 5:
// 450 becomes 4, -499 becomes -4, and 900 becomes 9, which is then clamped to 5.
IRangeValidatorScaled gScaledRange(100, -5, 5);
IRangeValidator gNamedLevelRange(1, 10);
}  // namespace

class ValidatorTestObject : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  F32 mSpeed = 0;
  S32 mLevel = 0;
  S32 mScaled = 0;
  static void initPersistFields() {
    Parent::initPersistFields();
    // Has no validator and shares mLevel with "level". It takes index 0, so speed is 1, level 2
    // and scaled 3; a field added above these would shift the indexes the test expects.
    addField("unchecked", TypeS32, Offset(mLevel, ValidatorTestObject));
    addFieldV("speed", TypeF32, Offset(mSpeed, ValidatorTestObject), &gSpeedRange);
    addFieldV("level", TypeS32, Offset(mLevel, ValidatorTestObject), &gLevelRange);
    addFieldV("scaled", TypeS32, Offset(mScaled, ValidatorTestObject), &gScaledRange);
  }
  DECLARE_CONOBJECT(ValidatorTestObject);
};
IMPLEMENT_CONOBJECT(ValidatorTestObject);

class ValidatorTestSimObject : public SimObject {
  typedef SimObject Parent;

 public:
  S32 mLevel = 0;
  static void initPersistFields() {
    Parent::initPersistFields();
    addFieldV("level", TypeS32, Offset(mLevel, ValidatorTestSimObject), &gNamedLevelRange);
  }
  DECLARE_CONOBJECT(ValidatorTestSimObject);
};
IMPLEMENT_CONOBJECT(ValidatorTestSimObject);

namespace {
TEST(Validators, ReportAndClamp) {
  Con::init();
  ConsoleBaseType::initialize();
  AbstractClassRep::initialize();
  corvex::test::ConsoleCapture console;

  ValidatorTestObject obj;
  EXPECT_EQ(gSpeedRange.fieldIndex, 1);
  EXPECT_EQ(gScaledRange.fieldIndex, 3);
  EXPECT_EQ(obj.findField(StringTable->insert("level"))->validator, &gLevelRange);

  struct Case {
    const char* field;
    const char* value;
    const char* expect;  // value read back
    const char* message; // null when the value is in range
  } cases[] = {
      {"speed", "1.5", "1.5", nullptr},
      {"speed", "3", "2.5", "Must be between 0 and 2.5"},
      {"speed", "-0.5", "0", "Must be between 0 and 2.5"},
      {"level", "10", "10", nullptr},
      {"level", "11", "10", "Must be between 1 and 10"},
      {"level", "-7", "1", "Must be between 1 and 10"},
      {"scaled", "450", "4", nullptr},
      {"scaled", "-499", "-4", nullptr},
      {"scaled", "900", "5", "Scaled value must be between -5 and 5"},
      {"scaled", "-2000", "-5", "Scaled value must be between -5 and 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    const ConsoleObject::Field* f = obj.findField(StringTable->insert(c.field));
    void* addr = f->getAddress(&obj);
    console.clear();
    const char* value = c.value;
    // Storing and checking are separate steps on the same address. For level "11" the field first
    // holds 11, then validateType prints the warning and leaves 10, which getData reads back.
    Con::setData(f->type, addr, 0, 1, &value);
    f->validator->validateType(&obj, addr);
    EXPECT_STREQ(Con::getData(f->type, addr, 0), c.expect);
    if (c.message) {
      // An ASSERT, so that entries()[0] is not touched when nothing was printed.
      ASSERT_EQ(console.entries().size(), 1u);
      EXPECT_EQ(console.entries()[0].level, 1);
      EXPECT_EQ(console.entries()[0].text, std::string("ValidatorTestObject - unnamed(0) - invalid value for ") +
                                      c.field + ": " + c.message);
    } else {
      EXPECT_TRUE(console.entries().empty());
    }
  }

  // A named simulation object is reported by name and id.
  Sim::shutdown();
  // The shutdown just before lets the simulation start afresh whatever ran earlier in the process.
  Sim::init();
  ValidatorTestSimObject* named = new ValidatorTestSimObject;
  ASSERT_TRUE(named->registerObjectNamed("Turbo"));
  console.clear();
  // Written straight to the member, so 99 stays out of range until validateType is called by hand.
  named->mLevel = 99;
  gNamedLevelRange.validateType(named, &named->mLevel);
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].text, "ValidatorTestSimObject - Turbo(" + std::to_string(named->getId()) +
                                  ") - invalid value for level: Must be between 1 and 10");
  named->deleteObject();
  Sim::shutdown();
}
}  // namespace
