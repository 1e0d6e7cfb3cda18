// What an inspector row draws, read through the recording GL table: the
// field's name right-aligned in the caption column, 6 pixels short of the
// editor; a dynamic field's row draws no caption of its own.
#include <gtest/gtest.h>

#include <algorithm>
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
  // The corners of the text a row draws by itself (its children hidden):
  // text goes out as vertex arrays.
  std::vector<Point2I> captionCorners(GuiControl* row) {
    static const TextVertex* array = nullptr;
    static std::vector<Point2I>* out = nullptr;
    std::vector<Point2I> corners;
    out = &corners;
    glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { array = static_cast<const TextVertex*>(p); };
    glDrawArrays = [](GLenum, GLint first, GLsizei count) {
      for (GLint i = first; i < first + count; i++) out->push_back(Point2I(S32(array[i].x), S32(array[i].y)));
    };
    const Point2I offset = row->localToGlobalCoord(Point2I(0, 0));
    qglSetClipRect(RectI(Point2I(0, 0), Point2I(640, 480)));
    std::vector<SimObject*> children(row->begin(), row->end());
    for (SimObject* child : children) static_cast<GuiControl*>(child)->setVisible(false);
    row->onRender(offset, RectI(offset, row->getExtent()));
    qglFlushBitmaps();
    for (SimObject* child : children) static_cast<GuiControl*>(child)->setVisible(true);
    out = nullptr;
    return corners;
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

  const std::vector<Point2I> corners = captionCorners(row);
  ASSERT_FALSE(corners.empty()) << "no caption drawn";
  const Point2I origin = row->localToGlobalCoord(Point2I(0, 0));
  GFont* font = row->getControlProfile()->mFont.getPointer();
  ASSERT_NE(font, nullptr);
  const S32 width = S32(font->getStrWidth("internalName"));
  S32 least = corners[0].x, most = corners[0].x;
  for (const Point2I& c : corners) {
    least = std::min(least, c.x);
    most = std::max(most, c.x);
    EXPECT_GE(c.y, origin.y);
    EXPECT_LE(c.y, origin.y + row->getHeight());
  }
  // Right-aligned 6 pixels short of the caption column's edge (at 100),
  // give or take the glyphs' own side bearings.
  EXPECT_NEAR(least, origin.x + 100 - 6 - width, 2);
  EXPECT_NEAR(most, origin.x + 100 - 6, 2);

  // A dynamic field's row: its rename box shows the name instead.
  const std::string box = std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_loot_Rename";
  auto* rename = object<GuiControl>(box.c_str());
  ASSERT_NE(rename, nullptr);
  EXPECT_TRUE(captionCorners(rename->getParent()).empty());
}

// A row too narrow for its name in half of it: the caption column widens to
// hold the whole name, and the editor starts right of it.
TEST_F(InspectorDraw, ALongNameWidensTheCaptionColumnAndShowsWhole) {
  auto* bag = object<SimObject>("Bag");
  GuiControl* probe = object<GuiControl>("Insp");
  GFont* font = nullptr;
  {
    object<GuiInspector>("Insp")->inspect(bag);
    const std::string name = std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_internalName_Field";
    font = object<GuiControl>(name.c_str())->getParent()->getControlProfile()->mFont.getPointer();
  }
  ASSERT_NE(font, nullptr);
  const S32 textWidth = S32(font->getStrWidth("internalName"));
  const S32 rowWidth = textWidth + 8 + GuiInspectorField::kEditMinWidth + 5;
  ASSERT_LT(rowWidth / 2, textWidth + 8) << "the name must not fit in half the row";
  probe->setVisible(false);
  Con::evaluate(("new GuiInspector(Narrow) { profile = PlainProfile; extent = \"" + std::to_string(rowWidth + 4) +
                 " 480\"; };")
                    .c_str());
  auto* narrow = object<GuiInspector>("Narrow");
  content->addObject(narrow);
  narrow->inspect(bag);
  const std::string editName = std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_internalName_Field";
  auto* edit = object<GuiControl>(editName.c_str());
  ASSERT_NE(edit, nullptr);
  GuiControl* row = edit->getParent();
  ASSERT_EQ(row->getWidth(), rowWidth);

  const std::vector<Point2I> corners = captionCorners(row);
  ASSERT_FALSE(corners.empty()) << "no caption drawn";
  const Point2I origin = row->localToGlobalCoord(Point2I(0, 0));
  S32 least = corners[0].x, most = corners[0].x;
  for (const Point2I& c : corners) {
    least = std::min(least, c.x);
    most = std::max(most, c.x);
  }
  EXPECT_GE(least, origin.x) << "the name's start is cut off";
  EXPECT_LE(most, origin.x + edit->getPosition().x) << "the name runs under the editor";
  EXPECT_GE(edit->getWidth(), GuiInspectorField::kEditMinWidth);
}

}  // namespace guiInspectorDrawTest
