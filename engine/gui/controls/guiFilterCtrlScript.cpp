// Script methods of GuiFilterCtrl.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiFilterCtrl.h"

// Each value from 0 to 1 takes eight characters, such as "0.50000 ", so 127 points make 1016
// characters, the most that setValue takes back as one text.
ConsoleMethod(GuiFilterCtrl, getValue, const char*, 0, 0, "() Every value as \"%1.5f \".") {
  std::string out;
  char number[64];
  for (U32 i = 0; i < object->pointCount(); i++) {
    std::snprintf(number, sizeof(number), "%1.5f ", object->value(S32(i)));
    out += number;
  }
  return Con::getReturnBuffer(out.c_str());
}

ConsoleMethod(GuiFilterCtrl, setValue, void, 1, 18, "(values) One text of numbers, or one number per argument.") {
  Vector<F32> values;
  // argc also counts the method name and the object, so 3 means a single argument.
  if (argc == 3) {
    // The one-text form is meant for short lists.
    if (std::strlen(argv[2]) > 1023) {
      Con::errorf("GuiFilterCtrl::setValue: a value list of more than 1023 characters refused");
      return;
    }
    const char* p = argv[2];
    char* end = nullptr;
    for (;;) {
      const F32 v = std::strtof(p, &end);
      // strtof leaves end at p when it finds no number, which stops the loop at the end of the
      // text or at the first word that is not a number: "0.2 0.8 x 1" gives two values.
      if (end == p) break;
      values.push_back(v);
      p = end;
    }
  } else {
    for (S32 i = 2; i < argc; i++) values.push_back(F32(std::atof(argv[i])));
  }
  object->setValues(values);
}

ConsoleMethod(GuiFilterCtrl, identity, void, 0, 0, "()") { object->identity(); }
