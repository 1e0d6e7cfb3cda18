// Number texts made without printf and short texts read without the C
// library must match the library exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "console/numberText.h"

namespace {

// The expected text, straight from the C library.
std::string printed(const char* fmt, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

TEST(NumberText, IntegersMatchPrintf) {
  // The smallest value is written as a subtraction because 2147483648 does not fit an int. At 11
  // characters and a terminator it still fits the 16-byte buffers.
  const S32 cases[] = {0, 1, -1, 9, 10, -10, 99999, 123456789, 2147483647, -2147483647 - 1};
  for (S32 v : cases) {
    char buf[16];
    char want[16];
    snprintf(want, sizeof want, "%d", v);
    // The returned length leaves out the terminator.
    EXPECT_EQ(Con::formatIntText(buf, v), strlen(want));
    EXPECT_STREQ(buf, want);
  }
}

TEST(NumberText, FloatsMatchPercentG) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // %g keeps six significant digits, so 999999 prints in full but 1000000 becomes 1e+06, and
  // 999999.5 rounds up to the same text.
  const double cases[] = {0.0,       -0.0,      1.0,        -1.0,     0.5,       999999.0, -999999.0, 1000000.0,
                          -1000000.0, 999999.5, 123456.0,   1e20,     -1e-5,     16777217.0, 0.1 + 0.2, 1.0 / 3,
                          2147483648.0, -2147483649.0, 4294967296.0, nan, -nan, inf, -inf, 1e-320};
  for (double v : cases) {
    char buf[32];
    std::string want = printed("%g", v);
    EXPECT_EQ(Con::formatFloatText(buf, sizeof buf, v), want.size()) << want;
    EXPECT_EQ(std::string(buf), want);
  }
  // Sweeps whole numbers across both switches to exponent form, at plus and minus one million.
  for (S32 i = -1100000; i <= 1100000; i += 997) {
    char buf[32];
    Con::formatFloatText(buf, sizeof buf, double(i));
    ASSERT_EQ(std::string(buf), printed("%g", double(i)));
  }
}

TEST(NumberText, ShortDecimalsReadAsTheLibraryDoes) {
  const char* taken[] = {"0", "-0", "7", "-7", "007", "123456789", "-999999999"};
  for (const char* text : taken) {
    S32 value = 0;
    bool negative = false;
    ASSERT_TRUE(Con::readShortDecimal(text, value, negative)) << text;
    EXPECT_EQ(value, S32(strtoll(text, nullptr, 10))) << text;
    // An integer zero has no sign, so "-0" is reported through the flag and rebuilt here as -0.0.
    double asFloat = negative ? -double(-value) : double(value);
    // Compared separately because -0.0 equals 0.0.
    EXPECT_EQ(std::signbit(asFloat), std::signbit(strtod(text, nullptr))) << text;
    EXPECT_EQ(asFloat, strtod(text, nullptr)) << text;
  }
  // Anything else goes to the library.
  const char* refused[] = {"", "-", "+3", " 5", "5 ", "1e3", "0x10", "3.5", "1234567890", "12a", "--1"};
  for (const char* text : refused) {
    S32 value = 0;
    bool negative = false;
    // Nine digits are accepted and ten refused; nine always fit in 32 bits.
    EXPECT_FALSE(Con::readShortDecimal(text, value, negative)) << text;
  }
}

}  // namespace
