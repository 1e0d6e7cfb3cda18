/*
 * Converts between script text and the typed values that console variables and object fields hold
 * in memory. A type's setter parses argc texts into the storage at dptr, and its getter turns that
 * storage back into text. Both sides rest on a few helpers: readInt and readFloat move a cursor
 * through the text, and formatResult and writeList print into a shared ring of buffers. A getter's
 * result may therefore be a ring slot that later conversions overwrite, so a caller that keeps it
 * must copy it. Most setters take exactly one text, while lists and colours also accept one text
 * per element.
 */
#include "console/consoleTypes.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <type_traits>

#include "console/console.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "core/tVector.h"

//-----------------------------------------------------------------------------
// Result buffers

namespace Con {
// A ring of result buffers: a text handed out stays valid for the next few
// conversions, which is all a caller may rely on.
char* getConversionBuffer(U32 size) {
  // With 32 slots, the 33rd call from now reuses the slot handed out here. Each slot is refilled
  // with zeros and has one byte more than asked for, so it starts as an empty, terminated text.
  static std::string ring[32];
  static U32 next = 0;
  std::string& s = ring[next++ % 32];
  s.assign(size_t(size) + 1, '\0');
  return s.data();
}
}  // namespace Con

//-----------------------------------------------------------------------------
// Text to number, as the C library reads it but without overflow

namespace {
// Reads one decimal integer at *p (leading blanks, sign, digits); false when
// none is there. Values beyond 32 bits keep their low 32 bits.
bool readInt(const char*& p, S32& out) {
  // The work is done on a copy of the cursor, so p and out stay untouched when no number is found.
  // Callers rely on this to keep their defaults.
  const char* s = p;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = (*s++ == '-');
  if (*s < '0' || *s > '9') return false;
  U32 v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + U32(*s++ - '0');
  // Negating as unsigned avoids signed overflow, so "-2147483648" is read exactly. The digits wrap
  // the same way: "4294967297" gives 1.
  out = S32(neg ? 0u - v : v);
  p = s;
  return true;
}

bool readFloat(const char*& p, F32& out) {
  char* end = nullptr;
  double d = strtod(p, &end);
  // strtod leaves end at the start when it finds no number; out then keeps its value.
  if (end == p) return false;
  // A double outside the range of F32 must not be cast, as the result would be undefined, so
  // "1e40" becomes infinity.
  if (std::isnan(d)) out = F32(d);
  else if (d > F32_MAX) out = HUGE_VALF;
  else if (d < -F32_MAX) out = -HUGE_VALF;
  else out = F32(d);
  p = end;
  return true;
}

S32 textToInt(const char* text) {
  S32 v = 0;
  // Reading stops at the first character that is no digit: "12abc" gives 12 and "1.9" gives 1.
  // Text without a leading number gives 0.
  return readInt(text, v) ? v : 0;
}

F32 textToFloat(const char* text) {
  F32 v = 0;
  return readFloat(text, v) ? v : 0.f;
}

const char* formatResult(U32 size, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
const char* formatResult(U32 size, const char* fmt, ...) {
  char* buf = Con::getConversionBuffer(size);
  va_list ap;
  va_start(ap, fmt);
  // Output longer than size - 1 characters is cut off, and the text is still terminated.
  vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  return buf;
}
}  // namespace

bool consoleTextToBool(const char* text) {
  if (!text) return false;
  if (strcasecmp(text, "true") == 0) return true;
  // Any other text counts by its number: "0.5" is true, while "false", "yes" and "" hold no number
  // and are false.
  return textToFloat(text) != 0.f;
}

S32 EnumTable::valueOf(const char* label, S32 def) const {
  if (!label) return def;
  for (S32 i = 0; i < size; ++i)
    if (table[i].label && strcasecmp(table[i].label, label) == 0) return table[i].index;
  return def;
}

const char* EnumTable::labelOf(S32 value) const {
  for (S32 i = 0; i < size; ++i)
    if (table[i].index == value) return table[i].label;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Strings

ConsoleType(TypeString, sizeof(const char*), "string")
ConsoleSetType(TypeString) {
  // The field holds a pointer into the string table, not a copy of its own, so nothing is freed
  // when it is replaced.
  if (argc == 1) *static_cast<const char**>(dptr) = StringTable->insert(argv[0]);
  else Con::printf("(TypeString) Cannot set multiple args to a single string.");
}
ConsoleGetType(TypeString) {
  const char* s = *static_cast<const char**>(dptr);
  return s ? s : "";
}

ConsoleType(TypeCaseString, sizeof(const char*), "caseString")
ConsoleSetType(TypeCaseString) {
  // The true passed to insert is the only difference from TypeString's setter.
  if (argc == 1) *static_cast<const char**>(dptr) = StringTable->insert(argv[0], true);
  else Con::printf("(TypeCaseString) Cannot set multiple args to a single string.");
}
ConsoleGetType(TypeCaseString) {
  const char* s = *static_cast<const char**>(dptr);
  return s ? s : "";
}

ConsolePrepTypeDecl(TypeFilename, sizeof(const char*), "filename")
ConsoleSetType(TypeFilename) {
  if (argc != 1) {
    Con::printf("(TypeFilename) Cannot set multiple args to a single filename.");
    return;
  }
  char buffer[1024];
  // The path is expanded before the field is touched, so one that cannot be expanded leaves the
  // old value in place.
  if (!Con::expandScriptPath(buffer, sizeof(buffer), argv[0])) {
    Con::warnf("(TypeFilename) illegal filename detected: %s", argv[0]);
    return;
  }
  *static_cast<const char**>(dptr) = StringTable->insert(buffer);
}
ConsoleGetType(TypeFilename) {
  const char* s = *static_cast<const char**>(dptr);
  return s ? s : "";
}
ConsolePrepType(TypeFilename) {
  // Expands into the caller's buffer. On failure the text comes back as it was given, so the
  // result may be data and not buffer.
  if (!Con::expandScriptPath(buffer, bufferLen, data)) {
    Con::warnf("(TypeFilename) illegal filename detected: %s", data);
    return data;
  }
  return buffer;
}

//-----------------------------------------------------------------------------
// Numbers

ConsoleType(TypeS8, sizeof(U8), "char")
ConsoleSetType(TypeS8) {
  // Only the low eight bits are kept: "300" is 0x12C and stores 0x2C, which is 44.
  if (argc == 1) *static_cast<U8*>(dptr) = U8(U32(textToInt(argv[0])) & 0xFF);
  else Con::printf("(TypeU8) Cannot set multiple args to a single S32.");
}
ConsoleGetType(TypeS8) { return formatResult(64, "%d", *static_cast<U8*>(dptr)); }

ConsoleType(TypeS32, sizeof(S32), "int")
ConsoleSetType(TypeS32) {
  if (argc == 1) *static_cast<S32*>(dptr) = textToInt(argv[0]);
  else Con::printf("(TypeS32) Cannot set multiple args to a single S32.");
}
ConsoleGetType(TypeS32) { return formatResult(64, "%d", *static_cast<S32*>(dptr)); }

ConsoleType(TypeF32, sizeof(F32), "float")
ConsoleSetType(TypeF32) {
  if (argc == 1) *static_cast<F32*>(dptr) = textToFloat(argv[0]);
  else Con::printf("(TypeF32) Cannot set multiple args to a single F32.");
}
// %g writes six significant digits, so a value may lose precision on its way through text: 1234567
// becomes "1.23457e+06", which reads back as 1234570.
ConsoleGetType(TypeF32) { return formatResult(64, "%g", double(*static_cast<F32*>(dptr))); }

ConsoleType(TypeBool, sizeof(bool), "bool")
ConsoleSetType(TypeBool) {
  if (argc == 1) *static_cast<bool*>(dptr) = consoleTextToBool(argv[0]);
  else Con::printf("(TypeBool) Cannot set multiple args to a single bool.");
}
ConsoleGetType(TypeBool) { return *static_cast<bool*>(dptr) ? "1" : "0"; }

//-----------------------------------------------------------------------------
// Lists: one text of blank-separated numbers, or one number per text

namespace {
// Reads numbers from the start of `text` until one cannot be read, moving to
// just after the next blank each time.
template <typename T, typename Read>
void readList(Vector<T>& vec, const char* text, Read read) {
  const char* p = text;
  for (;;) {
    const char* q = p;
    T value{};
    // The first piece that does not start with a number ends the list: "10 20 x 30" gives 10 and
    // 20.
    if (!read(q, value)) return;
    vec.push_back(value);
    // The search starts at p, not at q, so whatever follows a number within its piece is skipped:
    // "1.5 2" in an integer list gives 1 and 2.
    const char* blank = strchr(p, ' ');
    if (!blank || blank[1] == 0) return;
    p = blank + 1;
  }
}

template <typename T>
const char* writeList(const Vector<T>& vec, U32 size, const char* fmt) {
  char* buf = Con::getConversionBuffer(size);
  U32 used = 0;
  buf[0] = 0;
  for (U32 i = 0; i < vec.size() && used < size; ++i) {
    int n;
    if constexpr (std::is_same_v<T, F32>) n = snprintf(buf + used, size - used, fmt, double(vec[i]));
    else if constexpr (std::is_same_v<T, bool>) n = snprintf(buf + used, size - used, fmt, vec[i] == 1);
    else n = snprintf(buf + used, size - used, fmt, vec[i]);
    if (n < 0) break;
    // snprintf returns the length it wanted, not what it wrote. The cap keeps buf + used inside
    // the buffer when an element was cut off.
    used = std::min<U32>(used + U32(n), size - 1);
  }
  // Each element was printed with a blank behind it; the last one is removed here.
  if (used > 0 && buf[used - 1] == ' ') buf[used - 1] = 0;
  return buf;
}
}  // namespace

ConsoleType(TypeS32Vector, sizeof(Vector<S32>), "intList")
ConsoleSetType(TypeS32Vector) {
  auto& vec = *static_cast<Vector<S32>*>(dptr);
  // The old list goes before anything is parsed, so an empty text leaves an empty list.
  vec.clear();
  if (argc == 1) {
    readList(vec, argv[0], [](const char*& p, S32& v) { return readInt(p, v); });
  } else if (argc > 1) {
    // With one text per element an unreadable one counts as 0 and keeps its place, instead of
    // ending the list as in readList.
    for (S32 i = 0; i < argc; ++i) vec.push_back(textToInt(argv[i]));
  } else {
    Con::printf("Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"");
  }
}
ConsoleGetType(TypeS32Vector) {
  const auto& vec = *static_cast<Vector<S32>*>(dptr);
  // Fifteen characters per element are enough: the longest is "-2147483648" and its blank, 12 in
  // all. The float list uses the same size, where "-1.17549e-38" and its blank take 13.
  return writeList(vec, vec.size() * 15 + 16, "%d ");
}

ConsoleType(TypeF32Vector, sizeof(Vector<F32>), "floatList")
ConsoleSetType(TypeF32Vector) {
  auto& vec = *static_cast<Vector<F32>*>(dptr);
  vec.clear();
  if (argc == 1) {
    readList(vec, argv[0], [](const char*& p, F32& v) { return readFloat(p, v); });
  } else if (argc > 1) {
    for (S32 i = 0; i < argc; ++i) vec.push_back(textToFloat(argv[i]));
  } else {
    Con::printf("Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"");
  }
}
ConsoleGetType(TypeF32Vector) {
  const auto& vec = *static_cast<Vector<F32>*>(dptr);
  return writeList(vec, vec.size() * 15 + 16, "%g ");
}

ConsoleType(TypeBoolVector, sizeof(Vector<bool>), "boolList")
ConsoleSetType(TypeBoolVector) {
  auto& vec = *static_cast<Vector<bool>*>(dptr);
  vec.clear();
  if (argc == 1) {
    readList(vec, argv[0], [](const char*& p, bool& v) {
      S32 n = 0;
      // A single text is read as whole numbers, so "1 0 2" gives true, false, true. The word
      // "true" is understood only when each element comes as its own text.
      if (!readInt(p, n)) return false;
      v = n != 0;
      return true;
    });
  } else if (argc > 1) {
    for (S32 i = 0; i < argc; ++i) vec.push_back(consoleTextToBool(argv[i]));
  } else {
    Con::printf("Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"");
  }
}
ConsoleGetType(TypeBoolVector) {
  // Two characters per element, so long lists read back whole.
  const auto& vec = *static_cast<Vector<bool>*>(dptr);
  return writeList(vec, std::max<U32>(1024, vec.size() * 2 + 16), "%d ");
}

//-----------------------------------------------------------------------------
// Enumerations and flags

ConsoleType(TypeEnum, sizeof(S32), "enumval")
ConsoleSetType(TypeEnum) {
  // Without a table the field keeps its value. With one, a label that is not in it stores 0; a
  // number in the text is not parsed but looked up as a label.
  if (argc != 1 || !tbl) return;
  *static_cast<S32*>(dptr) = tbl->valueOf(argv[0], 0);
}
ConsoleGetType(TypeEnum) {
  if (!tbl) return "";
  const char* label = tbl->labelOf(*static_cast<S32*>(dptr));
  return label ? label : "";
}

ConsoleType(TypeFlag, sizeof(S32), "flag")
ConsoleSetType(TypeFlag) {
  bool on = true;
  if (argc == 1) on = consoleTextToBool(argv[0]);
  else Con::printf("flag must be true or false");
  S32& bits = *static_cast<S32*>(dptr);
  // Several flag fields can share one S32, so only the bits in flag change: with bits 5 and flag
  // 2, on gives 7 and off gives 5 again.
  bits = on ? S32(U32(bits) | flag) : S32(U32(bits) & ~flag);
}
ConsoleGetType(TypeFlag) { return (U32(*static_cast<S32*>(dptr)) & flag) ? "true" : "false"; }

//-----------------------------------------------------------------------------
// Colours: red, green, blue, alpha; four floats or four bytes

namespace {
template <typename T, typename Read>
void readColor(T (&c)[4], S32 argc, const char** argv, T opaque, Read read) {
  if (argc == 1) {
    // The defaults come first because a failed read leaves its component alone: "1 0.5" gives 1,
    // 0.5, 0 and an opaque alpha.
    c[0] = c[1] = c[2] = T(0);
    c[3] = opaque;
    const char* p = argv[0];
    for (int i = 0; i < 4; ++i)
      if (!read(p, c[i])) break;
  } else if (argc == 3 || argc == 4) {
    for (int i = 0; i < argc; ++i) {
      const char* p = argv[i];
      T v{};
      // With separate texts an unreadable component becomes 0, alpha included; opaque is filled in
      // only when three texts are given.
      c[i] = read(p, v) ? v : T(0);
    }
    if (argc == 3) c[3] = opaque;
  } else {
    Con::printf("Color must be set as { r, g, b [,a] }");
  }
}
}  // namespace

ConsoleType(TypeColorF, sizeof(ColorF), "ColorF")
ConsoleSetType(TypeColorF) {
  ColorF& color = *static_cast<ColorF*>(dptr);
  // Starting from the current colour matters when the number of texts is wrong: readColor then
  // leaves c alone, and the set below writes the same colour back.
  F32 c[4] = {color.red, color.green, color.blue, color.alpha};
  readColor(c, argc, argv, 1.f, [](const char*& p, F32& v) { return readFloat(p, v); });
  color.set(c[0], c[1], c[2], c[3]);
}
ConsoleGetType(TypeColorF) {
  const ColorF& c = *static_cast<ColorF*>(dptr);
  return formatResult(256, "%g %g %g %g", double(c.red), double(c.green), double(c.blue), double(c.alpha));
}

ConsoleType(TypeColorI, sizeof(ColorI), "ColorI")
ConsoleSetType(TypeColorI) {
  ColorI& color = *static_cast<ColorI*>(dptr);
  U8 c[4] = {color.red, color.green, color.blue, color.alpha};
  readColor(c, argc, argv, U8(255), [](const char*& p, U8& v) {
    S32 n = 0;
    if (!readInt(p, n)) return false;
    // Components wrap to a byte and are not clamped: "256" becomes 0 and "-1" becomes 255.
    v = U8(U32(n) & 0xFF);
    return true;
  });
  color.set(c[0], c[1], c[2], c[3]);
}
ConsoleGetType(TypeColorI) {
  const ColorI& c = *static_cast<ColorI*>(dptr);
  return formatResult(256, "%d %d %d %d", c.red, c.green, c.blue, c.alpha);
}

//-----------------------------------------------------------------------------
// Object references

ConsoleType(TypeSimObjectPtr, sizeof(SimObject*), "SimObjectPtr")
ConsoleSetType(TypeSimObjectPtr) {
  // The field is a plain pointer to the object found by name or id. The getter calls into that
  // object, so the pointer must be null or refer to a living one.
  if (argc == 1) *static_cast<SimObject**>(dptr) = Sim::findObject(argv[0]);
  else Con::printf("(TypeSimObjectPtr) Cannot set multiple args to a single S32.");
}
ConsoleGetType(TypeSimObjectPtr) {
  SimObject* obj = *static_cast<SimObject**>(dptr);
  if (!obj) return "";
  const char* name = obj->getName();
  if (name && *name) return formatResult(256, "%s", name);
  // An object without a name reads as its id, so a set reference never gives an empty text.
  return formatResult(256, "%d", S32(obj->getId()));
}

ConsoleType(TypeSimObjectName, sizeof(SimObject*), "SimObjectPtr")
ConsoleSetType(TypeSimObjectName) {
  if (argc == 1) *static_cast<SimObject**>(dptr) = Sim::findObject(argv[0]);
  else Con::printf("(TypeSimObjectName) Cannot set multiple args to a single S32.");
}
ConsoleGetType(TypeSimObjectName) {
  SimObject* obj = *static_cast<SimObject**>(dptr);
  const char* name = obj ? obj->getName() : nullptr;
  // Unlike TypeSimObjectPtr, an unnamed object reads as "" here and not as its id. Names are cut
  // after 127 characters.
  return name ? formatResult(128, "%s", name) : "";
}
