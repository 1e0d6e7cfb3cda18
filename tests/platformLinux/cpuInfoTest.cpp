/*
 * Checks how a processor description is put together from a vendor string, a signature and feature
 * bits, how a measured clock is rounded and reported, and how a clock is read from CPU info text.
 * These three checks pass fixed table rows straight to the Processor functions, so their results
 * do not depend on the host. The last test runs the real start-up on whatever machine it finds, so
 * it can check just the shape of the report and the record. Captured console lines begin with a
 * level digit and a blank, which is why the expected texts start with "0 ".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "platform/platformCPU.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;

namespace {

constexpr U32 kFPU = 1u << 0, kTSC = 1u << 4, kMMX = 1u << 23, kSSE = 1u << 25, k3DNow = 1u << 31;

// The same signature means different things by vendor: 0x570 is an unknown Pentium for Intel but a
// K6 for AMD, so the vendor has to be decided before family and model are looked at.
TEST(ProcessorIdentify, VendorFamilyAndModelGiveTypeNameAndProperties) {
  struct Case {
    const char* vendor;
    // Family sits in bits 8 to 11 and model in bits 4 to 7, so 0x6B0 is family 6, model 0xB.
    U32 signature;
    U32 features;
    U32 type;
    const char* name;
    // Bit 1 is expected in all rows, even with no features. With all five feature bits set, AMD
    // gets both 8 and 0x10, Intel gets 0x10 without 8, and Cyrix and unknown vendors get neither.
    U32 properties;
  };
  const U32 all = kFPU | kTSC | kMMX | kSSE | k3DNow;
  const Case cases[] = {
      {"GenuineIntel", 0x480, kFPU, 2, "Intel 486 class", 1 | 2},
      {"GenuineIntel", 0x520, 0, 3, "Intel Pentium", 1},
      {"GenuineIntel", 0x540, kMMX, 4, "Intel Pentium MMX", 1 | 4},
      {"GenuineIntel", 0x570, 0, 3, "Intel (unknown, Pentium family)", 1},
      {"GenuineIntel", 0x610, 0, 5, "Intel Pentium Pro", 1},
      {"GenuineIntel", 0x650, 0, 6, "Intel Pentium II", 1},
      {"GenuineIntel", 0x660, 0, 7, "Intel Pentium Celeron", 1},
      {"GenuineIntel", 0x6B0, 0, 8, "Intel Pentium III", 1},
      {"GenuineIntel", 0x6E0, all, 5, "Intel (unknown, Pentium Pro/II/III family)", 1 | 2 | 4 | 0x10 | 0x20},
      {"GenuineIntel", 0xF20, 0, 9, "Intel Pentium 4", 1},
      {"GenuineIntel", 0x300, 0, 1, "Intel (unknown)", 1},
      {"AuthenticAMD", 0x530, 0, 12, "AMD K5", 1},
      {"AuthenticAMD", 0x570, 0, 10, "AMD K6", 1},
      {"AuthenticAMD", 0x580, 0, 11, "AMD K6-2", 1},
      {"AuthenticAMD", 0x590, 0, 12, "AMD K6-3", 1},
      {"AuthenticAMD", 0x640, all, 13, "AMD Athlon", 1 | 2 | 4 | 8 | 0x10 | 0x20},
      {"AuthenticAMD", 0xF10, 0, 14, "AMD (unknown)", 1},
      {"CyrixInstead", 0x520, all, 15, "Cyrix 6x86", 1 | 2 | 4 | 0x20},
      {"CyrixInstead", 0x440, 0, 16, "Cyrix Media GX", 1},
      {"CyrixInstead", 0x600, 0, 17, "Cyrix 6x86mx/MII", 1},
      {"CyrixInstead", 0x540, 0, 18, "Cyrix GXm", 1},
      {"CyrixInstead", 0x550, 0, 19, "Cyrix (unknown)", 1},
      {"SomeOtherCPU", 0x650, all, 0, "Unknown x86 Compatible", 1 | 2 | 4 | 0x20},
  };
  for (const Case& c : cases) {
    ProcessorInfo info;
    Processor::identify(info, c.vendor, c.signature, c.features);
    EXPECT_EQ(info.type, c.type) << c.vendor << " " << std::hex << c.signature;
    EXPECT_STREQ(info.name, c.name) << c.vendor << " " << std::hex << c.signature;
    EXPECT_EQ(info.properties, c.properties) << c.vendor << " " << std::hex << c.signature;
  }
}

// The stored clock is the rounded one, and a second line with the raw timing appears when rounding
// changed it: 664 is stored as 667 and reported with both numbers, 450 stays and gives one line.
// The unit is chosen for each number by itself, so 997 prints as 1.00 Ghz but was timed in Mhz. A
// measurement of 0 is reported as unknown and stored as 200.
TEST(ProcessorClock, RoundingAndReportLines) {
  struct Case {
    U32 measured;
    U32 stored;
    Lines lines;
  };
  const Case cases[] = {
      {1000, 1000, {"0    Cpu, ~1.00 Ghz"}},
      {997, 1000, {"0    Cpu, ~1.00 Ghz", "0      (timed at roughly 997 Mhz)"}},
      {664, 667, {"0    Cpu, ~667 Mhz", "0      (timed at roughly 664 Mhz)"}},
      {730, 733, {"0    Cpu, ~733 Mhz", "0      (timed at roughly 730 Mhz)"}},
      {450, 450, {"0    Cpu, ~450 Mhz"}},
      {2933, 2933, {"0    Cpu, ~2.93 Ghz"}},
      {2395, 2400, {"0    Cpu, ~2.40 Ghz", "0      (timed at roughly 2.40 Ghz)"}},
      {0, 200, {"0    Cpu, (Unknown) Mhz"}},
  };
  for (const Case& c : cases) {
    ConsoleCapture cap;
    EXPECT_EQ(Processor::reportClock("Cpu", c.measured), c.stored) << c.measured;
    EXPECT_EQ(cap.lines(), c.lines) << c.measured;
  }
}

TEST(ProcessorClock, ReadFromCpuInfoText) {
  const std::pair<const char*, U32> cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 2394.558\ncache size\t: 1 KB\n"
       "processor\t: 1\ncpu MHz\t\t: 800.000\n",
       2395},
      {"processor\t: 0\nmodel name\t: x\n", 0},
      {"cpu MHz\t\t: fast\n", 0},
      {"cpu MHz\t\t: -5\n", 0},
      {"cpu MHz\t\t: 1e300\n", 0},
      {"cpu MHz", 0},
      {"", 0},
  };
  for (auto& [text, mhz] : cases) EXPECT_EQ(Processor::clockFromCpuInfo(text), mhz) << text;
}

TEST(ProcessorInit, PrintsTheReportAndFillsTheRecord) {
  ConsoleCapture cap;
  Processor::init();
  Lines lines = cap.lines();
  // Fatal, because the checks below index the first three lines and the last one.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "0 " + std::string(81, '-'));
  EXPECT_EQ(lines[1], "0 Processor Initialization:");
  EXPECT_EQ(lines.back(), "0  ");
  const ProcessorInfo& p = Platform::SystemInfo.processor;
  ASSERT_NE(p.name, nullptr);
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
  // what follows the name depends on the machine.
  EXPECT_EQ(lines[2].rfind(std::string("0    ") + p.name + ", ", 0), 0u);
  EXPECT_NE(p.properties & 1, 0u);
  EXPECT_GT(p.mhz, 0u);
#if defined(__x86_64__)
  // Expected just on x86-64, where an FPU is part of the base architecture.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0    FPU detected"), lines.end());
#endif
}

}  // namespace
