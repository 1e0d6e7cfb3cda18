// The vector field's grid, reversal, drawing calls and files, including
// damaged files and grids too small to space.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/memStream.h"
#include "qgl/glRecorder.h"
#include "qgl/vectorField.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::GLRecorder;
using Points = std::vector<std::pair<float, float>>;

namespace {

// Checks the point grid by flattening the field's raw arrays into coordinate pairs, which compare
// and print as whole vectors. Drawing is judged from the GL calls a recorder collects, and
// refusals from the single console entry each must leave. File tests compare against bytes built
// by hand, so reading and writing are each held to the layout itself, not only to one another. The
// arrays carry no length, so a caller of the flattening helper must pass width times height or
// less.
Points points(const Point2F* p, size_t n) {
  Points out;
  for (size_t i = 0; i < n; ++i) out.emplace_back(p[i].x, p[i].y);
  return out;
}

// Little-endian bytes of a field file.
std::string fieldFile(S32 w, S32 h, const std::vector<float>& numbers) {
  std::string bytes;
  // Copies exactly four bytes in the host's own order, so each argument must be a four-byte value;
  // S32 and float both fit.
  auto put = [&](const void* v) { bytes.append(static_cast<const char*>(v), 4); };
  put(&w);
  put(&h);
  for (float f : numbers) put(&f);
  return bytes;
}

// Adds to the incoming value instead of setting it, so the results also show that the function
// receives a point already holding its grid position.
void shiftX(S32, S32, VectorField*, F32, F32, Point2F* vec) { vec->x += 0.5f; }

TEST(VectorField, StripIndicesAlternateTwoRows) {
  // Row 0 holds points 0 to 2 and row 1 holds 3 to 5, so each index i is followed by i + 3, giving
  // 2 * 3 entries.
  VectorField field(Point2I(3, 2), 1, 1, 0, nullptr);
  const U16* s = field.getStripIndices();
  EXPECT_EQ(std::vector<U16>(s, s + 6), (std::vector<U16>{0, 3, 1, 4, 2, 5}));
}

TEST(VectorField, GridAndReversal) {
  struct Case {
    U32 flags;
    Points vectors;
  };
  // Points run row by row with x changing fastest. Two points over an extent of 10 by 20 are 10 /
  // (2 - 1) and 20 / (2 - 1) apart.
  const Case cases[] = {
      {0, {{0, 0}, {10, 0}, {0, 20}, {10, 20}}},
      {VectorField::ReverseX, {{10, 0}, {0, 0}, {10, 20}, {0, 20}}},
      {VectorField::ReverseY, {{0, 20}, {10, 20}, {0, 0}, {10, 0}}},
      {VectorField::ReverseX | VectorField::ReverseY, {{10, 20}, {0, 20}, {10, 0}, {0, 0}}},
  };
  const Points grid{{0, 0}, {10, 0}, {0, 20}, {10, 20}};
  for (const Case& c : cases) {
    VectorField field(Point2I(2, 2), 10, 20, c.flags, nullptr);
    EXPECT_EQ(points(field.getVectors(), 4), c.vectors) << c.flags;
    EXPECT_EQ(points(field.getBaseVectors(), 4), grid) << c.flags;
    EXPECT_EQ(points(field.getGeneratedVectors(), 4), grid) << c.flags;  // taken before the reversal
  }
}

TEST(VectorField, FunctionDisplacesOnlyTheTextureCoordinates) {
  VectorField field(Point2I(3, 2), 4, 2, 0, shiftX);
  EXPECT_EQ(points(field.getBaseVectors(), 6), (Points{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}}));
  EXPECT_EQ(points(field.getVectors(), 6), (Points{{0.5, 0}, {2.5, 0}, {4.5, 0}, {0.5, 2}, {2.5, 2}, {4.5, 2}}));
  // With no reversal flag the generated vectors equal the final ones, so they include the
  // function's displacement.
  EXPECT_EQ(points(field.getGeneratedVectors(), 6), points(field.getVectors(), 6));
  // The identity function puts every point back.
  field.generateField(4, 2, 0, VectorField::identityVectorFunction);
  EXPECT_EQ(points(field.getVectors(), 6), points(field.getBaseVectors(), 6));
  // Column 2 of row 1 is index 1 * 3 + 2 = 5, the last point.
  EXPECT_EQ(*field.getVector(2, 1), Point2F(4, 2));
}

TEST(VectorField, GridsTooSmallToSpaceAreRefused) {
  ConsoleCapture cap;
  GLRecorder rec;
  // A single column or row leaves no interval to divide the extent by. 40000 by 2 makes 80000
  // points, more than a U16 strip index can number.
  for (Point2I size : {Point2I(1, 5), Point2I(5, 1), Point2I(0, 0), Point2I(-3, 4), Point2I(40000, 2)}) {
    cap.clear();
    rec.clear();
    VectorField field(size, 10, 10, 0, VectorField::identityVectorFunction);
    EXPECT_TRUE(field.isEmpty()) << size.x << " " << size.y;
    ASSERT_EQ(cap.entries().size(), 1u) << size.x << " " << size.y;
    EXPECT_EQ(cap.entries()[0].level, 2);
    EXPECT_EQ(cap.entries()[0].text.rfind("VectorField::allocate - ", 0), 0u) << cap.entries()[0].text;
    field.renderField(true);
    field.renderVectors(1);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_FALSE(field.generateField(1, 1, 0, nullptr));
  }
}

TEST(VectorField, RenderDrawsOneStripPerRowPair) {
  VectorField field(Point2I(3, 3), 2, 4, 0, nullptr);
  GLRecorder rec;
  field.renderField(true);
  EXPECT_EQ(rec.callsTo("gluOrtho2D"), (std::vector<std::string>{"gluOrtho2D(0, 2, 0, 4)"}));
  // Three rows make two strips, each with 2 * 3 indices.
  EXPECT_EQ(rec.callsTo("glDrawElements"),
            (std::vector<std::string>(2, "glDrawElements(8, 6, 5123, ptr)")));
  EXPECT_EQ(rec.callsTo("glTexCoordPointer").size(), 2u);
  EXPECT_EQ(rec.callsTo("glPushMatrix").size(), rec.callsTo("glPopMatrix").size());

  // The debug view: the wireframe, then a line and a point for each of the nine.
  rec.clear();
  field.renderVectors(0.5f);
  EXPECT_EQ(rec.callsTo("glDrawElements").size(), 2u);
  // Each point costs two vertices for its line and one for its dot.
  EXPECT_EQ(rec.callsTo("glVertex2f").size(), 9u * 3u);
  EXPECT_EQ(rec.callsTo("glPushMatrix").size(), rec.callsTo("glPopMatrix").size());
}

TEST(VectorField, FileKeepsThePointsColumnByColumn) {
  const std::string dir = corvex::test::makeTempDir("vfield");
  const std::string path = dir + "/warp.vf";
  corvex::test::MainDirScope mainDir(dir);
  VectorField field(Point2I(2, 3), 1, 2, 0, shiftX);
  ASSERT_TRUE(field.saveField(path.c_str()));
  // After the two sizes come all three points of column 0, then those of column 1, although the
  // arrays in memory run row by row.
  EXPECT_EQ(corvex::test::readFile(path),
            fieldFile(2, 3, {0.5, 0, 0.5, 1, 0.5, 2, 1.5, 0, 1.5, 1, 1.5, 2}));

  VectorField loaded(path.c_str());
  EXPECT_EQ(loaded.getWidth(), 2);
  EXPECT_EQ(loaded.getHeight(), 3);
  EXPECT_EQ(points(loaded.getVectors(), 6), points(field.getVectors(), 6));
  EXPECT_EQ(loaded.getBaseVectors(), nullptr);  // not stored: the field is generated again to be drawn

  VectorField missing((dir + "/none.vf").c_str());
  EXPECT_TRUE(missing.isEmpty());
  // A folder in the file's place is left as it is.
  std::filesystem::create_directories(dir + "/taken.vf");
  corvex::test::writeFile(dir + "/taken.vf/keep", "x");
  EXPECT_FALSE(field.saveField((dir + "/taken.vf").c_str()));
  EXPECT_EQ(corvex::test::readFile(dir + "/taken.vf/keep"), "x");
  corvex::test::removeTree(dir);
}

TEST(VectorField, DamagedFilesAreRefusedAndTheFieldKept) {
  ConsoleCapture cap;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string good = fieldFile(2, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  // A complete file here is 8 header bytes plus 4 points of 8 bytes, 40 in all. In the last case
  // the product of the sizes wraps to 1 in 32 bits, so a check on a wrapped product would see a
  // tiny field.
  const Case cases[] = {
      {"empty", ""},
      {"half a header", good.substr(0, 6)},
      {"one column", fieldFile(1, 2, {1, 2, 3, 4})},
      {"no rows", fieldFile(2, 0, {})},
      {"negative width", fieldFile(-2, 2, {1, 2, 3, 4, 5, 6, 7, 8})},
      {"short by one number", good.substr(0, good.size() - 4)},
      {"size beyond the data", fieldFile(0x7fff, 0x7fff, {1, 2, 3, 4})},
      {"size overflowing", fieldFile(0x7fffffff, 0x7fffffff, {})},
  };
  for (const Case& c : cases) {
    cap.clear();
    // The 3 by 2 size differs from the file's 2 by 2, so a header applied before the data was
    // checked would show in the width.
    VectorField field(Point2I(3, 2), 4, 2, 0, nullptr);
    const Points before = points(field.getVectors(), 6);
    MemStream stream(U32(c.bytes.size()), const_cast<char*>(c.bytes.data()), true, false);
    EXPECT_FALSE(field.readField(stream)) << c.what;
    ASSERT_EQ(cap.entries().size(), 1u) << c.what;
    EXPECT_EQ(cap.entries()[0].level, 2) << c.what;
    EXPECT_EQ(cap.entries()[0].text.rfind("VectorField::readField - ", 0), 0u) << cap.entries()[0].text;
    EXPECT_EQ(field.getWidth(), 3) << c.what;
    EXPECT_EQ(points(field.getVectors(), 6), before) << c.what;
  }
  // The good one reads.
  VectorField field(Point2I(3, 2), 4, 2, 0, nullptr);
  MemStream stream(U32(good.size()), const_cast<char*>(good.data()), true, false);
  EXPECT_TRUE(field.readField(stream));
  // The file's second point, (3, 4), belongs to column 0 of row 1 and so lands at index 2.
  EXPECT_EQ(points(field.getVectors(), 4), (Points{{1, 2}, {5, 6}, {3, 4}, {7, 8}}));
}

}  // namespace
