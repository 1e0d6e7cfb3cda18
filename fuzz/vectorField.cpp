// Vector-field files of any bytes: a field that reads is generated and
// written out again.
#include <string>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "qgl/vectorField.h"

FUZZ_TARGET(vectorField) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  VectorField field(Point2I(2, 2), 1, 1, 0, nullptr);
  if (field.readField(in)) {
    std::string out(bytes.size(), '\0');
    MemStream back(U32(out.size()), out.data(), false, true);
    field.writeField(back);
    field.generateField(1, 1, VectorField::ReverseX | VectorField::ReverseY, nullptr);
    corvex::fuzz::reached();
  }
  return 0;
}
