// "2DPM" body records of any bytes: read into a bound body, which must stay
// sound (a convex polygon of at most 64 points, known modes) and write out
// again; what it writes must read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(physicsRecord) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  c2dPhysics body;
  body.initialise(nullptr);
  if (!body.loadStream(in)) return 0;

  const Vector<Point2F>& poly = body.getLocalCollisionPolygon();
  if (poly.size() > c2dPhysics::MaxPolygonPoints) std::abort();
  if (!c2dPhysics::isPolygonConvex(poly.size(), poly.address(), nullptr)) std::abort();
  if (body.getCollisionDetection() > c2dPhysics::CUSTOM_DETECTION) std::abort();
  if (body.getCollisionResponse() > c2dPhysics::CUSTOM_RESPONSE) std::abort();

  std::vector<char> out(1024);
  MemStream written(U32(out.size()), out.data());
  if (!body.saveStream(written, 2)) std::abort();
  written.setPosition(0);
  c2dPhysics again;
  again.initialise(nullptr);
  if (!again.loadStream(written)) std::abort();
  corvex::fuzz::reached();
  return 0;
}
