#pragma once
// A canvas that can draw the previous screen again through a deformed grid:
// when started it copies the screen, then for 101 ticks draws the copy warped
// through its vector field and copies the result again after each frame.
// Made in place of the plain canvas by "createEffectCanvas". Nothing in the
// engine starts the effect yet (no field or method sets the start request),
// so this canvas renders as the plain one and always swaps.
#include <memory>

#include "core/color.h"
#include "core/iTickable.h"
#include "gui/core/guiCanvas.h"
#include "qgl/screenCopyTexture.h"
#include "qgl/vectorField.h"

class GuiEffectCanvas : public GuiCanvas, public virtual ITickable {
  typedef GuiCanvas Parent;

 public:
  // The effect lasts this many ticks.
  static constexpr S32 EffectTicks = 101;

  GuiEffectCanvas();
  ~GuiEffectCanvas() override;
  DECLARE_CONOBJECT(GuiEffectCanvas);

  // Swaps on every frame, also on frames the main loop only clears.
  void renderFrame(bool preRenderOnly, bool bufferSwap = true) override;
  void setContentControl(GuiControl* gui) override;
  // Follows the window: the copy takes the canvas's rectangle and the grid
  // is generated again over the part of the texture the window fills.
  virtual void resizeEffect();

  bool isEffectActive() const { return mEffectActive; }
  S32 getEffectTicks() const { return mEffectTicks; }
  const Point2I& getLastWindowSize() const { return mLastWindowSize; }
  const VectorField& getVectorField() const { return *mVectorField; }
  const ScreenCopyTexture& getScreenCopy() const { return mScreenCopy; }

 protected:
  void interpolateTick(F32) override {}
  void processTick() override;
  void advanceTime(F32) override {}

  bool mEffectActive = false;
  bool mShowVectors = false;
  bool mRecaptureRequest = false;
  bool mStartRequest = false;
  S32 mEffectTicks = 0;
  std::unique_ptr<VectorField> mVectorField;
  ScreenCopyTexture mScreenCopy;
  ColorF mEffectColor{1.0f, 0.0f, 0.0f, 1.0f};
  Point2I mLastWindowSize{320, 320};
};
