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
  GuiChildPlacing(const GuiControl* parent, bool parentMarked);
  ~GuiChildPlacing();
  GuiChildPlacing(const GuiChildPlacing&) = delete;
  GuiChildPlacing& operator=(const GuiChildPlacing&) = delete;
  // False past the depth limit: the children are to be left alone.
  explicit operator bool() const { return mDepthOk; }

 private:
  const SimObject* mOuterMarked;
  bool mDepthOk;
};
