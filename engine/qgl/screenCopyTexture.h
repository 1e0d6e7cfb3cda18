#pragma once
// A texture holding a copy of a rectangle of the window as last drawn: the
// back buffer's rectangle is copied into it with glCopyTexSubImage2D, so that
// effects can draw the screen again through the texture (warped through a
// vector field, for example). It can also render a GUI control into itself.
//
// The texture cannot be rebuilt from a file: a texture kill drops it and the
// resurrect makes an empty one of the same size, filled again by the next
// copyScreen.
//
// Copies happen inside frame rendering, while the back buffer holds the frame:
// the canvas copies every instance on the pending list after rendering and
// before the swap (copyPendingScreens).
#include <memory>
#include <vector>

#include "console/simObject.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"

class GuiControl;
class TextureHandle;

class ScreenCopyTexture {
 public:
  ScreenCopyTexture();
  explicit ScreenCopyTexture(const RectI& rect);
  explicit ScreenCopyTexture(GuiControl* control);
  ~ScreenCopyTexture();
  ScreenCopyTexture(const ScreenCopyTexture&) = delete;
  ScreenCopyTexture& operator=(const ScreenCopyTexture&) = delete;

  // The window rectangle to copy, in window pixels with y down. Makes the
  // texture when there is none, and a larger one when the rectangle outgrows it.
  void setScreenRect(const RectI& rect);
  // Copies the rectangle of the back buffer into the texture; nothing before
  // the first setScreenRect or while there is no texture.
  void copyScreen();
  // A counted handle to the texture (null while there is none).
  TextureHandle getTextureHandle() const;

  // Null is ignored. The control joins the owner-control registry.
  void setOwnerControl(GuiControl* control);
  // Renders the control (null: the owner control) into the window over its
  // rectangle and copies that into the texture. With keepBackground the
  // window content under the control is saved first and drawn back after.
  void renderControl(GuiControl* control, bool keepBackground);

  // The secondary copy keeps the window content under the rectangle.
  void enableBackgroundCopy(bool enable);
  void copyBackground();
  void drawBackground();

  // Renders and copies every registered owner control.
  static void refreshOwnerControls();
  void addToCopyRegistry();
  void removeFromCopyRegistry();
  static void copyRegisteredScreens();
  // The pending list: copied once, at the next copyPendingScreens, which the
  // canvas calls after rendering a frame and before swapping buffers.
  void addToPendingList();
  static void copyPendingScreens();

  // Window rectangle in GL window coordinates (y up from the bottom).
  const RectI& getScreenRect() const { return mScreenRect; }
  const Point2I& getTextureSize() const { return mTextureSize; }
  // Screen x, rectangle height / texture height, rectangle width / texture
  // width, screen y (y down).
  const F32* getTexCoordScale() const { return mTexCoordScale; }
  bool hasUpdateRect() const { return mHasUpdateRect; }
  GuiControl* getOwnerControl() const;
  ScreenCopyTexture* getSecondaryCopy() const { return mSecondaryCopy.get(); }
  // The window rectangle (y down) last given to setScreenRect.
  RectI getWindowRect() const;

 private:
  // The instances with an owner control (rendered by refreshOwnerControls).
  static std::vector<ScreenCopyTexture*>& ownerRegistry();
  void joinOwners();
  static bool isOwner(ScreenCopyTexture* copy);
  static void onTextureEvent(U32 event, void* self);
  void makeTexture(const Point2I& size);
  void releaseTexture();

  std::unique_ptr<TextureHandle> mTexture;
  Point2I mTextureSize;
  S32 mTextureEventKey = -1;
  RectI mScreenRect;
  F32 mTexCoordScale[4] = {0, 0, 0, 0};
  bool mHasUpdateRect = false;
  // A GuiControl; cleared when the control is deleted.
  SimObjectPtr<SimObject> mOwnerControl;
  std::unique_ptr<ScreenCopyTexture> mSecondaryCopy;
};
