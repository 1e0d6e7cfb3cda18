#pragma once
// Runs the Python wire writer of tests/net (netdriver.py) for golden bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/bitStream.h"
#include "platform/types.h"
#include "testUtil.h"

namespace corvex::test {

inline std::string hexBytes(const U8* data, U32 size) {
  std::string out;
  char b[3];
  for (U32 i = 0; i < size; ++i) {
    snprintf(b, sizeof b, "%02x", data[i]);
    out += b;
  }
  return out;
}

// The bit streams' Huffman codes as "code/bits" for characters 0 to 255,
// for the driver's string writer.
inline std::string huffmanCodeTable() {
  std::string text;
  for (U32 c = 0; c < 256; ++c) {
    U32 bits = 0;
    U32 code = HuffmanProcessor::getCode(U8(c), &bits);
    text += (c ? " " : "") + std::to_string(code) + "/" + std::to_string(bits);
  }
  return text;
}

// Runs the Python driver on a JSON file; its output lines.
inline std::vector<std::string> runNetDriver(const char* mode, const std::string& input) {
  std::string dir = makeTempDir("netdriver");
  std::string file = dir + "/in";
  writeFile(file, input);
  std::string output;
  int status = runCommand(std::string("python3 ") + CORVEX_NETTEST_DRIVER + "/netdriver.py " + mode + " " + file,
                          &output);
  removeTree(dir);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

}  // namespace corvex::test
