// Key graphs: the edge cases of their operations with exact values and
// messages, the evaluation against an independent Python model, and the
// "2DGF" record against bytes written by Python on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "C2D/particles/c2dGraphField.h"
#include "console/simTestUtil.h"
#include "core/memStream.h"
#include "math/mRandom.h"
#include "testUtil.h"

namespace c2dGraphFieldTest {

using corvex::test::SimTest;

class GraphField : public SimTest {
 protected:
  // Collects the captured console lines of level 1 in the order they were printed, so tests can
  // compare exact text and sequence.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& l : capture.entries())
      if (l.level == 1) out.push_back(l.text);
    return out;
  }
};

// Reads two digits per byte, so 4b gives 75. A single digit left at the end is ignored.
std::vector<U8> fromHex(const std::string& hex) {
  std::vector<U8> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(U8(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes the high half of each byte first, in lower case. Comparing records as text makes a
// mismatch readable in the failure output.
std::string toHex(const U8* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// A failing script is recorded together with its output, but the text is still returned. Callers
// must check for themselves that they got the data they need.
std::string pythonOutput(const std::string& script, const std::string& args = "") {
  std::string out;
  const int rc = corvex::test::runCommand("python3 '" CORVEX_SOURCE_DIR "/tests/C2D/particles/" + script + "' " + args, &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

TEST_F(GraphField, SetBoundsCorrectsItsArgumentsWithWarnings) {
  struct Case {
    F32 maxTime, minValue, maxValue, defaultValue;
    F32 expMaxTime, expMin, expMax, expDefault;
    std::vector<std::string> messages;
  };
  // The first row breaks three rules at once: the maximum time 0 becomes 1, the empty range 5 to 5
  // is widened to 5.001, and the default 7 falls back to the minimum 5. The second row has its
  // limits swapped.
  const Case cases[] = {
      {0, 5, 5, 7, 1, 5, 5.001f, 5,
       {"c2dGraphField::setBounds() - Max Time is not valid! (maxTime:0.000000",
        "c2dGraphField::setBounds() - Value Range has no scale! (minValue:5.000000 / maxValue:5.000000)",
        "c2dGraphField::setBounds() - Default Value is out of range! (minValue:5.000000 / maxValue:5.001000 / "
        "defaultValue:7.000000)"}},
      {10, 100, 0, 50, 10, 0, 100, 50,
       {"c2dGraphField::setBounds() - Value Range is not normalised! (minValue:100.000000 / maxValue:0.000000)"}},
      {-2, -1, 1, 0.5f, 1, -1, 1, 0.5f, {"c2dGraphField::setBounds() - Max Time is not valid! (maxTime:-2.000000"}},
      {1000, 0, 1000, 10, 1000, 0, 1000, 10, {}},
  };
  for (const Case& c : cases) {
    // Messages are compared as a complete list, so those of the previous row have to go first.
    capture.clear();
    c2dGraphField g;
    // This key is here to be lost: setting the bounds replaces the keys with a single one at time
    // 0 that holds the default.
    g.addDataKey(0.5f, 3.0f);
    g.setValueScale(2.0f);
    EXPECT_EQ(g.setBounds(c.maxTime, c.minValue, c.maxValue, c.defaultValue), 0);
    EXPECT_EQ(g.getMaxTime(), c.expMaxTime);
    EXPECT_EQ(g.getMinValue(), c.expMin);
    EXPECT_EQ(g.getMaxValue(), c.expMax);
    EXPECT_EQ(g.getDefaultValue(), c.expDefault);
    ASSERT_EQ(g.getDataKeyCount(), 1u);
    EXPECT_EQ(g.getDataKeyTime(0), 0.0f);
    EXPECT_EQ(g.getDataKeyValue(0), c.expDefault);
    EXPECT_EQ(g.getValueScale(), 2.0f) << "the scale is not touched";
    EXPECT_EQ(warnings(), c.messages);
  }
}

TEST_F(GraphField, ANewGraphHoldsOneKeyAndANeverUsedSaveKey) {
  c2dGraphField g;
  EXPECT_EQ(g.getDataKeyCount(), 1u);
  EXPECT_EQ(g.getGraphValue(0.7f), 0.0f);
  EXPECT_EQ(g.getMaxTime(), 1.0f);
  EXPECT_EQ(g.getMaxValue(), 1.0f);
  // The starting value differs from the keys 3 and 4 used in the save test, where a repeated key
  // writes nothing.
  EXPECT_EQ(g.getLastSaveKey(), -1);
}

TEST_F(GraphField, EvaluatesKeysRepeatsAndTimesOutsideTheSpan) {
  c2dGraphField g;
  g.setBounds(10, 0, 100, 0);
  EXPECT_EQ(g.getGraphValue(4.0f), 0.0f) << "a single key holds everywhere";
  g.setValueScale(3.0f);
  EXPECT_EQ(g.getGraphValue(-7.0f), 0.0f);
  g.setBounds(10, 0, 100, 4);
  // The only key holds the default 4, and the scale of 3 makes it 12.
  EXPECT_EQ(g.getGraphValue(9.0f), 12.0f);
  g.setValueScale(1.0f);
  // The return value is the index of the new key. The graph now rises from 4 at time 0 to 100 at
  // time 10.
  EXPECT_EQ(g.addDataKey(10, 100), 1);
  struct Point {
    F32 repeat, time, value;
  };
  // Halfway gives 4 + 96 / 2 = 52. A repeat of 1 doubles the time, so 2.5 is read at 5. Times
  // before the first key, and NaN, take the first value; without repeat, times past the end hold
  // the last.
  const Point points[] = {{0, 5, 52},  {0, 10, 100}, {0, 20, 100}, {0, -3, 4}, {0, NAN, 4},
                          {1, 2.5f, 52}, {1, 5, 100}, {1, INFINITY, 100}, {0, -INFINITY, 4}};
  for (const Point& p : points) {
    g.setTimeRepeat(p.repeat);
    EXPECT_NEAR(g.getGraphValue(p.time), p.value, 0.01f) << "repeat " << p.repeat << " at " << p.time;
  }
  g.setTimeRepeat(1);
  // Doubled, 7.5 becomes 15 and wraps to 5, so the middle value comes round again.
  EXPECT_NEAR(g.getGraphValue(7.5f), 52.0f, 0.02f);
}

TEST_F(GraphField, KeyOperationsAndTheirRefusals) {
  c2dGraphField g;
  g.setBounds(10, 0, 100, 1);
  capture.clear();
  EXPECT_EQ(g.addDataKey(5, 50), 1);
  // Keys stay sorted by time, so this one goes in before the key at 5 and moves it to index 2.
  EXPECT_EQ(g.addDataKey(2, 20), 1);
  EXPECT_EQ(g.addDataKey(5, 55), 2) << "same time: the value changes";
  EXPECT_EQ(g.getDataKeyCount(), 3u);
  EXPECT_EQ(g.getDataKeyValue(2), 55.0f);
  EXPECT_EQ(g.addDataKey(10, 7), 3) << "maxTime itself is accepted";
  // The key is inserted before the one at time 0, which moves to index 1. The graph now has five
  // keys.
  EXPECT_EQ(g.addDataKey(-1, 9), 0) << "a negative time takes index 0";
  EXPECT_EQ(g.addDataKey(10.001f, 1), -1);
  EXPECT_EQ(g.addDataKey(NAN, 1), -1);
  EXPECT_EQ(g.addDataKey(1, NAN), -1);
  EXPECT_EQ(g.addDataKey(1, INFINITY), -1);
  // Index 0 is protected whatever its time, so a graph can never lose its last key.
  EXPECT_FALSE(g.removeDataKey(0));
  // With five keys the highest index is 4, and that is the number the message gives.
  EXPECT_FALSE(g.removeDataKey(5));
  EXPECT_FALSE(g.setDataKeyValue(5, 1));
  EXPECT_FALSE(g.setDataKeyValue(1, NAN));
  // Reading past the end warns and gives zeros, so it looks like a key at time 0 with value 0.
  EXPECT_EQ(g.getDataKeyValue(9), 0.0f);
  EXPECT_EQ(g.getDataKeyTime(9), 0.0f);
  const c2dGraphField::DataKey none = g.getDataKeyNode(9);
  EXPECT_EQ(none.time, 0.0f);
  EXPECT_EQ(none.value, 0.0f);
  EXPECT_FALSE(g.setTimeRepeat(-1));
  EXPECT_FALSE(g.setTimeRepeat(NAN));
  EXPECT_FALSE(g.setValueScale(-0.5f));
  EXPECT_FALSE(g.setValueScale(INFINITY));
  // One message for each refused call, in the order of the calls above. The accepted calls must
  // print nothing.
  const std::vector<std::string> expected = {
      "c2dGraphField::addDataKey() - Time is out of bounds! (time:10.001000)",
      "c2dGraphField::addDataKey() - Time is out of bounds! (time:nan)",
      "c2dGraphField::addDataKey() - Invalid Value! (value:nan)",
      "c2dGraphField::addDataKey() - Invalid Value! (value:inf)",
      "removeDataKey() - Cannot remove first Data-Key!",
      "removeDataKey() - Index out of range! (5 of 4)",
      "setDataKeyValue() - Index out of range! (5 of 4)",
      "setDataKeyValue() - Invalid Value! (nan)",
      "getDataKeyValue() - Index out of range! (9 of 4)",
      "getDataKeyTime() - Index out of range! (9 of 4)",
      "getDataKeyNode() - Index out of range! (9 of 4)",
      "c2dGraphField::setTimeRepeat() - Invalid Time Repeat! (-1.000000)",
      "c2dGraphField::setTimeRepeat() - Invalid Time Repeat! (nan)",
      "c2dGraphField::setValueScale() - Invalid Value Scale! (-0.500000)",
      "c2dGraphField::setValueScale() - Invalid Value Scale! (inf)"};
  EXPECT_EQ(warnings(), expected);
  // Nothing refused changed the graph.
  ASSERT_EQ(g.getDataKeyCount(), 5u);
  const F32 times[] = {-1, 0, 2, 5, 10}, values[] = {9, 1, 20, 55, 7};
  for (U32 i = 0; i < 5; ++i) {
    EXPECT_EQ(g.getDataKeyTime(i), times[i]);
    EXPECT_EQ(g.getDataKeyValue(i), values[i]);
  }
  EXPECT_EQ(g.getTimeRepeat(), 0.0f);
  EXPECT_EQ(g.getValueScale(), 1.0f);

  EXPECT_TRUE(g.setTimeRepeat(2));
  EXPECT_EQ(g.getTimeRepeat(), 2.0f);
  // The stored form is the repeat plus one, the factor that the time is multiplied by.
  EXPECT_EQ(g.getStoredTimeRepeat(), 3.0f);
  EXPECT_TRUE(g.removeDataKey(4)) << "the last index";
  EXPECT_EQ(g.getDataKeyCount(), 4u);
  EXPECT_EQ(g.getDataKeyValue(3), 55.0f);
  EXPECT_TRUE(g.setDataKeyValue(3, 500)) << "not checked against the bounds";
  g.clearDataKeys();
  EXPECT_EQ(g.getDataKeyCount(), 1u);
  // Clearing puts back one key with the default value, here 1, not an empty graph.
  EXPECT_EQ(g.getDataKeyValue(0), 1.0f);
}

TEST_F(GraphField, CopyToTakesBoundsSettingsAndKeys) {
  c2dGraphField a, b;
  a.setBounds(10, -5, 20, 3);
  a.addDataKey(2.5f, 7);
  a.addDataKey(10, -4);
  a.setTimeRepeat(2);
  a.setValueScale(1.5f);
  // The target starts with other bounds, so values left over from it would show in the checks.
  b.setBounds(1, 0, 1, 0);
  a.copyTo(b);
  ASSERT_EQ(b.getDataKeyCount(), 3u);
  EXPECT_EQ(b.getMaxTime(), 10.0f);
  EXPECT_EQ(b.getMinValue(), -5.0f);
  EXPECT_EQ(b.getDefaultValue(), 3.0f);
  EXPECT_EQ(b.getTimeRepeat(), 2.0f);
  EXPECT_EQ(b.getValueScale(), 1.5f);
  EXPECT_EQ(b.getDataKeyValue(0), 3.0f) << "key 0 is replaced";
  // The steps run from before the first key to beyond the maximum time and mostly fall between
  // keys. Equality is exact because both graphs should compute from the same numbers.
  for (F32 t = -1; t < 12; t += 0.37f) EXPECT_EQ(a.getGraphValue(t), b.getGraphValue(t));
}

TEST_F(GraphField, EvaluatorsDrawOnceFromTheSceneGenerator) {
  c2dGraphField base, var, scale;
  base.setBounds(10, 0, 100, 40);
  var.setBounds(10, 0, 100, 20);
  scale.setBounds(10, 0, 10, 2);
  MRandomLCG& rng = MRandom::scene();
  const S32 seed = rng.getState();
  // A second generator started from the same state predicts the draws without disturbing the
  // shared one.
  MRandomLCG copy(seed);
  const F32 r = copy.randF();
  // The variation is centred on the base: 20 around 40 gives values from 30 to 50.
  EXPECT_EQ(evaluateBaseVariation(base, var, 1, false, 0), (40 + r * 20) - 10);
  // Equal states show that exactly one number was drawn, which keeps later users of the shared
  // generator in step.
  EXPECT_EQ(rng.getState(), copy.getState());
  const F32 r2 = copy.randF();
  EXPECT_EQ(evaluateBaseVariationScaled(base, var, scale, 1, false, 0), ((40 + r2 * 20) - 10) * 2);
  const F32 r3 = copy.randF();
  // Both scales are 2, so the value lies between 120 and 200. With wrap it is reduced by the
  // remainder of 7 and not first clamped to the base's 100.
  EXPECT_EQ(evaluateBaseVariationScaledLife(base, var, scale, scale, 1, 0.5f, true, 7),
            std::fmod(((40 + r3 * 20) - 10) * 2 * 2, 7.0f));
  EXPECT_EQ(rng.getState(), copy.getState());
  // Clamped to the base graph without wrap, the sign of the value kept with it.
  base.setBounds(10, 0, 30, 30);
  // The unclamped value is between 40 and 80, always above the new maximum of 30.
  EXPECT_EQ(evaluateBaseVariationScaled(base, var, scale, 1, false, 0), 30.0f);
  base.setBounds(10, -100, 100, -50);
  // The value is around -50, and the remainder keeps its sign.
  EXPECT_LT(evaluateBaseVariation(base, var, 1, true, 7), 0.0f);
  // NaN fails every comparison, so a defined result is needed: the minimum.
  EXPECT_EQ(base.clampValue(NAN), -100.0f);
}

// Each line holds six settings, a key count, that many time and value pairs, then the time to
// evaluate and the expected result. Reading must follow this order exactly.
TEST_F(GraphField, EvaluationEqualsTheModelExactly) {
  std::istringstream in(pythonOutput("graphModel.py", "480"));
  std::string line;
  U32 cases = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    // Going through strtof accepts words such as nan and inf, which reading a float straight from
    // the stream would reject.
    auto next = [&] {
      std::string w;
      f >> w;
      return std::strtof(w.c_str(), nullptr);
    };
    const F32 maxTime = next(), lo = next(), hi = next(), def = next(), repeat = next(), scale = next();
    U32 n = 0;
    f >> n;
    c2dGraphField g;
    g.setBounds(maxTime, lo, hi, def);
    for (U32 k = 0; k < n; ++k) {
      // Two declarations fix the reading order. As arguments of one call the two reads could
      // happen in either order.
      const F32 t = next(), v = next();
      g.addDataKey(t, v);
    }
    g.setTimeRepeat(repeat);
    g.setValueScale(scale);
    const F32 time = next(), expected = next();
    const F32 got = g.getGraphValue(time);
    EXPECT_EQ(got, expected) << line;
    ++cases;
  }
  // Without this count, a script that printed nothing would let the test pass without checking a
  // single case.
  EXPECT_EQ(cases, 480u) << "python3 did not produce the cases";
}

// ---- the "2DGF" record ---------------------------------------------------------------------

struct Records {
  std::vector<U8> v2, v1;
};

// Each line of the script's output is a name and a hex string. A name other than v2 is stored as
// v1, and missing output leaves the vectors empty.
Records pythonRecords() {
  Records r;
  std::istringstream in(pythonOutput("graphRecords.py"));
  std::string name, hex;
  while (in >> name >> hex) (name == "v2" ? r.v2 : r.v1) = fromHex(hex);
  return r;
}

// These settings must stay the same as those the Python script writes, since the saved bytes are
// compared with its record. With the key at time 0 the graph has three keys.
void buildRecordGraph(c2dGraphField& g) {
  g.setBounds(10, -5, 20, 3);
  g.addDataKey(2.5f, 7);
  g.addDataKey(10, -4);
  g.setTimeRepeat(2);
  g.setValueScale(1.5f);
}

bool load(c2dGraphField& g, const std::vector<U8>& bytes) {
  // The stream takes a writable buffer, so the record is copied; the copy lives until the load has
  // finished.
  std::vector<U8> copy = bytes;
  MemStream s(U32(copy.size()), copy.data(), true, false);
  c2dLoadedObjects loaded;
  return g.loadStream(s, nullptr, loaded, false);
}

TEST_F(GraphField, RecordBytesEqualAnIndependentWriterAndSaveOncePerKey) {
  const Records py = pythonRecords();
  ASSERT_FALSE(py.v2.empty());
  c2dGraphField g;
  buildRecordGraph(g);
  std::vector<U8> buffer(256);
  MemStream s(U32(buffer.size()), buffer.data());
  ASSERT_TRUE(g.saveStream(s, 3, 0));
  // The position after one save is the length of a record, 60 bytes, so the buffer of 256 has room
  // for the two written here.
  const U32 once = s.getPosition();
  EXPECT_EQ(toHex(buffer.data(), once), toHex(py.v2.data(), py.v2.size()));
  EXPECT_TRUE(g.saveStream(s, 3, 0));
  EXPECT_EQ(s.getPosition(), once) << "the same key writes nothing";
  EXPECT_TRUE(g.saveStream(s, 4, 0));
  // A new save key writes the full record again.
  EXPECT_EQ(s.getPosition(), 2 * once);
}

TEST_F(GraphField, RecordsOfBothVersionsRead) {
  const Records py = pythonRecords();
  c2dGraphField reference;
  buildRecordGraph(reference);
  c2dGraphField v2, v1;
  ASSERT_TRUE(load(v2, py.v2));
  ASSERT_TRUE(load(v1, py.v1));
  EXPECT_EQ(v2.getValueScale(), 1.5f);
  // The older record carries no value scale, so the graph reads as unscaled.
  EXPECT_EQ(v1.getValueScale(), 1.0f);
  for (c2dGraphField* g : {&v2, &v1}) {
    ASSERT_EQ(g->getDataKeyCount(), 3u);
    EXPECT_EQ(g->getTimeRepeat(), 2.0f);
    EXPECT_EQ(g->getMaxTime(), 10.0f);
    EXPECT_EQ(g->getMinValue(), -5.0f);
    EXPECT_EQ(g->getMaxValue(), 20.0f);
    for (U32 i = 0; i < 3; ++i) EXPECT_EQ(g->getDataKeyValue(i), reference.getDataKeyValue(i));
  }
  EXPECT_TRUE(warnings().empty());
}

TEST_F(GraphField, DamagedRecordsAreRefused) {
  const Records py = pythonRecords();
  // Eight bytes of identifier and version, seven fields of four bytes, then three keys of eight:
  // 60 in all. The offsets below depend on this layout.
  ASSERT_EQ(py.v2.size(), 8u + 4u * 7u + 3u * 8u);
  // Cut inside every field.
  for (size_t cut = 0; cut < py.v2.size(); cut += 4) {
    c2dGraphField g;
    EXPECT_FALSE(load(g, std::vector<U8>(py.v2.begin(), py.v2.begin() + cut))) << "cut at " << cut;
    // Even after a refused load the graph keeps a key, so it can still be evaluated.
    EXPECT_GE(g.getDataKeyCount(), 1u);
  }
  // A NaN in any float field, header to last key.
  const U32 nanBits = 0x7FC00000u;
  for (size_t at = 8; at < py.v2.size(); at += 4) {
    // The count at offset 32 is an integer, so a NaN pattern there would only be a large number;
    // that case comes separately below.
    if (at == 8 + 4 * 6) continue;  // the key count
    std::vector<U8> bad = py.v2;
    memcpy(&bad[at], &nanBits, 4);
    c2dGraphField g;
    EXPECT_FALSE(load(g, bad)) << "NaN at " << at;
    // A refusal must not leave part of the bad data behind as a key value.
    for (U32 i = 0; i < g.getDataKeyCount(); ++i) EXPECT_TRUE(std::isfinite(g.getDataKeyValue(i)));
  }
  std::vector<U8> many = py.v2;
  // The record holds only three keys, so a count this large has to be refused instead of being
  // believed.
  const U32 huge = 0xFFFFFFFFu;
  memcpy(&many[8 + 4 * 6], &huge, 4);
  c2dGraphField g;
  EXPECT_FALSE(load(g, many));
  std::vector<U8> badId = py.v2;
  badId[0] = 'X';
  EXPECT_FALSE(load(g, badId));
  std::vector<U8> badVersion = py.v2;
  // Offset 4 is the low byte of the version, so the record now claims version 3.
  badVersion[4] = 3;
  // The loads before this one may have printed messages of their own.
  capture.clear();
  EXPECT_FALSE(load(g, badVersion));
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dGraphField::loadStream() - Could not find handler for Version 3!"});
}

// The particle system's sets and the named-graph table.
TEST_F(GraphField, TheTableFindsNamesWithoutRegardToCase) {
  // The table hands back the address of the graph it was given, so the sets are declared first and
  // outlive it.
  c2dGraphField_BV bv;
  c2dGraphField_B b;
  c2dGraphTable table;
  table.add("sizex_base", bv.base);
  table.add("sizex_var", bv.variation);
  table.add("visibility_scale", b.graph);
  EXPECT_STREQ(table.getSelectedName(), "");
  EXPECT_TRUE(table.select("SIZEX_BASE"));
  EXPECT_EQ(table.getSelected(), &bv.base);
  EXPECT_STREQ(table.getSelectedName(), "sizex_base");
  EXPECT_FALSE(table.select("nosuchgraph"));
  // A failed selection clears the selected graph but leaves the last name that was found.
  EXPECT_EQ(table.getSelected(), nullptr);
  EXPECT_STREQ(table.getSelectedName(), "sizex_base");
  c2dGraphField_B other;
  b.graph.setBounds(5, 0, 9, 4);
  // The copy goes from the object to its argument: the other graph starts at 0 and must now give
  // the default 4.
  b.copy(other);
  EXPECT_EQ(other.graph.getGraphValue(1), 4.0f);
}

}  // namespace c2dGraphFieldTest
