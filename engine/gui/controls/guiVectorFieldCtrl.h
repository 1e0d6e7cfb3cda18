#pragma once
// A test control for screen-space distortion: it keeps a copy of the screen
// under its rectangle (refreshed once per frame while it ticks), a vector
// field swirled around its centre and sized from a test texture, and draws a
// faint constant-colour tint over its rectangle.
#include <memory>

#include "gui/utility/guiTickCtrl.h"
#include "qgl/screenCopyTexture.h"
#include "qgl/textureManager.h"
#include "qgl/vectorField.h"

class GuiVectorFieldCtrl : public GuiTickCtrl {
  typedef GuiTickCtrl Parent;

 public:
  GuiVectorFieldCtrl();
  ~GuiVectorFieldCtrl() override;
  DECLARE_CONOBJECT(GuiVectorFieldCtrl);

  bool onAdd() override;
  void onRemove() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  // The swirl applied to each grid point's texture coordinate.
  static void swirl(S32 x, S32 y, VectorField* field, F32 extentX, F32 extentY, Point2F* vec);

  VectorField* getVectorField() const { return mVectorField.get(); }
  ScreenCopyTexture& getScreenCopy() { return mScreenCopy; }

 protected:
  void processTick() override;

 private:
  std::unique_ptr<VectorField> mVectorField;
  ScreenCopyTexture mScreenCopy;
  std::unique_ptr<TextureHandle> mTestTexture;
  F32 mBorderColor[4] = {0, 0, 0, 0};
};
