#pragma once
// A private tmux server for tests that drive a program on a real terminal.
// The session the tests open is named "conwin".
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"

namespace corvex::test {

class TmuxSession {
 public:
  TmuxSession() : mSocket("corvex-tmux-" + std::to_string(getpid())) {}
  ~TmuxSession() { run("kill-server"); }
  int run(const std::string& args, std::string* out = nullptr) {
    return corvex::test::runCommand("env -u TMUX tmux -L " + mSocket + " " + args + " 2>&1", out);
  }
  std::vector<std::string> screen() {
    std::string out;
    run("capture-pane -p -t conwin", &out);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
      size_t nl = out.find('\n', start);
      if (nl == std::string::npos) nl = out.size();
      std::string line = out.substr(start, nl - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      start = nl + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  std::string lastLine() {
    auto lines = screen();
    return lines.empty() ? "" : lines.back();
  }
  // Waits (bounded) until the last screen line is `want`.
  bool waitLastLine(const std::string& want) {
    for (int i = 0; i < 1200; ++i) {  // up to a minute on a loaded machine
      if (lastLine() == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool waitScreenHas(const std::string& want) {
    for (int i = 0; i < 1200; ++i) {  // up to a minute on a loaded machine
      for (const std::string& line : screen())
        if (line == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string mSocket;
};

}  // namespace corvex::test
