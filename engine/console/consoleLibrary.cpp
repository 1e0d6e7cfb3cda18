// Script functions for logging and tracing, variables and functions by name,
// compiled-file folders, and a few platform services.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleLibraryUtil.h"
#include "console/dictionary.h"
#include "console/scriptPath.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformExecute.h"
#include "platform/platformFile.h"

using ConsoleLib::returnText;
using ConsoleLib::toInt;

//-----------------------------------------------------------------------------
// Opening addresses on the desktop

namespace ConsoleLib {
// Returning a reference to the static lets a caller swap the opener by plain assignment, and later
// calls to openAddress use the new one. The static is set up on the first call, so it can be used
// whatever the order of static initialisation.
DesktopOpenFn& desktopOpener() {
  static DesktopOpenFn fn = Platform::openWithDesktop;
  return fn;
}

bool openAddress(const char* caller, const char* address) {
  static const char* const kSchemes[] = {"http:", "https:", "file:"};
  // The prefix is compared without case, so "HTTPS:" passes while "ftp:" falls through to the
  // refusal below. The first matching scheme settles the result: if the opener fails, the function
  // reports it and returns false without trying the rest.
  for (const char* scheme : kSchemes)
    if (strncasecmp(address, scheme, strlen(scheme)) == 0) {
      if (desktopOpener()(address)) return true;
      Con::errorf("%s - could not start xdg-open for \"%s\"", caller, address);
      return false;
    }
  Con::errorf("%s - refusing to open \"%s\": only http:, https: and file: addresses are opened", caller, address);
  return false;
}
}  // namespace ConsoleLib

ConsoleFunction(gotoWebPage, void, 1, 1, "(string address) Opens the address in the web browser.") {
  std::string address = argv[1];
  if (address.find("://") == std::string::npos) {
    const char* cwd = Platform::getCurrentDirectory();
    std::string local = std::string(cwd) + "/" + address;
    if (Platform::isFile(local.c_str()) || Platform::isDirectory(local.c_str()))
      address = "file://" + local;
    else
      address = "http://" + address;
  }
  // The cut comes after the prefix was added, so the scheme counts towards the 2047 characters
  // and, standing at the front, survives for the check in openAddress.
  if (address.size() > 2047) address.resize(2047);
  ConsoleLib::openAddress("gotoWebPage", address.c_str());
}

ConsoleFunction(openFolder, void, 1, 1, "(string path) Opens the folder in the desktop's file browser.") {
  char full[1024];
  Platform::makeFullPath(argv[1], full, sizeof full);
  if (!Platform::isDirectory(full)) {
    Con::errorf("openFolder - no such folder: %s", argv[1]);
    return;
  }
  ConsoleLib::openAddress("openFolder", (std::string("file://") + full).c_str());
}

// Batch files are a Windows facility: every request is refused.
ConsoleFunction(runBatchFile, const char*, 2, 3, "(string file, string args, bool wait=true) Not available here.") {
  return "-1";
}

ConsoleFunction(isBatchFileDone, bool, 1, 1, "(int id) Not available here.") { return false; }

ConsoleFunction(isToolBuild, bool, 0, 0, "() Whether this is a tools build.") { return false; }

ConsoleFunction(isiPhoneBuild, bool, 0, 0, "() Whether this is a phone build.") { return false; }

// Both names are published as variables before the folder is built, so they are set even when
// there is no resource manager to take the path. Under a user data folder /home/u, "Acme" and
// "Game" give /home/u/Acme/Game; a result longer than 1023 characters is cut.
ConsoleFunction(setCompanyAndProduct, void, 2, 2,
                "(string company, string product) Names the folder that preferences are kept in.") {
  StringTableEntry company = StringTable->insert(argv[1]);
  StringTableEntry product = StringTable->insert(argv[2]);
  Con::setVariable("$Game::CompanyName", company);
  Con::setVariable("$Game::ProductName", product);
  char folder[1024];
  snprintf(folder, sizeof folder, "%s/%s/%s", Platform::getUserDataDirectory(), company, product);
  ConsoleLib::addResourcePath(folder);
}

//-----------------------------------------------------------------------------
// Logging and tracing

ConsoleFunction(setLogMode, void, 1, 1, "(int mode) Sets how the console log file is written.") {
  Con::setLogMode(toInt(argv[1]));
}

ConsoleFunction(trace, void, 1, 1, "(bool enable) Turns tracing of script calls on or off.") {
  gEvalState.traceOn = consoleTextToBool(argv[1]);
  Con::printf("Console trace is %s", gEvalState.traceOn ? "on." : "off.");
}

ConsoleFunction(setEchoFileLoads, void, 1, 1, "(bool enable) Turns the echo of loaded file names on or off.") {
  ConsoleLib::setResourceEcho(consoleTextToBool(argv[1]));
}

//-----------------------------------------------------------------------------
// Variables, functions and compiled files

ConsoleFunction(getVariable, const char*, 1, 1, "(string varName) The variable's value.") {
  return returnText(Con::getVariable(argv[1]));
}

ConsoleFunction(isFunction, bool, 1, 1, "(string funcName) Whether a global function of that name exists.") {
  return Con::isFunction(argv[1]);
}

ConsoleFunction(isMethod, bool, 2, 2,
                "(string namespace, string method) Whether the namespace or one of its parents has the method.") {
  // Both names are interned first because namespaces and entries are keyed by string table
  // pointer, not by text. An unknown namespace gives false.
  Namespace* ns = Namespace::find(StringTable->insert(argv[1]));
  return ns && ns->lookupRecursive(StringTable->insert(argv[2])) != nullptr;
}

ConsoleFunction(getModNameFromPath, const char*, 1, 1, "(string path) The mod folder the path lies in.") {
  StringTableEntry mod = Con::getModNameFromPath(argv[1]);
  return mod ? mod : "";
}

ConsoleFunction(getDSOPath, const char*, 1, 1, "(string scriptFileName) The folder compiled files of the script go to.") {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof expanded, argv[1]) || !expanded[0]) return "";
  char full[1024];
  Platform::makeFullPath(expanded, full, sizeof full);
  // Cutting at the last slash turns "/game/scripts/main.cs" into "/game/scripts". A file directly
  // under the root leaves an empty text, which is returned as "".
  char* slash = strrchr(full, '/');
  if (!slash) return "";
  *slash = 0;
  return full[0] ? StringTable->insert(full) : "";
}

ConsoleFunction(compilePath, const char*, 1, 1,
                "(string pattern) Compiles every script matching the pattern; returns \"failed total\".") {
  char pattern[1024];
  if (!Con::expandScriptPath(pattern, sizeof pattern, argv[1])) return "-1 0";
  // The work goes through the registered "compile" function, looked up once for the whole run. If
  // there is no such function, every matching file counts as failed, so five matches give "5 5".
  Namespace::Entry* compile = Namespace::global()->lookup(StringTable->insert("compile"));
  S32 failed = 0, total = 0;
  for (const std::string& name : ConsoleLib::matchingFiles(pattern, false)) {
    ++total;
    // The function name takes the first slot because argument counts include it, hence the 2
    // passed to execute.
    const char* args[] = {"compile", name.c_str()};
    const char* ok = compile ? compile->execute(2, args, &gEvalState) : "0";
    if (!consoleTextToBool(ok)) ++failed;
  }
  // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
  // bytes are enough.
  char buf[32];
  snprintf(buf, sizeof buf, "%d %d", failed, total);
  return returnText(buf);
}
