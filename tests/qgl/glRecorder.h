#pragma once
// Swaps every GL, GLU and window-system pointer (active and library) for a
// function that records the call as text, e.g. "glVertex2f(1, 2.5)", and
// returns 0; drawing code can then be checked without a context. Integers are
// printed in decimal, floating values with %g, pointers as "ptr" or "null".
// glGenTextures hands out 1, 2, 3, ...; wglGetCurrentContext answers a
// context, unrecorded, so code that needs one goes ahead. A test may assign
// its own function to any pointer while the recorder is alive; everything is
// put back when it ends.
#include <string>
#include <vector>

namespace corvex::test {

class GLRecorder {
 public:
  GLRecorder();
  ~GLRecorder();
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  const std::vector<std::string>& calls() const;
  // The recorded calls of one entry point, in order.
  std::vector<std::string> callsTo(const char* name) const;
  void clear();

 private:
  struct Saved;
  Saved* mSaved;
};

}  // namespace corvex::test
