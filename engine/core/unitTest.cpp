/*
 * Keeps a linked list of named test registrations and runs those that match a prefix. Each
 * registration links itself in when constructed and out when destroyed. TestRun walks the list,
 * gets a test object from each match, runs it and adds its counts to its own totals, which carry
 * over between calls on one TestRun.
 */
#include "core/unitTest.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "platform/logSink.h"
#include "platform/platformFile.h"

namespace UnitTesting {

namespace {
// Null before any constructor runs, so registrations in other source files can link themselves in
// whatever the order of static initialisation.
TestRegistry* gFirst = nullptr;

const char* plural(S32 n) { return n == 1 ? "" : "s"; }
}  // namespace

bool UnitTest::test(bool condition, const char* text) {
  ++mSubCount;
  if (!condition) fail(text);
  return condition;
}

void UnitTest::fail(const char* text) {
  Log::printf("** Failed: %s", text);
  ++mFailureCount;
}

void UnitTest::warn(const char* text) {
  Log::warnf("** Warning: %s", text);
  ++mWarningCount;
}

TestRegistry::TestRegistry(const char* name) : mNext(gFirst), mName(name) { gFirst = this; }

TestRegistry::~TestRegistry() {
  // Walking the links rather than the nodes lets the head and a middle node be unlinked by the
  // same assignment.
  for (TestRegistry** link = &gFirst; *link; link = &(*link)->mNext)
    if (*link == this) {
      *link = mNext;
      break;
    }
}

TestRegistry* TestRegistry::getFirst() { return gFirst; }

void TestRun::runTest(TestRegistry* registry) {
  Log::printf("-- Testing: %s", registry->getName());
  UnitTest* test = registry->instantiate();
  if (!test) return;
  // A dynamic registration's test object may hold counts from an earlier run.
  const S32 sub0 = test->getSubTestCount(), fail0 = test->getFailureCount(), warn0 = test->getWarningCount();
  test->run();
  // Adds the difference: an object that held 5 checks and now holds 8 contributes 3.
  mSubCount += test->getSubTestCount() - sub0;
  mFailureCount += test->getFailureCount() - fail0;
  mWarningCount += test->getWarningCount() - warn0;
  ++mTestCount;
  // The object of a dynamic registration belongs to whoever registered it.
  if (registry->ownsInstances()) delete test;
}

bool TestRun::test(const char* prefix) {
  if (!prefix) prefix = "";
  const std::string savedDir = Platform::getCurrentDirectory() ? Platform::getCurrentDirectory() : "";
  if (*prefix)
    Log::printf("-- Running %s tests", prefix);
  else
    Log::printf("-- Running all unit tests");

  const size_t len = std::strlen(prefix);
  for (TestRegistry* r = TestRegistry::getFirst(); r; r = r->getNext()) {
    if (len && strncasecmp(r->getName(), prefix, len) != 0) continue;
    // Set again before each test, since an earlier one may have changed the directory.
    if (const char* mainDir = Platform::getMainDirectory()) Platform::setCurrentDirectory(mainDir);
    runTest(r);
  }

  Log::printf("-- %d test%s run (with %d sub-test%s)", mTestCount, plural(mTestCount), mSubCount, plural(mSubCount));
  if (mTestCount > 0) {
    if (mFailureCount)
      Log::printf("** %d reported failure%s", mFailureCount, plural(mFailureCount));
    else if (mWarningCount)
      Log::printf("** %d reported warning%s", mWarningCount, plural(mWarningCount));
    else
      Log::printf("-- No reported failures");
  }
  if (!savedDir.empty()) Platform::setCurrentDirectory(savedDir.c_str());
  return mFailureCount == 0;
}

}  // namespace UnitTesting
