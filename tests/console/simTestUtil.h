#pragma once
// A running simulation for one test, with its console lines captured, and
// calls of script functions and methods from C++.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/simBase.h"
#include "core/stringTable.h"
#include "consoleTestUtil.h"

namespace corvex::test {

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sim::shutdown();
    Sim::init();
    capture.clear();
  }
  void TearDown() override { Sim::shutdown(); }

  // Calls a method: call(obj, "getCount") or call(obj, "add", "a", "b").
  template <typename... Args>
  std::string call(SimObject* obj, const char* method, Args... args) {
    std::vector<const char*> argv = {method, "", args...};
    return Con::execute(obj, S32(argv.size()), argv.data());
  }
  template <typename... Args>
  std::string callGlobal(const char* fn, Args... args) {
    std::vector<const char*> argv = {fn, args...};
    return Con::executeGlobal(S32(argv.size()), argv.data());
  }
  // A registered object of class T, optionally named.
  template <typename T = SimObject>
  T* make(const char* name = nullptr) {
    T* obj = new T;
    bool ok = name ? obj->registerObjectNamed(name) : obj->registerObject();
    EXPECT_TRUE(ok);
    return obj;
  }
  // Lines containing the text.
  std::vector<std::string> linesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& l : capture.lines())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }

  ConsoleCapture capture;
};

}  // namespace corvex::test
