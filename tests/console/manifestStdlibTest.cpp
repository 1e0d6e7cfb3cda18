// The script library's global functions, checked through the namespace
// lookup with the argument counts scripts see.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/manifest.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace {

// Every row is global, so checkManifest adds 1 to both counts for the function's name: strlen is
// expected as 2 and 2, strpos with its optional third argument as 3 and 4, and
// dumpConsoleFunctions as 1 and 3. No row uses AnyArgs, so a stored maximum of 0, which stands for
// no limit, fails whichever row it belongs to. Names that are also SimObject methods, such as
// getField and getFieldCount, are looked up here in the global namespace and say nothing about
// those methods.
const corvex::test::ManifestRow kStdlibManifest[] = {
    // text
    {nullptr, "strcmp", 2, 2}, {nullptr, "stricmp", 2, 2}, {nullptr, "strlen", 1, 1}, {nullptr, "strstr", 2, 2}, {nullptr, "strpos", 2, 3},
    {nullptr, "ltrim", 1, 1}, {nullptr, "rtrim", 1, 1}, {nullptr, "trim", 1, 1}, {nullptr, "stripChars", 2, 2}, {nullptr, "stripColorCodes", 1, 1},
    {nullptr, "stripControlChars", 1, 1},
    {nullptr, "strlwr", 1, 1}, {nullptr, "strupr", 1, 1}, {nullptr, "strchr", 2, 2}, {nullptr, "strrchr", 2, 2}, {nullptr, "strreplace", 3, 3},
    {nullptr, "getSubStr", 3, 3}, {nullptr, "stripTrailingSpaces", 1, 1}, {nullptr, "expandEscape", 1, 1}, {nullptr, "collapseEscape", 1, 1},
    {nullptr, "firstWord", 1, 1}, {nullptr, "restWords", 1, 1}, {nullptr, "NextToken", 3, 3}, {nullptr, "detag", 1, 1}, {nullptr, "getTag", 1, 1},
    // words, fields, records
    {nullptr, "getWord", 2, 2}, {nullptr, "getWords", 2, 3}, {nullptr, "setWord", 3, 3}, {nullptr, "removeWord", 2, 2}, {nullptr, "getWordCount", 1, 1},
    {nullptr, "getField", 2, 2}, {nullptr, "getFields", 2, 3}, {nullptr, "setField", 3, 3}, {nullptr, "removeField", 2, 2}, {nullptr, "getFieldCount", 1, 1},
    {nullptr, "getRecord", 2, 2}, {nullptr, "getRecords", 2, 3}, {nullptr, "setRecord", 3, 3}, {nullptr, "removeRecord", 2, 2},
    {nullptr, "getRecordCount", 1, 1},
    // output, lookups, compiled files, platform
    {nullptr, "setLogMode", 1, 1}, {nullptr, "trace", 1, 1}, {nullptr, "setEchoFileLoads", 1, 1}, {nullptr, "compilePath", 1, 1},
    {nullptr, "getDSOPath", 1, 1}, {nullptr, "getVariable", 1, 1}, {nullptr, "isFunction", 1, 1}, {nullptr, "isMethod", 2, 2},
    {nullptr, "getModNameFromPath", 1, 1}, {nullptr, "gotoWebPage", 1, 1}, {nullptr, "openFolder", 1, 1}, {nullptr, "runBatchFile", 2, 3},
    {nullptr, "isBatchFileDone", 1, 1}, {nullptr, "setCompanyAndProduct", 2, 2}, {nullptr, "isToolBuild", 0, 0}, {nullptr, "isiPhoneBuild", 0, 0},
    // files and paths
    {nullptr, "findFirstFile", 1, 1}, {nullptr, "findNextFile", 1, 1}, {nullptr, "getFileCount", 1, 1}, {nullptr, "findFirstFileMultiExpr", 1, 1},
    {nullptr, "findNextFileMultiExpr", 1, 1}, {nullptr, "getFileCountMultiExpr", 1, 1}, {nullptr, "getFileCRC", 1, 1},
    {nullptr, "isDirectory", 1, 1}, {nullptr, "isFile", 1, 1}, {nullptr, "isWriteableFileName", 1, 1}, {nullptr, "getDirectoryList", 1, 2},
    {nullptr, "fileSize", 1, 1}, {nullptr, "fileDelete", 1, 1}, {nullptr, "fileExt", 1, 1}, {nullptr, "fileBase", 1, 1}, {nullptr, "fileName", 1, 1},
    {nullptr, "filePath", 1, 1}, {nullptr, "expandFilename", 1, 1}, {nullptr, "expandOldFilename", 1, 1},
    // documentation dump
    {nullptr, "dumpConsoleFunctions", 0, 2}, {nullptr, "dumpConsoleClasses", 0, 2},
};

// A name that is not found ends the check at its row, so the rows below it give no result until it
// is registered again. A wrong count is only reported, and the next row still runs. The trace
// names the row with an empty namespace, as in "::strlen".
TEST(ManifestStdlib, RegistrationsAreFoundWithTheirArgumentCounts) {
  // checkManifest starts the console itself, so this test needs no fixture.
  corvex::test::checkManifest(kStdlibManifest);
}

}  // namespace
