#pragma once
// Collects console lines while alive; the console is initialised first.
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace corvex::test {

class ConsoleCapture {
 public:
  ConsoleCapture() {
    Con::init();
    current() = this;
    Con::addConsumer(&collect);
  }
  ~ConsoleCapture() {
    Con::removeConsumer(&collect);
    current() = nullptr;
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Every line with its level prefix: "0 text", "1 text", "2 text".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto& [level, text] : mLines) out.push_back(std::to_string(level) + " " + text);
    return out;
  }
  void clear() { mLines.clear(); }

 private:
  static ConsoleCapture*& current() {
    static ConsoleCapture* c = nullptr;
    return c;
  }
  static void collect(S32 level, const char* line) {
    if (current()) current()->mLines.emplace_back(level, line);
  }
  std::vector<std::pair<S32, std::string>> mLines;
};

}  // namespace corvex::test
