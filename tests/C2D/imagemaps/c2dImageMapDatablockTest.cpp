/*
 * Checks image map datablocks where they differ from their base class, and how the global set they
 * share stands up to scripts. The tests work through evaluated script and console calls, then look
 * at the set, the script variables and the captured messages. No image is loaded: the maps use
 * LINK mode, whose compile fails here, and that failure is what drives the error callback.
 */
#include <gtest/gtest.h>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"

namespace c2dImageMapDatablockTest {

using corvex::test::SimTest;

class C2DImageMapDatablock : public SimTest {};

TEST_F(C2DImageMapDatablock, PointerTypeTakesOnlyImageMaps) {
  ConsoleBaseType* type = ConsoleBaseType::getType(Typec2dImageMapDatablockPtr);
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->isDatablock());
  EXPECT_STREQ(type->getTypeClassName(), "c2dImageMapDatablock");

  // PtrBase is a datablock of the parent class, which the narrower pointer type must still refuse.
  Con::evaluate("datablock c2dImageMapDatablock(PtrMap) { imageMode = LINK; };"
                "datablock c2dBaseDatablock(PtrBase) { x = 1; };");
  c2dImageMapDatablock* map = nullptr;
  ASSERT_TRUE(Sim::findObject("PtrMap", map));
  SimObjectPtr<c2dImageMapDatablock> ref;
  const char* name[] = {"PtrMap"};
  Con::setData(Typec2dImageMapDatablockPtr, &ref, 0, 1, name);
  EXPECT_EQ(ref.getObject(), map);
  EXPECT_EQ(std::string(Con::getData(Typec2dImageMapDatablockPtr, &ref, 0)), std::to_string(map->getId()));

  capture.clear();
  const char* base[] = {"PtrBase"};
  Con::setData(Typec2dImageMapDatablockPtr, &ref, 0, 1, base);
  EXPECT_TRUE(ref.isNull());
  EXPECT_EQ(linesWith("Object 'PtrBase' is not a member of the 'c2dImageMapDatablock' data block class").size(), 1u);
  // Filled again so that the empty string has something to clear.
  Con::setData(Typec2dImageMapDatablockPtr, &ref, 0, 1, name);
  const char* empty[] = {""};
  Con::setData(Typec2dImageMapDatablockPtr, &ref, 0, 1, empty);
  EXPECT_TRUE(ref.isNull());
  EXPECT_STREQ(Con::getData(Typec2dImageMapDatablockPtr, &ref, 0), "");
}

// Without GL every LINK compile fails; its callback deletes the next map in
// the set and makes a new one: the walk skips the first and leaves the
// second to the next walk.
TEST_F(C2DImageMapDatablock, RecompileAllSurvivesCallbacksThatChangeTheSet) {
  // The three maps are made before the callback is defined, so their own failed compiles leave no
  // trace in $walked. Later the callback appends each name as it is called, and its changes to the
  // set happen while the walk stands at WalkA.
  Con::evaluate(
      "datablock c2dImageMapDatablock(WalkA) { imageMode = LINK; };"
      "datablock c2dImageMapDatablock(WalkB) { imageMode = LINK; };"
      "datablock c2dImageMapDatablock(WalkC) { imageMode = LINK; };"
      "function onImageMapError(%name, %code, %text) {"
      "  $walked = $walked SPC %name;"
      "  if (%name $= \"WalkA\" && isObject(WalkB)) { WalkB.delete();"
      "    datablock c2dImageMapDatablock(WalkD) { imageMode = LINK; }; }"
      "}");
  Con::setVariable("$walked", "");
  capture.clear();
  // The walk reports WalkA; inside that callback WalkB goes and WalkD is added, which reports
  // WalkD at once; then the walk goes on to WalkC. The leading space comes from SPC joining onto
  // an empty variable.
  EXPECT_STREQ(callGlobal("recompileAllImageMaps").c_str(), "");
  // WalkD's own add reported it once, inside the callback.
  EXPECT_STREQ(Con::getVariable("$walked"), " WalkA WalkD WalkC");
  // Three maps, less WalkB, plus WalkD.
  EXPECT_EQ(c2dBaseDatablock::getGlobalSet().size(), 3u);
  EXPECT_EQ(linesWith("ImageMap(WalkC)SrcBitmap() Error: 'No LINK mode image-maps selected!' (21)").size(), 1u);
}

TEST_F(C2DImageMapDatablock, ScriptsCannotDeleteTheGlobalSet) {
  // The set is registered only while it has a member, so one is needed before a script can reach
  // it.
  Con::evaluate("datablock c2dBaseDatablock(Member) { x = 1; };");
  SimSet& set = c2dBaseDatablock::getGlobalSet();
  ASSERT_TRUE(set.isProperlyAdded());
  capture.clear();
  // Two attempts: deleting the set logs the refusal and keeps its member, and a second set made by
  // script never gets registered under its name.
  Con::evaluate("getC2DDatablockSet().delete(); new c2dDatablockSet(Second);");
  EXPECT_TRUE(set.isProperlyAdded());
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(linesWith("cannot be deleted").size(), 1u);
  EXPECT_EQ(Sim::findObject("Second"), nullptr);
}

}  // namespace c2dImageMapDatablockTest
