#pragma once
// Held by a container while it resizes the children it places itself.
// It counts one level of the resize walk's depth limit (past which the
// children are left as they are, with a console line), and while the
// container's whole rectangle, old and new, is marked for redrawing its
// children mark nothing of their own: they draw inside it, and each mark
// walks up to the canvas, once per control of a deep nest.
class GuiControl;
class SimObject;

class GuiChildPlacing {
 public:
  // `markedAfter`: the parent marks its new rectangle once the children are
  // placed, so its own marks meanwhile are left out too.
  GuiChildPlacing(const GuiControl* parent, bool parentMarked, bool markedAfter = false);
  ~GuiChildPlacing();
  GuiChildPlacing(const GuiChildPlacing&) = delete;
  GuiChildPlacing& operator=(const GuiChildPlacing&) = delete;
  // False past the depth limit: the children are to be left alone.
  explicit operator bool() const { return mDepthOk; }

 private:
  const SimObject* mOuterMarked;
  const SimObject* mOuterMarkedAfter;
  bool mDepthOk;
};
