#pragma once
// Processor identification: model, clock and instruction-set properties,
// filled once at start-up by Processor::init.
#include "platform/types.h"

enum ProcessorProperties : U32 {
  CPU_PROP_C = 1 << 0,
  CPU_PROP_FPU = 1 << 1,
  CPU_PROP_MMX = 1 << 2,
  CPU_PROP_3DNOW = 1 << 3,
  CPU_PROP_SSE = 1 << 4,
  CPU_PROP_RDTSC = 1 << 5,
};

enum ProcessorType : U32 {
  CPU_X86Compatible = 0,
  CPU_Intel_Unknown = 1,
  CPU_Intel_486 = 2,
  CPU_Intel_Pentium = 3,
  CPU_Intel_PentiumMMX = 4,
  CPU_Intel_PentiumPro = 5,
  CPU_Intel_PentiumII = 6,
  CPU_Intel_PentiumCeleron = 7,
  CPU_Intel_PentiumIII = 8,
  CPU_Intel_Pentium4 = 9,
  CPU_AMD_K6 = 10,
  CPU_AMD_K6_2 = 11,
  CPU_AMD_K6_3 = 12,  // also the K5
  CPU_AMD_Athlon = 13,
  CPU_AMD_Unknown = 14,
  CPU_Cyrix_6x86 = 15,
  CPU_Cyrix_MediaGX = 16,
  CPU_Cyrix_6x86MX = 17,
  CPU_Cyrix_GXm = 18,
  CPU_Cyrix_Unknown = 19,
};

struct ProcessorInfo {
  U32 type = CPU_X86Compatible;
  StringTableEntry name = nullptr;  // "Unknown x86 Compatible" until identified
  U32 mhz = 200;
  U32 properties = CPU_PROP_C;
};

namespace Platform {
struct SystemInfo_struct {
  ProcessorInfo processor;
};
extern SystemInfo_struct SystemInfo;
}  // namespace Platform

namespace Processor {
// Identifies the processor, reads its clock and prints the report.
void init();
// Fills type, name and properties from the 12-character vendor text, the
// family/model signature (family in bits 8-11, model in bits 4-7) and the
// standard feature bits (with the extended 3DNow! bit 31 added).
void identify(ProcessorInfo& info, const char* vendor, U32 signature, U32 features);
// The clock stored for a measured one: the nearest multiple of 50 when it is
// strictly closer, else the nearest multiple of 200/3 (666 reads 667).
U32 roundClock(U32 measuredMHz);
// The clock lines of the report for a measured clock (0: unknown); returns
// the clock to store.
U32 reportClock(const char* name, U32 measuredMHz);
// The "cpu MHz" of the first processor in /proc/cpuinfo text, rounded to
// whole MHz; 0 when absent.
U32 clockFromCpuInfo(const char* text);
// Installs the processor's bitmap routines in the bitmap code's slots: the
// 5551 mip filter always; the RGB mip filter and the RGB to 5551 conversion
// when the properties have MMX.
void installBitmapRoutines(U32 properties);
// The routines it installs.
void extrude5551(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void extrudeRGB(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void convertRGBTo5551(U8* buffer, U32 pixelCount);
}  // namespace Processor
