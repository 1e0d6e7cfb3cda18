#pragma once
// A small in-program unit-test framework: tests register by name during
// static initialisation and a runner runs those whose names begin with a
// prefix, printing progress and a summary on the console. Nothing in the
// engine starts the runner.
#include "platform/types.h"

namespace UnitTesting {

class UnitTest {
 public:
  virtual ~UnitTest() = default;
  virtual void run() = 0;

  // Counts one check; a false condition fails with `text`.
  bool test(bool condition, const char* text);
  // Prints "** Failed: text" and counts a failure.
  void fail(const char* text);
  // Prints "** Warning: text" as a warning and counts it.
  void warn(const char* text);

  S32 getSubTestCount() const { return mSubCount; }
  S32 getFailureCount() const { return mFailureCount; }
  S32 getWarningCount() const { return mWarningCount; }

 private:
  S32 mSubCount = 0;
  S32 mFailureCount = 0;
  S32 mWarningCount = 0;
};

class TestRegistry {
 public:
  // Links the registration at the head of the process-wide list.
  explicit TestRegistry(const char* name);
  virtual ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  // A new test object; the runner deletes it after running it.
  virtual UnitTest* instantiate() = 0;
  // Whether the runner deletes what instantiate returned.
  virtual bool ownsInstances() const { return true; }

  const char* getName() const { return mName; }
  TestRegistry* getNext() const { return mNext; }
  static TestRegistry* getFirst();

 private:
  TestRegistry* mNext;
  const char* mName;
};

template <class T>
class TestRegistration : public TestRegistry {
 public:
  explicit TestRegistration(const char* name) : TestRegistry(name) {}
  UnitTest* instantiate() override { return new T; }
};

// Registers an existing test object for as long as the registration lives.
class DynamicTestRegistration : public TestRegistry {
 public:
  DynamicTestRegistration(const char* name, UnitTest* test) : TestRegistry(name), mTest(test) {}
  UnitTest* instantiate() override { return mTest; }
  bool ownsInstances() const override { return false; }

 private:
  UnitTest* mTest;
};

class TestRun {
 public:
  // Runs every registration whose name begins with `prefix` (ignoring case;
  // all of them when it is empty); true when no check failed.
  bool test(const char* prefix);

  S32 getTestCount() const { return mTestCount; }
  S32 getSubTestCount() const { return mSubCount; }
  S32 getFailureCount() const { return mFailureCount; }
  S32 getWarningCount() const { return mWarningCount; }

 private:
  void runTest(TestRegistry* registry);

  S32 mTestCount = 0;
  S32 mSubCount = 0;
  S32 mFailureCount = 0;
  S32 mWarningCount = 0;
};

}  // namespace UnitTesting
