#pragma once
// String units: the pieces of a text between separator characters (words,
// fields, records). Every separator character ends one unit, so two separators
// in a row hold an empty unit, and a separator at the very end adds none.
// Results are returned by value, so any length fits.
#include <string>

#include "platform/types.h"

// Unit `index` (from 0); "" when the text has fewer units.
std::string getStringUnit(const char* text, U32 index, const char* set);
// Units first..last with the separators between them; "" when last < first or
// unit first does not exist; a range reaching the end of the text takes the
// rest of the text, a trailing separator included.
std::string getStringUnits(const char* text, U32 first, U32 last, const char* set);
// Separator characters, plus one when the text does not end with one.
U32 getStringUnitCount(const char* text, const char* set);
// The text with unit `index` replaced; missing units before it are added as
// empty units, each one copy of the first character of the set. More than
// 2^20 of those is refused with a console error (the text comes back as it
// was).
std::string setStringUnit(const char* text, U32 index, const char* replacement, const char* set);
// The text without unit `index` and one separator (the one after it, or the
// one before it for the last unit); the text unchanged when there is no such
// unit.
std::string removeStringUnit(const char* text, U32 index, const char* set);
