#include "gui/utility/guiEffectCanvas.h"

#include "console/console.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

#ifndef GL_BLEND_COLOR
#define GL_BLEND_COLOR 0x8005
#endif

IMPLEMENT_CONOBJECT(GuiEffectCanvas);

namespace {

// Client size the window opens with, before the preferences pick the mode.

// A slight sideways pull on every point of the grid.
void nudgeRight(S32, S32, VectorField*, F32, F32, Point2F* vec) { vec->x += 0.01f; }

}  // namespace

GuiEffectCanvas::GuiEffectCanvas()
    : mVectorField(std::make_unique<VectorField>(Point2I(16, 12), 1.0f, 1.0f, 0, nullptr)) {}

GuiEffectCanvas::~GuiEffectCanvas() = default;

void GuiEffectCanvas::setContentControl(GuiControl* gui) {
  Parent::setContentControl(gui);
  mEffectTicks = 0;
}

void GuiEffectCanvas::resizeEffect() {
  mScreenCopy.setScreenRect(RectI(getPosition(), getExtent()));
  const TextureObject* tex = mScreenCopy.getTextureHandle().getObject();
  // Without a texture (textures killed) the grid waits for the next resize.
  if (!tex || !tex->texWidth || !tex->texHeight) return;
  mVectorField->generateField(F32(tex->bitmapWidth) / F32(tex->texWidth),
                              F32(tex->bitmapHeight) / F32(tex->texHeight), 0, nudgeRight);
}

void GuiEffectCanvas::renderFrame(bool preRenderOnly, bool) {
  if (mEffectActive) resetUpdateRegions();
  Parent::renderFrame(preRenderOnly, false);

  // Like the plain canvas, a window without area gets nothing, not even a swap.
  S32 width = 0, height = 0;
  Platform::getWindowSize(width, height);
  if (width <= 0 || height <= 0) return;
  if (width != mLastWindowSize.x || height != mLastWindowSize.y) {
    resizeEffect();
    mLastWindowSize.set(width, height);
  }

  if (mStartRequest) {
    mStartRequest = false;
    mScreenCopy.copyScreen();
    mEffectActive = true;
  }

  if (mEffectActive) {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, mScreenCopy.getTextureHandle().getGLName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLfloat color[4] = {mEffectColor.red, mEffectColor.green, mEffectColor.blue, mEffectColor.alpha};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
    if (gGLState.blendColor) {
      glBlendColorEXT(color[0], color[1], color[2], color[3]);
      glBlendFunc(GL_CONSTANT_COLOR_EXT, GL_ZERO);
      GLfloat back[4] = {color[0], color[1], color[2], color[3]};
      glGetFloatv(GL_BLEND_COLOR, back);
      mEffectColor = ColorF(back[0], back[1], back[2], back[3]);
    }
    mVectorField->renderField(true);
    glDisable(GL_TEXTURE_2D);
  }

  if (mRecaptureRequest) {
    mScreenCopy.copyScreen();
    mRecaptureRequest = false;
  }
  if (mShowVectors) mVectorField->renderVectors(1.0f);

  swapBuffers();
}

void GuiEffectCanvas::processTick() {
  if (!mEffectActive) return;
  const S32 before = mEffectTicks++;
  if (before < EffectTicks)
    mRecaptureRequest = true;
  else
    mEffectActive = false;
}

// Opens the window with the title and makes the one canvas, "Canvas", as an
// effect canvas. Unlike "createCanvas" it does not look at the device's
// modes; false when no display device could be opened.
ConsoleFunction(createEffectCanvas, bool, 1, 1, "(title)") {
  if (Canvas) {
    Con::errorf("createEffectCanvas: canvas has already been instantiated");
    return false;
  }
  Platform::initWindow(kInitialCanvasSize, kInitialCanvasSize, argv[1]);
  // The mode list is not looked at, but a canvas needs a display to draw on.
  if (!Video::getCurrentDevice()) return false;
  auto* canvas = new GuiEffectCanvas;
  if (!canvas->registerObjectNamed("Canvas")) {
    delete canvas;
    return false;
  }
  Canvas = canvas;
  return true;
}
