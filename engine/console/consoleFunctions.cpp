// Global script functions: console output, evaluation, running and compiling
// script files, calling functions by name, and quitting.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/scriptPath.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/journal.h"
#include "core/stringTable.h"
#include "core/wholeFile.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

namespace {

constexpr U32 kDsoVersion = CodeBlock::Version;

// Joins argv[1..] without separator into one bounded line.
std::string joinArgs(S32 argc, const char** argv) {
  std::string out;
  for (S32 i = 1; i < argc; ++i) out += argv[i] ? argv[i] : "";
  return out;
}

// The path expanded and made full against the current folder; empty when it
// does not fit.
std::string fullScriptPath(const char* path) {
  char expanded[1024], buf[1024];
  if (!path || !*path) return std::string();
  if (!Con::expandScriptPath(expanded, sizeof expanded, path) || !expanded[0]) return std::string();
  if (!Platform::makeFullPath(expanded, buf, sizeof buf)) return std::string();
  return buf;
}

bool isEditorScript(const std::string& path) {
  return endsWithNoCase(path.c_str(), ".ed.cs") || endsWithNoCase(path.c_str(), ".ed.gui");
}

// Compiled files sit beside their script: main.cs -> main.cs.dso, editor
// scripts get ".edso".
std::string compiledFileName(const std::string& scriptPath) {
  return scriptPath + (isEditorScript(scriptPath) ? ".edso" : ".dso");
}

// Reads a whole script file; null when it cannot be opened or is too large
// (tooLarge set, error printed for who). size receives its length.
std::unique_ptr<char[]> readWholeFile(const std::string& path, U32& size, const char* who, bool& tooLarge) {
  size = 0;
  WholeFile::Text text;
  if (!WholeFile::readFile(path.c_str(), text, who, tooLarge, WholeFile::ScriptFile)) return nullptr;
  size = text.size;
  return std::move(text.bytes);
}

// The text of a script that lives inside a mounted archive; null when the
// resource manager has no such entry, or (refused set, error printed) when
// it is too large or cannot be read whole.
std::unique_ptr<char[]> readArchivedScript(const std::string& path, U32& size, bool& refused) {
  size = 0;
  refused = false;
  ResourceObject* obj = ResourceManager ? ResourceManager->find(path.c_str()) : nullptr;
  if (!obj || !(obj->flags & ResourceObject::VolumeBlock)) return nullptr;
  Stream* in = ResourceManager->openStream(obj);
  if (!in) return nullptr;
  WholeFile::Text text;
  WholeFile::Result r = WholeFile::read(*in, text, "exec", path.c_str(), WholeFile::ScriptFile);
  ResourceManager->closeStream(in);
  if (r != WholeFile::Result::Ok) {
    if (r == WholeFile::Result::Short) Con::errorf("exec: cannot read %s from its archive.", path.c_str());
    refused = true;
    return nullptr;
  }
  size = text.size;
  return std::move(text.bytes);
}

// True when the compiled file should be used instead of compiling: it exists
// and the script is missing or not newer.
bool compiledIsCurrent(const std::string& script, const std::string& compiled) {
  FileTime compiledTime = 0, scriptTime = 0;
  if (!Platform::getFileTimes(compiled.c_str(), nullptr, &compiledTime)) return false;
  if (!Platform::isFile(script.c_str())) return true;
  if (!Platform::getFileTimes(script.c_str(), nullptr, &scriptTime)) return true;
  return compiledTime >= scriptTime;
}

// Script names are relative to the main (else current) folder.
StringTableEntry scriptName(const std::string& fullPath) {
  const char* dirs[] = {Platform::getMainDirectory(), Platform::getCurrentDirectory()};
  for (const char* dir : dirs) {
    if (!dir || !*dir) continue;
    size_t n = strlen(dir);
    if (fullPath.size() > n && strncasecmp(fullPath.c_str(), dir, n) == 0 && fullPath[n] == '/')
      return StringTable->insert(fullPath.c_str() + n + 1);
  }
  return StringTable->insert(fullPath.c_str());
}

// Compiles text into a compiled file; false on a syntax error or when the
// file cannot be written (the compiler reports its own errors; writeFailed
// tells the two apart). A failed compile leaves no file behind, so a stale
// one never shadows the script.
bool compileToFile(const std::string& compiled, StringTableEntry name, const char* text, bool* writeFailed = nullptr) {
  if (writeFailed) *writeFailed = true;
  if (!ResManager::checkWritePath("compile", compiled.c_str())) return false;
  SafeFile file;
  if (!file.open(compiled.c_str(), "compile")) {
    Con::errorf("compile: cannot write %s.", compiled.c_str());
    return false;
  }
  Stream& out = file.stream();
  out.write(kDsoVersion);
  CodeBlock block;
  const bool compiledOk = block.compile(out, name, text);
  if (writeFailed) *writeFailed = compiledOk;
  if (file.commit(compiledOk)) return true;
  // The old compiled file came from an older script.
  if (Platform::isFile(compiled.c_str())) Platform::deleteFile(compiled.c_str());
  return false;
}

// Reads a compiled file positioned after its version word; null when it is
// damaged (the reader has said why).
CodeBlock* readCompiled(Stream& in, StringTableEntry name) {
  CodeBlock* block = new CodeBlock;
  if (block->read(name, in)) return block;
  delete block;
  return nullptr;
}

void runText(StringTableEntry name, const char* text, bool noCalls) {
  CodeBlock* block = new CodeBlock;
  block->compileExec(name, text, noCalls, -1);
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A journaled exec while a journal plays back: the script text comes from
// the journal, not from the file.
bool execFromJournal(bool noCalls) {
  U8 len = 0;
  char recorded[256] = {};
  bool found = false;
  if (!Journal::read(1, &len) || !Journal::read(len, recorded) || !Journal::read(1, &found)) return false;
  recorded[len] = 0;
  if (!found) {
    Con::errorf("Journal script read (failed) for %s", recorded);
    return false;
  }
  U32 size = 0;
  Stream* stream = Journal::getStream();
  // The size comes from the file: no more than the journal still holds, and
  // no more than exec would have read.
  if (!Journal::readU32(size) || !stream || size > stream->getStreamSize() - stream->getPosition() ||
      size > WholeFile::MaxBytes) {
    Con::errorf("Journal script read (failed) for %s", recorded);
    return false;
  }
  std::unique_ptr<char[]> text(new char[size_t(size) + 1]);
  if (!Journal::read(size, text.get())) return false;
  text[size] = 0;
  Con::printf("Executing (journal-read) %s.", recorded);
  runText(StringTable->insert(recorded), text.get(), noCalls);
  return true;
}

bool execScript(const char* file, bool noCalls, bool journaled) {
  std::string path = fullScriptPath(file);
  const char* base = strrchr(path.c_str(), '/');
  if (path.empty() || !strchr(base ? base : path.c_str(), '.')) {
    Con::errorf("exec: invalid script file name %s.", file);
    return false;
  }

  std::string compiled = compiledFileName(path);
  bool scriptExists = Platform::isFile(path.c_str());
  // Inside a mounted archive: run from the text; no compiled file is written.
  if (!scriptExists && !Platform::isFile(compiled.c_str())) {
    U32 size = 0;
    bool refused = false;
    std::unique_ptr<char[]> archived = readArchivedScript(path, size, refused);
    if (refused) return false;
    if (archived && size) {
      StringTableEntry name = scriptName(path);
      auto start = std::chrono::steady_clock::now();
      runText(name, archived.get(), noCalls);
      Con::printf("Executed %s. Took %.0f ms", name, msSince(start));
      return true;
    }
  }
  // Neither here: the same file may live in the per-user preferences folder.
  if (!scriptExists && !Platform::isFile(compiled.c_str())) {
    StringTableEntry rel = Platform::stripBasePath(path.c_str());
    StringTableEntry prefsFile = rel && !Platform::isFullPath(rel) ? ::getPrefsPath(rel) : nullptr;
    if (prefsFile) {
      path = prefsFile;
      compiled = compiledFileName(path);
      scriptExists = Platform::isFile(path.c_str());
    }
  }

  bool useCompiled =
      !journaled && !endsWithNoCase(path.c_str(), ".mis") && !Con::getBoolVariable("$Scripts::ignoreDSOs", false);
  // Scripts outside the game's folders, and preferences, always run from source.
  StringTableEntry rel = Platform::stripBasePath(path.c_str());
  if (!rel || Platform::isFullPath(rel)) useCompiled = false;
  if (StringTableEntry prefs = ::getPrefsPath()) {
    size_t n = strlen(prefs);
    if (n && path.compare(0, n, prefs) == 0 && (path.size() == n || path[n] == '/')) useCompiled = false;
  }
  // A folder reached through a link out of the game folder gets no compiled file.
  if (useCompiled && !ResManager::checkWritePath(nullptr, compiled.c_str())) useCompiled = false;

  if (journaled && Journal::isPlaying()) return execFromJournal(noCalls);
  bool recording = journaled && Journal::isRecording();
  if (Stream* journal = recording ? Journal::getStream() : nullptr) {
    // Path, whether it was read, and its text: what playback runs instead.
    journal->writeString(path.c_str(), 255);
    U32 size = 0;
    bool tooLarge = false;
    // Quiet here: the read below reports a file too large.
    std::unique_ptr<char[]> recorded = scriptExists ? readWholeFile(path, size, nullptr, tooLarge) : nullptr;
    bool found = recorded && size > 0;
    journal->write(found);
    if (found) {
      journal->write(size);
      journal->write(size, recorded.get());
    }
  }

  StringTableEntry name = scriptName(path);
  // The compiled file read whole, ready to run.
  CodeBlock* loaded = nullptr;
  if (useCompiled && compiledIsCurrent(path, compiled)) {
    FileStream compiledIn;
    if (compiledIn.open(compiled.c_str(), File::Read)) {
      U32 version = 0;
      if (!compiledIn.read(&version) || version != kDsoVersion) {
        Con::warnf("exec: Found an old DSO (%s, ver %u < %u), ignoring.", compiled.c_str(), version, kDsoVersion);
      } else if (!(loaded = readCompiled(compiledIn, name)) && scriptExists) {
        // A damaged compiled file (cut short by a full disk) is set aside
        // like an old one, so the script is compiled again.
        Con::warnf("exec: %s cannot be read, ignoring.", compiled.c_str());
      } else if (!loaded) {
        Con::errorf("exec: cannot load %s.", compiled.c_str());
        return false;
      }
    }
  }

  std::unique_ptr<char[]> text;
  if (!loaded && scriptExists) {
    U32 size = 0;
    bool tooLarge = false;
    text = readWholeFile(path, size, "exec", tooLarge);
    if (tooLarge) return false;
    if (!text || size == 0) {
      Con::errorf("exec: invalid script file %s.", path.c_str());
      return false;
    }
    if (useCompiled) {
      Con::printf("Compiling %s...", name);
      // The compiler has reported the errors; half a compiled file is not
      // run. A compiled file that cannot be written (a full disk) leaves the
      // script to run from its text.
      bool writeFailed = false;
      if (compileToFile(compiled, name, text.get(), &writeFailed)) {
        FileStream compiledIn;
        U32 version = 0;
        if (!compiledIn.open(compiled.c_str(), File::Read) || !compiledIn.read(&version) || version != kDsoVersion ||
            !(loaded = readCompiled(compiledIn, name))) {
          Con::errorf("exec: cannot load %s.", compiled.c_str());
          return false;
        }
      } else if (!writeFailed) {
        return false;
      }
    }
  }

  auto start = std::chrono::steady_clock::now();
  if (loaded) {
    // The run holds the block; it is freed with its last reference.
    loaded->exec(0, nullptr, nullptr, 0, nullptr, noCalls, nullptr, -1);
    Con::printf("Loaded compiled script %s. Took %.0f ms", name, msSince(start));
    return true;
  }
  if (text) {
    runText(name, text.get(), noCalls);
    Con::printf("Executed %s. Took %.0f ms", name, msSince(start));
    return true;
  }
  Con::warnfTyped(ConsoleLogEntry::Script, "Missing file: %s!", path.c_str());
  return false;
}

// Nested exec calls (a script that execs itself ends here, not in a crash).
constexpr S32 kMaxExecDepth = 64;
S32 gScriptExecDepth = 0;
// Execs deeper than this run inside a journaled exec and are journaled too.
S32 gJournalDepth = 1;

}  // namespace

ConsoleFunction(echo, void, 1, ConsoleAnyArgs, "(text, ...) Prints the texts joined together.") {
  Con::printf("%s", joinArgs(argc, argv).c_str());
}

ConsoleFunction(warn, void, 1, ConsoleAnyArgs, "(text, ...) Prints the texts joined together as a warning.") {
  Con::warnf("%s", joinArgs(argc, argv).c_str());
}

ConsoleFunction(error, void, 1, ConsoleAnyArgs, "(text, ...) Prints the texts joined together as an error.") {
  Con::errorf("%s", joinArgs(argc, argv).c_str());
}

ConsoleFunction(eval, const char*, 1, 1, "(script) Runs the text as script and returns its result.") {
  return Con::evaluate(argv[1], false, nullptr);
}

ConsoleFunction(call, const char*, 1, ConsoleAnyArgs, "(functionName, args...) Calls a global function by name.") {
  return Con::executeGlobal(argc - 1, argv + 1);
}

ConsoleFunction(exec, bool, 1, 3, "(fileName, noCalls = false, journal = false) Compiles and runs a script file.") {
  if (gScriptExecDepth >= kMaxExecDepth) {
    Con::errorf("exec: %s nests too deep (%d files).", argv[1], kMaxExecDepth);
    return false;
  }
  bool noCalls = argc > 2 && atoi(argv[2]) != 0;
  ++gScriptExecDepth;
  bool journaled = gJournalDepth < gScriptExecDepth;
  if (!journaled) gJournalDepth = gScriptExecDepth + 1;
  if (argc > 3 && atoi(argv[3]) != 0) {
    journaled = true;
    gJournalDepth = gScriptExecDepth;
  }
  bool ok = execScript(argv[1], noCalls, journaled);
  --gScriptExecDepth;
  return ok;
}

ConsoleFunction(compile, bool, 1, 1, "(fileName) Compiles a script file into its compiled file.") {
  std::string path = fullScriptPath(argv[1]);
  U32 size = 0;
  bool tooLarge = false;
  std::unique_ptr<char[]> text = path.empty() ? nullptr : readWholeFile(path, size, "compile", tooLarge);
  if (tooLarge) return false;
  if (!text || size == 0) {
    Con::errorf("compile: invalid script file %s.", argv[1]);
    return false;
  }
  StringTableEntry name = scriptName(path);
  Con::printf("Compiling %s...", name);
  return compileToFile(compiledFileName(path), name, text.get());
}

ConsoleFunction(quit, void, 0, 0, "() Ends the program after this frame.") {
  // A replayed script's quit is in the journal as its quit event, which
  // arrives in its place; a live one now would cut the replay short.
  if (Journal::isPlaying()) return;
  Platform::postQuitMessage(0);
}

ConsoleFunction(quitWithErrorMessage, void, 1, 1, "(message) Reports the message and ends the program with exit code 1.") {
  if (PlatformAssert::processAssert(PlatformAssert::Fatal_ISV, "console/consoleFunctions.cpp", 796, argv[1]))
    PlatformAssert::debugBreak();
}
