// Processor identification on Linux: CPUID for the model and properties, the
// clock from /proc/cpuinfo (start-up spends no second timing it).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "core/stringTable.h"
#include "math/mathUtils.h"
#include "platform/platformCPU.h"

namespace Platform {
// Processor::init() fills in the processor part and resets its fields first, since identify() only
// adds property bits.
SystemInfo_struct SystemInfo;
}

namespace {

const char* const kUnknownName = "Unknown x86 Compatible";

struct Model {
  U32 type;
  const char* name;
};

// Family picks the group, and model matters only within families 5 and 6. Both are single hex
// digits, so signature 0x906EA arrives as family 6, model 14 and gets the default name of family
// 6.
Model intelModel(U32 family, U32 model) {
  switch (family) {
    case 4:
      return {CPU_Intel_486, "Intel 486 class"};
    case 5:
      if (model >= 1 && model <= 3) return {CPU_Intel_Pentium, "Intel Pentium"};
      if (model == 4) return {CPU_Intel_PentiumMMX, "Intel Pentium MMX"};
      return {CPU_Intel_Pentium, "Intel (unknown, Pentium family)"};
    case 6:
      switch (model) {
        case 1:
          return {CPU_Intel_PentiumPro, "Intel Pentium Pro"};
        case 3:
        case 5:
          return {CPU_Intel_PentiumII, "Intel Pentium II"};
        case 6:
          return {CPU_Intel_PentiumCeleron, "Intel Pentium Celeron"};
        case 7:
        case 8:
        case 10:
        case 11:
          return {CPU_Intel_PentiumIII, "Intel Pentium III"};
        default:
          return {CPU_Intel_PentiumPro, "Intel (unknown, Pentium Pro/II/III family)"};
      }
    case 15:
      return {CPU_Intel_Pentium4, "Intel Pentium 4"};
    default:
      return {CPU_Intel_Unknown, "Intel (unknown)"};
  }
}

// The family 5 tests run in rising order, each taking the models the one before left over: 6 is a
// K6, 8 a K6-2, 9 and up a K6-3.
Model amdModel(U32 family, U32 model) {
  if (family == 5) {
    if (model <= 3) return {CPU_AMD_K6_3, "AMD K5"};
    if (model <= 7) return {CPU_AMD_K6, "AMD K6"};
    if (model == 8) return {CPU_AMD_K6_2, "AMD K6-2"};
    return {CPU_AMD_K6_3, "AMD K6-3"};
  }
  if (family == 6) return {CPU_AMD_Athlon, "AMD Athlon"};
  return {CPU_AMD_Unknown, "AMD (unknown)"};
}

// Compares the whole signature, low four bits included, so 0x520 matches but 0x521 falls to the
// unknown entry.
Model cyrixModel(U32 signature) {
  switch (signature) {
    case 0x520:
      return {CPU_Cyrix_6x86, "Cyrix 6x86"};
    case 0x440:
      return {CPU_Cyrix_MediaGX, "Cyrix Media GX"};
    case 0x600:
      return {CPU_Cyrix_6x86MX, "Cyrix 6x86mx/MII"};
    case 0x540:
      return {CPU_Cyrix_GXm, "Cyrix GXm"};
    default:
      return {CPU_Cyrix_Unknown, "Cyrix (unknown)"};
  }
}

// The identification input: vendor text, signature and feature bits. False
// when the processor has no identification instruction.
bool readIdentification(char vendor[13], U32& signature, U32& features) {
  // Emptied first, so a call that writes no vendor text reads as no identification.
  vendor[0] = 0;
  detectX86CPUInfo(vendor, &signature, &features);
  return vendor[0] != 0;
}

// Copies to the end of the stream without asking for a size, which /proc files report as zero. A
// file that cannot be opened gives an empty string, which clockFromCpuInfo() turns into 0.
std::string readCpuInfo() {
  std::ifstream in("/proc/cpuinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

namespace Processor {

void identify(ProcessorInfo& info, const char* vendor, U32 signature, U32 features) {
  const U32 family = (signature >> 8) & 0xF;
  const U32 model = (signature >> 4) & 0xF;
  Model m = {CPU_X86Compatible, kUnknownName};
  bool intel = false, amd = false;
  if (vendor && std::strncmp(vendor, "GenuineIntel", 12) == 0) {
    intel = true;
    m = intelModel(family, model);
  } else if (vendor && std::strncmp(vendor, "AuthenticAMD", 12) == 0) {
    amd = true;
    m = amdModel(family, model);
  } else if (vendor && std::strncmp(vendor, "CyrixInstead", 12) == 0) {
    m = cyrixModel(signature);
  }
  info.type = m.type;
  info.name = StringTable->insert(m.name, true);

  // Bits are ORed in, so whatever the caller already set, such as CPU_PROP_C, survives.
  if (features & (1u << 0)) info.properties |= CPU_PROP_FPU;
  if (features & (1u << 4)) info.properties |= CPU_PROP_RDTSC;
  if (features & (1u << 23)) info.properties |= CPU_PROP_MMX;
  if ((intel || amd) && (features & (1u << 25))) info.properties |= CPU_PROP_SSE;
  if (amd && (features & (1u << 31))) info.properties |= CPU_PROP_3DNOW;
}

// Snaps a clock to the nearer of two grids, multiples of 50 and of 66 2/3, with ties going to the
// second. For 2667 the candidates are 2650 and 2666, so 2666 wins; for 670 they are 650 and 666,
// and 666 is then stored as 667.
U32 roundClock(U32 measured) {
  // Only the low 16 bits are kept; clockFromCpuInfo() refuses anything above 65535, so its results
  // pass unchanged.
  const S32 t = S32(U16(measured));
  const S32 thirds = ((3 * t + 100) / 200) * 200 / 3;
  const S32 fifties = ((t + 25) / 50) * 50;
  S32 stored = std::abs(fifties - t) < std::abs(thirds - t) ? fifties : thirds;
  if (stored == 666) stored = 667;
  return U32(stored);
}

// Zero means the clock is unknown, and 200 is returned in its place. Otherwise the rounded value
// is returned, and the raw one is printed too when they differ: 3392 reports 3.40 Ghz, then 3.39.
U32 reportClock(const char* name, U32 measured) {
  if (measured == 0) {
    Con::printf("   %s, (Unknown) Mhz", name);
    return 200;
  }
  const U32 stored = roundClock(measured);
  if (stored < 1000)
    Con::printf("   %s, ~%d Mhz", name, S32(stored));
  else
    Con::printf("   %s, ~%.2f Ghz", name, stored / 1000.0);
  if (measured != stored) {
    // The unit is chosen again for the raw value: 990 rounds to 1000, so the two lines show Ghz
    // and Mhz.
    if (measured < 1000)
      Con::printf("     (timed at roughly %d Mhz)", S32(measured));
    else
      Con::printf("     (timed at roughly %.2f Ghz)", measured / 1000.0);
  }
  return stored;
}

// The first "cpu MHz" line decides, even when its value is unusable; every failure returns 0.
U32 clockFromCpuInfo(const char* text) {
  if (!text) return 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 7, "cpu MHz") != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    char* end = nullptr;
    double mhz = std::strtod(line.c_str() + colon + 1, &end);
    // An unmoved end pointer means no number was found, and the negated comparison also rejects
    // NaN.
    if (end == line.c_str() + colon + 1 || !(mhz > 0.0) || mhz > 65535.0) return 0;
    return U32(mhz + 0.5);
  }
  return 0;
}

void init() {
  Con::printf("%s", std::string(81, '-').c_str());
  Con::printf("Processor Initialization:");
  ProcessorInfo& info = Platform::SystemInfo.processor;
  info.type = CPU_X86Compatible;
  info.name = StringTable->insert(kUnknownName, true);
  info.mhz = 0;
  info.properties = CPU_PROP_C;

  char vendor[13] = {};
  U32 signature = 0, features = 0;
  // Without identification the defaults above stand, so the clock is not read either and mhz
  // becomes 200.
  if (readIdentification(vendor, signature, features)) identify(info, vendor, signature, features);

  const bool canTime = (info.properties & CPU_PROP_RDTSC) && (info.properties & CPU_PROP_FPU);
  const U32 measured = canTime ? clockFromCpuInfo(readCpuInfo().c_str()) : 0;
  info.mhz = reportClock(info.name, measured);

  if (info.properties & CPU_PROP_FPU) Con::printf("   FPU detected");
  if (info.properties & CPU_PROP_MMX) Con::printf("   MMX detected");
  if (info.properties & CPU_PROP_3DNOW) Con::printf("   3DNow detected");
  if (info.properties & CPU_PROP_SSE) Con::printf("   SSE detected");
  Con::printf(" ");

  // Comes last because the MMX bit found above decides which routines are replaced.
  installBitmapRoutines(info.properties);
}

}  // namespace Processor
