/*
 * Puts a substitute library behind the name "OpenAl32.dll" and opens the same path a second time
 * for the test's own use. Code under test calls its al and alc entry points, while the test steers
 * and inspects it through exported fakeal_ functions looked up by name. Both sides are meant to
 * meet in one loaded copy, since dlopen hands back the same object for a file already open, so
 * what one side does shows in the other's log and state. An instance must exist before the code
 * under test loads OpenAL.
 */
#pragma once
// The recording OpenAL stand-in (tests/fixtures/fakeal) as the tests drive
// it: loaded in place of the real library, with its log and controls.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "audio/alTypes.h"
#include "platformLinux/linuxLibrary.h"

namespace corvex::test {

class FakeAL {
 public:
  // The path has to name a library that exports the fakeal_ controls, because the reset is called
  // at once. That reset keeps log and state from an earlier test out of this one.
  explicit FakeAL(const char* path = CORVEX_FAKEAL) : mPath(path) {
    Platform::setLibraryOverride("OpenAl32.dll", path);
    mLib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    fn<void (*)()>("fakeal_reset")();
  }
  ~FakeAL() {
    Platform::setLibraryOverride("OpenAl32.dll", nullptr);
    if (mLib) dlclose(mLib);
  }
  // A copy would close the same handle a second time and drop the override while the first object
  // still relies on it.
  FakeAL(const FakeAL&) = delete;
  FakeAL& operator=(const FakeAL&) = delete;

  // Lines are copied into strings, so a returned log stays usable after clearLog.
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    int n = fn<int (*)()>("fakeal_log_size")();
    for (int i = 0; i < n; ++i) out.push_back(fn<const char* (*)(int)>("fakeal_log_line")(i));
    return out;
  }
  // The log lines that begin with `prefix`.
  std::vector<std::string> calls(const std::string& prefix) const {
    std::vector<std::string> out;
    // compare clips to the line's length, so a line shorter than the prefix simply does not match;
    // an empty prefix matches every line.
    for (const std::string& line : log())
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }
  void clearLog() { fn<void (*)()>("fakeal_clear_log")(); }
  void setMaxSources(int n) { fn<void (*)(int)>("fakeal_set_max_sources")(n); }
  void setDevice(bool available) { fn<void (*)(int)>("fakeal_set_device")(available); }
  void finish(ALuint source) { fn<void (*)(ALuint)>("fakeal_finish")(source); }
  // The source plays `n` more of its queued buffers (all of them stop it).
  void process(ALuint source, int n) { fn<void (*)(ALuint, int)>("fakeal_process")(source, n); }
  int queued(ALuint source) const { return fn<int (*)(ALuint)>("fakeal_queued")(source); }
  int state(ALuint source) const { return fn<int (*)(ALuint)>("fakeal_source_state")(source); }
  float sourceF(ALuint source, ALenum param) const {
    return fn<float (*)(ALuint, ALenum)>("fakeal_source_f")(source, param);
  }
  int sourceI(ALuint source, ALenum param, int fallback = -12345) const {
    return fn<int (*)(ALuint, ALenum, int)>("fakeal_source_i")(source, param, fallback);
  }
  bool sourceV(ALuint source, ALenum param, float out[3]) const {
    return fn<int (*)(ALuint, ALenum, float*)>("fakeal_source_v")(source, param, out) != 0;
  }
  int bufferCount() const { return fn<int (*)()>("fakeal_buffer_count")(); }
  int sourceCount() const { return fn<int (*)()>("fakeal_source_count")(); }
  bool bufferInfo(ALuint name, int& format, int& size, int& freq) const {
    return fn<int (*)(ALuint, int*, int*, int*)>("fakeal_buffer_info")(name, &format, &size, &freq) != 0;
  }
  bool hasContext() const { return fn<int (*)()>("fakeal_has_context")() != 0; }

 private:
  // F must be the exact pointer type of the exported function, since the cast is unchecked. The
  // name is looked up again on every call, so nothing is cached.
  template <class F>
  F fn(const char* name) const {
    return reinterpret_cast<F>(dlsym(mLib, name));
  }
  std::string mPath;
  void* mLib = nullptr;
};

}  // namespace corvex::test
