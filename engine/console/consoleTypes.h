#pragma once
// The core console types and the enumeration table behind TypeEnum.
#include "console/dynamicTypes.h"
#include "platform/types.h"

class SimObject;
class ConsoleObject;

// Table of (value, label) pairs behind the enumeration types; labels are
// matched without regard to case.
struct EnumTable {
  struct Enums {
    S32 index;
    const char* label;
  };
  S32 size;
  const Enums* table;
  // Two further words, free for the types of other subsystems.
  S32 firstFlag;
  S32 mask;

  constexpr EnumTable(S32 count, const Enums* entries, S32 first = 0, S32 maskBits = 0)
      : size(count), table(entries), firstFlag(first), mask(maskBits) {}
  template <size_t N>
  constexpr explicit EnumTable(const Enums (&entries)[N])
      : size(S32(N)), table(entries), firstFlag(0), mask(0) {}

  // The entry's value for a label (no case), or `def` when none has it.
  S32 valueOf(const char* label, S32 def = 0) const;
  // The label of a value, or null when none has it.
  const char* labelOf(S32 value) const;
};

DefineConsoleType(TypeString)
DefineConsoleType(TypeCaseString)
DefineConsoleType(TypeFilename)
DefineConsoleType(TypeS8)
DefineConsoleType(TypeS32)
DefineConsoleType(TypeS32Vector)
DefineConsoleType(TypeF32)
DefineConsoleType(TypeF32Vector)
DefineConsoleType(TypeBool)
DefineConsoleType(TypeBoolVector)
DefineConsoleType(TypeEnum)
DefineConsoleType(TypeFlag)
DefineConsoleType(TypeColorF)
DefineConsoleType(TypeColorI)
DefineConsoleType(TypeSimObjectPtr)
DefineConsoleType(TypeSimObjectName)

namespace Con {
// Space for a text result of `size` bytes; it stays valid for the next few
// conversions, which is all a caller may rely on.
char* getConversionBuffer(U32 size);
}  // namespace Con

// "true" in any case, else a non-zero number.
bool consoleTextToBool(const char* text);
