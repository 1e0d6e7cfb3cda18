#pragma once
// Range checks a persistent field can carry (ConsoleObject::addFieldV): an
// out-of-range value is reported and clamped.
#include "platform/types.h"

class ConsoleObject;

class TypeValidator {
 public:
  // Position of the validated field in its class's field list.
  S32 fieldIndex = -1;

  virtual ~TypeValidator() = default;
  // Checks (and may change) the value just written at typePtr.
  virtual void validateType(ConsoleObject* object, void* typePtr) = 0;

  // Prints "class - name(id) - invalid value for field: message" as a warning.
  void consoleError(ConsoleObject* object, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// F32 within [min, max].
class FRangeValidator : public TypeValidator {
 public:
  FRangeValidator(F32 minValue, F32 maxValue) : minV(minValue), maxV(maxValue) {}
  void validateType(ConsoleObject* object, void* typePtr) override;

 private:
  F32 minV, maxV;
};

// S32 within [min, max].
class IRangeValidator : public TypeValidator {
 public:
  IRangeValidator(S32 minValue, S32 maxValue) : minV(minValue), maxV(maxValue) {}
  void validateType(ConsoleObject* object, void* typePtr) override;

 private:
  S32 minV, maxV;
};

// S32 divided by a factor, then within [min, max].
class IRangeValidatorScaled : public TypeValidator {
 public:
  IRangeValidatorScaled(S32 scale, S32 minValue, S32 maxValue)
      : minV(minValue), maxV(maxValue), factor(scale) {}
  void validateType(ConsoleObject* object, void* typePtr) override;

 private:
  S32 minV, maxV, factor;
};
