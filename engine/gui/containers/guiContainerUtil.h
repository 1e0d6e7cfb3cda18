#pragma once
// Small helpers shared by the containers.
#include "console/console.h"
#include "core/color.h"
#include "gui/core/guiControl.h"

class GFont;
struct TextureObject;

// Extents that come from script can be zero or negative: such a component
// becomes the control's minimum extent on that axis (at least 1), with an
// error line that begins with `where` ("GuiWindowCtrl::resize").
inline Point2I guiCheckedExtent(const GuiControl* ctrl, const char* where, const Point2I& extent) {
  if (extent.x > 0 && extent.y > 0) return extent;
  Point2I fixed = extent;
  if (fixed.x <= 0) fixed.x = ctrl->getMinExtent().x > 0 ? ctrl->getMinExtent().x : 1;
  if (fixed.y <= 0) fixed.y = ctrl->getMinExtent().y > 0 ? ctrl->getMinExtent().y : 1;
  Con::errorf("%s - invalid extent %d %d, using %d %d", where, extent.x, extent.y, fixed.x, fixed.y);
  return fixed;
}

// A byte colour as the float colour the drawing modulation takes.
inline ColorF guiColorF(const ColorI& c) {
  return ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
}

// The header cell of the pane and the form: the wider and taller of bitmap
// pieces 0 and 1, at least the font's height; 20 x 20 without pieces.
Point2I guiHeaderThumbSize(GuiControlProfile* profile, GFont* font);

// The bar of the pane and form headers from pieces 2 (left end), 3 (stretched
// middle) and 4 (right end), from startX to endX, centred on a header that
// begins at top and is headerHeight high.
void guiRenderHeaderBar(GuiControlProfile* profile, S32 startX, S32 endX, S32 top, S32 headerHeight);

// What a container's last whole layout left of its list of children, so that
// a child appended after it can be placed alone, where the whole layout would
// put it. The layout holds while no child was added or taken since, none
// was moved, sized or hidden through its fields, and the last child is as
// the layout left it; each container checks its own settings besides.
struct GuiAppendedLayout {
  bool valid = false;
  U32 count = 0;            // list size, with the last object, when it ran
  // The last child's serial: ids are reused (message and data-block ids) and
  // so may be addresses, serials never, so a deleted child matches nothing.
  U64 lastSerial = 0;
  RectI lastBounds;                 // the last child as the layout left it
  bool lastVisible = false;
  U32 fieldEpoch = 0;

  // Records the layout that ran over `count` children ending with the one of
  // serial `lastSerial` (0 for an empty list); it holds only if the list is still
  // that one and `settled` is true. The layout's callbacks may have deleted
  // that child: it is looked for in the list, never reached through a
  // pointer kept across them.
  void note(const GuiControl& container, U32 count, U64 lastSerial, bool settled);
  // Whether `obj`, just appended to the container, follows the children the
  // last layout placed, with nothing changed under it.
  bool holdsFor(const GuiControl& container, SimObject* obj) const;
};
