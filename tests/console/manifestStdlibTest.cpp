// The script library's global functions, checked through the namespace
// lookup with the argument counts scripts see.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace {

constexpr S32 Any = ConsoleAnyArgs;

struct Row {
  const char* fn;
  S32 minArgs;
  S32 maxArgs;  // Any for no limit
};

const Row kStdlibManifest[] = {
    // text
    {"strcmp", 2, 2}, {"stricmp", 2, 2}, {"strlen", 1, 1}, {"strstr", 2, 2}, {"strpos", 2, 3},
    {"ltrim", 1, 1}, {"rtrim", 1, 1}, {"trim", 1, 1}, {"stripChars", 2, 2}, {"stripColorCodes", 1, 1},
    {"strlwr", 1, 1}, {"strupr", 1, 1}, {"strchr", 2, 2}, {"strrchr", 2, 2}, {"strreplace", 3, 3},
    {"getSubStr", 3, 3}, {"stripTrailingSpaces", 1, 1}, {"expandEscape", 1, 1}, {"collapseEscape", 1, 1},
    {"firstWord", 1, 1}, {"restWords", 1, 1}, {"NextToken", 3, 3}, {"detag", 1, 1}, {"getTag", 1, 1},
    // words, fields, records
    {"getWord", 2, 2}, {"getWords", 2, 3}, {"setWord", 3, 3}, {"removeWord", 2, 2}, {"getWordCount", 1, 1},
    {"getField", 2, 2}, {"getFields", 2, 3}, {"setField", 3, 3}, {"removeField", 2, 2}, {"getFieldCount", 1, 1},
    {"getRecord", 2, 2}, {"getRecords", 2, 3}, {"setRecord", 3, 3}, {"removeRecord", 2, 2},
    {"getRecordCount", 1, 1},
    // output, lookups, compiled files, platform
    {"setLogMode", 1, 1}, {"trace", 1, 1}, {"setEchoFileLoads", 1, 1}, {"compilePath", 1, 1},
    {"getDSOPath", 1, 1}, {"getVariable", 1, 1}, {"isFunction", 1, 1}, {"isMethod", 2, 2},
    {"getModNameFromPath", 1, 1}, {"gotoWebPage", 1, 1}, {"openFolder", 1, 1}, {"runBatchFile", 2, 3},
    {"isBatchFileDone", 1, 1}, {"setCompanyAndProduct", 2, 2}, {"isToolBuild", 0, 0}, {"isiPhoneBuild", 0, 0},
    // files and paths
    {"findFirstFile", 1, 1}, {"findNextFile", 1, 1}, {"getFileCount", 1, 1}, {"findFirstFileMultiExpr", 1, 1},
    {"findNextFileMultiExpr", 1, 1}, {"getFileCountMultiExpr", 1, 1}, {"getFileCRC", 1, 1},
    {"isDirectory", 1, 1}, {"isFile", 1, 1}, {"isWriteableFileName", 1, 1}, {"getDirectoryList", 1, 2},
    {"fileSize", 1, 1}, {"fileDelete", 1, 1}, {"fileExt", 1, 1}, {"fileBase", 1, 1}, {"fileName", 1, 1},
    {"filePath", 1, 1}, {"expandFilename", 1, 1}, {"expandOldFilename", 1, 1},
    // documentation dump
    {"dumpConsoleFunctions", 0, 2}, {"dumpConsoleClasses", 0, 2},
};

TEST(ManifestStdlib, RegistrationsAreFoundWithTheirArgumentCounts) {
  Con::init();
  for (const Row& row : kStdlibManifest) {
    SCOPED_TRACE(row.fn);
    Namespace::Entry* e = Namespace::global()->lookup(StringTable->insert(row.fn));
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->mType, Namespace::Entry::ScriptFunctionType);
    EXPECT_EQ(e->mMinArgs, row.minArgs + 1);
    EXPECT_EQ(e->mMaxArgs, row.maxArgs == Any ? 0 : row.maxArgs + 1);
    EXPECT_FALSE(e->mToolOnly);
  }
}

}  // namespace
