/*
 * Checks a field's value in place after it was written, warning through consoleError and then
 * clamping to the nearer bound. Each validateType casts typePtr to its own value type, so a
 * validator must be attached to a field of exactly that type.
 */
#include "console/typeValidators.h"

#include <cstdarg>
#include <cstdio>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/simObject.h"

void TypeValidator::consoleError(ConsoleObject* object, const char* format, ...) {
  char message[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof(message), format, ap);
  va_end(ap);

  // The field name stays blank when there is no object or fieldIndex lies outside the field list,
  // so the warning still prints.
  const char* fieldName = "";
  if (object) {
    const auto& fields = object->getFieldList();
    if (fieldIndex >= 0 && U32(fieldIndex) < fields.size() && fields[U32(fieldIndex)].pFieldname)
      fieldName = fields[U32(fieldIndex)].pFieldname;
  }
  SimObject* simObject = dynamic_cast<SimObject*>(object);
  const char* name = simObject ? simObject->getName() : nullptr;
  Con::warnf("%s - %s(%d) - invalid value for %s: %s", object ? object->getClassName() : "",
             name && *name ? name : "unnamed", simObject ? S32(simObject->getId()) : 0,
             fieldName, message);
}

void FRangeValidator::validateType(ConsoleObject* object, void* typePtr) {
  F32& v = *static_cast<F32*>(typePtr);
  if (v < minV || v > maxV) {
    consoleError(object, "Must be between %g and %g", double(minV), double(maxV));
    v = v < minV ? minV : maxV;
  }
}

void IRangeValidator::validateType(ConsoleObject* object, void* typePtr) {
  S32& v = *static_cast<S32*>(typePtr);
  if (v < minV || v > maxV) {
    consoleError(object, "Must be between %d and %d", minV, maxV);
    v = v < minV ? minV : maxV;
  }
}

void IRangeValidatorScaled::validateType(ConsoleObject* object, void* typePtr) {
  S32& v = *static_cast<S32*>(typePtr);
  // A zero factor or the one overflowing division leave the value unscaled.
  if (factor != 0 && !(factor == -1 && v == S32_MIN)) v /= factor;
  // The range applies to the divided value: with factor 10 and a range of 0 to 5, a written 70
  // becomes 7, is reported and ends as 5.
  if (v < minV || v > maxV) {
    consoleError(object, "Scaled value must be between %d and %d", minV, maxV);
    v = v < minV ? minV : maxV;
  }
}
