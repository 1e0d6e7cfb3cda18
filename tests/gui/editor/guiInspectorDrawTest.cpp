// What an inspector row draws, read through the recording GL table: the
// field's name right-aligned in the caption column, 6 pixels short of the
// editor; a dynamic field's row draws no caption of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorField.h"
#include "qgl/gFont.h"

namespace guiInspectorDrawTest {
using namespace corvex::test;

class InspectorDraw : public ControlsDraw {
 protected:
  void SetUp() override {
    ControlsDraw::SetUp();
    for (const char* name : {"GuiDefaultProfile", "GuiTransparentProfile", "GuiInspectorGroupProfile",
                             "GuiInspectorFieldProfile", "GuiInspectorTextEditProfile",
                             "GuiInspectorTextEditRightProfile", "InspectorTypeEnumProfile",
                             "InspectorTypeCheckboxProfile", "GuiInspectorTypeFileNameProfile"})
      pieceProfile(name, 0);
    Con::evaluate(
        "new GuiInspector(Insp) { profile = PlainProfile; extent = \"204 480\"; };"
        "new ScriptObject(Bag) { loot = 1; };");
    content->addObject(object<GuiControl>("Insp"));
  }
  // The glyph quads a row draws by itself (its children left out).
  std::vector<Point2I> captionQuads(GuiControl* row) {
    quads();
    const Point2I offset = row->localToGlobalCoord(Point2I(0, 0));
    qglSetClipRect(RectI(Point2I(0, 0), Point2I(640, 480)));
    // Only the row: its children draw their own text.
    std::vector<SimObject*> children(row->begin(), row->end());
    for (SimObject* child : children) static_cast<GuiControl*>(child)->setVisible(false);
    row->onRender(offset, RectI(offset, row->getExtent()));
    for (SimObject* child : children) static_cast<GuiControl*>(child)->setVisible(true);
    return quads();
  }
};

TEST_F(InspectorDraw, CaptionIsRightAlignedInTheLeftHalf) {
  auto* insp = object<GuiInspector>("Insp");
  auto* bag = object<SimObject>("Bag");
  insp->inspect(bag);
  const std::string editName = std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_internalName_Field";
  auto* edit = object<GuiControl>(editName.c_str());
  ASSERT_NE(edit, nullptr);
  GuiControl* row = edit->getParent();
  ASSERT_EQ(row->getWidth(), 200);

  const std::vector<Point2I> glyphs = captionQuads(row);
  ASSERT_EQ(glyphs.size(), std::string("internalName").size());
  const Point2I origin = row->localToGlobalCoord(Point2I(0, 0));
  GFont* font = row->getControlProfile()->mFont.getPointer();
  ASSERT_NE(font, nullptr);
  const S32 width = S32(font->getStrWidth("internalName"));
  const S32 left = origin.x + 100 - width - 6;
  for (const Point2I& g : glyphs) {
    EXPECT_GE(g.x, left - 2);
    EXPECT_LT(g.x, origin.x + 100 - 6);
    EXPECT_GE(g.y, origin.y);
    EXPECT_LT(g.y, origin.y + row->getHeight());
  }
  EXPECT_LE(glyphs.front().x, left + 2) << "the first glyph starts where the right-aligned text begins";

  // A dynamic field's row: its rename box shows the name instead.
  const std::string box = std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_loot_Rename";
  auto* rename = object<GuiControl>(box.c_str());
  ASSERT_NE(rename, nullptr);
  EXPECT_TRUE(captionQuads(rename->getParent()).empty());
}

}  // namespace guiInspectorDrawTest
