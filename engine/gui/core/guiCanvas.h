#pragma once
// The canvas as the application object sees it: the root of the GUI, bound to
// the window. The GUI framework derives the real canvas from this interface.
#include "platform/event.h"
#include "platform/types.h"

class GuiCanvas {
 public:
  virtual ~GuiCanvas() = default;
  // Prepares and clears the frame; unless preRenderOnly, draws the controls,
  // dialogs, tooltip and cursor, and swaps when bufferSwap is set.
  virtual void renderFrame(bool preRenderOnly, bool bufferSwap = true) { (void)preRenderOnly; (void)bufferSwap; }
  // True when the canvas used the event (the action maps then skip it).
  virtual bool processInputEvent(const InputEvent& event) { (void)event; return false; }
  virtual void processMouseMoveEvent(const MouseMoveEvent& event) { (void)event; }
  virtual void processScreenTouchEvent(const ScreenTouchEvent& event) { (void)event; }
  // Next frame redraws the whole window.
  virtual void resetUpdateRegions() {}
};

// The one canvas; null until script creates it.
extern GuiCanvas* Canvas;
