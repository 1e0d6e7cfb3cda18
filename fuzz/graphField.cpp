// "2DGF" graph records of any bytes: a graph read from them must still hold a
// key and evaluate at any time, and what it writes must read back.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "C2D/particles/c2dGraphField.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(graphField) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  c2dLoadedObjects loaded;
  c2dGraphField graph;
  const bool read = graph.loadStream(in, nullptr, loaded, false);
  if (graph.getDataKeyCount() == 0) std::abort();
  volatile F32 sink = 0.0f;
  for (F32 t : {-1.0f, 0.0f, 0.3f, 1.0f, 1e30f, NAN}) sink = sink + graph.getGraphValue(t);
  if (!read) return 0;

  std::vector<char> out(size_t(graph.getDataKeyCount()) * 8u + 64u);
  MemStream written(U32(out.size()), out.data());
  if (!graph.saveStream(written, 3, 0)) std::abort();
  written.setPosition(0);
  c2dGraphField again;
  if (!again.loadStream(written, nullptr, loaded, false)) std::abort();
  if (again.getDataKeyCount() != graph.getDataKeyCount()) std::abort();
  corvex::fuzz::reached();
  return 0;
}
