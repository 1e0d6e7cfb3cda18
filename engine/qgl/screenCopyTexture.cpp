/*
 * Copies a window rectangle from the back buffer into a texture and follows texture kills and
 * resurrects through a manager callback. setScreenRect fixes the rectangle, the texture size and
 * the texture coordinates; copyScreen then fills the texture. An optional second instance, given
 * the same rectangle, holds the background. The lists hold plain pointers, so the destructor takes
 * the instance out of each of them.
 */
#include "qgl/screenCopyTexture.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/bitUtil.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace {

// Process-wide lists; none owns its members. A destroyed instance leaves all.
std::vector<ScreenCopyTexture*> gCopyRegistry;
std::vector<ScreenCopyTexture*> gPendingList;

void leave(std::vector<ScreenCopyTexture*>& list, ScreenCopyTexture* copy) {
  list.erase(std::remove(list.begin(), list.end(), copy), list.end());
}

// Removing first keeps an instance from being listed twice; joining again moves it to the end.
void join(std::vector<ScreenCopyTexture*>& list, ScreenCopyTexture* copy) {
  leave(list, copy);
  list.push_back(copy);
}

bool listedCopy(const std::vector<ScreenCopyTexture*>& list, ScreenCopyTexture* copy) {
  return std::find(list.begin(), list.end(), copy) != list.end();
}

}  // namespace

std::vector<ScreenCopyTexture*>& ScreenCopyTexture::ownerRegistry() {
  // Built on first use, so it exists whichever source file asks first.
  static std::vector<ScreenCopyTexture*> registry;
  return registry;
}

void ScreenCopyTexture::joinOwners() { join(ownerRegistry(), this); }

bool ScreenCopyTexture::isOwner(ScreenCopyTexture* copy) { return listedCopy(ownerRegistry(), copy); }

ScreenCopyTexture::ScreenCopyTexture() {
  // The manager keeps this pointer, so the object must stay at its address until the destructor
  // unregisters it.
  mTextureEventKey = TextureManager::registerEventCallback(&ScreenCopyTexture::onTextureEvent, this);
}

ScreenCopyTexture::ScreenCopyTexture(const RectI& rect) : ScreenCopyTexture() { setScreenRect(rect); }

ScreenCopyTexture::~ScreenCopyTexture() {
  TextureManager::unregisterEventCallback(mTextureEventKey);
  releaseTexture();
  mSecondaryCopy.reset();
  leave(ownerRegistry(), this);
  leave(gCopyRegistry, this);
  leave(gPendingList, this);
}

void ScreenCopyTexture::releaseTexture() {
  if (!mTexture) return;
  mTexture->release();
  mTexture.reset();
}

void ScreenCopyTexture::makeTexture(const Point2I& size) {
  releaseTexture();
  // Stored even when no texture is made, since the resurrect handler reads it.
  mTextureSize = size;
  // While textures are killed the resurrect makes it, at this size.
  if (!TextureManager::isCreated() || TextureManager::isKilled()) return;
  GBitmap* bitmap = new GBitmap(U32(size.x), U32(size.y), false, GBitmap::RGBA);
  if (bitmap->getByteSize() == 0) {
    // Too large to hold (the bitmap has said so): no copy.
    delete bitmap;
    return;
  }
  // Without a name the manager cannot find it for another caller, so two instances do not share a
  // texture. This kind is uploaded as a single level.
  mTexture = std::make_unique<TextureHandle>(TextureManager::createTexture(nullptr, bitmap, BitmapKeepTexture, true));
}

void ScreenCopyTexture::onTextureEvent(U32 event, void* self) {
  ScreenCopyTexture* copy = static_cast<ScreenCopyTexture*>(self);
  if (event == TextureKillEvent) {
    // An unnamed texture cannot be reloaded from a file, so it is dropped here, before the manager
    // rebuilds its list.
    copy->releaseTexture();
  } else if (event == TextureResurrectEndEvent) {
    if (copy->mTextureSize.x < 1 || copy->mTextureSize.y < 1) return;
    copy->makeTexture(copy->mTextureSize);
    // A rectangle smaller than the texture keeps using only its part.
    if (copy->mTexture && !copy->mTexture->isNull() && copy->mHasUpdateRect) {
      copy->mTexture->getObject()->bitmapWidth = U32(copy->mScreenRect.extent.x);
      copy->mTexture->getObject()->bitmapHeight = U32(copy->mScreenRect.extent.y);
    }
  }
}

RectI ScreenCopyTexture::getWindowRect() const {
  // The first and last slots hold x and y as they were given, while mScreenRect holds the flipped
  // y.
  return RectI(S32(mTexCoordScale[0]), S32(mTexCoordScale[3]), mScreenRect.extent.x, mScreenRect.extent.y);
}

void ScreenCopyTexture::setScreenRect(const RectI& r) {
  if (r.extent.x < 1 || r.extent.y < 1) {
    Con::errorf("ScreenCopyTexture::setScreenRect - empty rectangle (%d x %d)", r.extent.x, r.extent.y);
    return;
  }
  mHasUpdateRect = true;
  // A texture made here already has the wanted size, so the size check below does not make a
  // second one.
  if (!mTexture) makeTexture(r.extent);
  if (mSecondaryCopy) mSecondaryCopy->setScreenRect(r);

  S32 windowWidth = 0, windowHeight = 0;
  Platform::getWindowSize(windowWidth, windowHeight);
  // GL counts y from the bottom: in a window 600 high, a rectangle at y 100 and 200 high starts at
  // 600 - 200 - 100 = 300.
  const S32 flippedY = windowHeight - r.extent.y - r.point.y;

  if (r.extent == mScreenRect.extent) {
    mScreenRect.point.set(r.point.x, flippedY);
  } else {
    mScreenRect = RectI(r.point.x, flippedY, r.extent.x, r.extent.y);
    TextureObject* obj = mTexture ? mTexture->getObject() : nullptr;
    if (obj && obj->downloadedWidth >= U32(r.extent.x) && obj->downloadedHeight >= U32(r.extent.y)) {
      // The texture is large enough: use only its corner.
      obj->bitmapWidth = U32(r.extent.x);
      obj->bitmapHeight = U32(r.extent.y);
    } else {
      makeTexture(r.extent);
    }
  }

  const TextureObject* obj = mTexture ? mTexture->getObject() : nullptr;
  // The texture is padded to powers of two, so the rectangle covers only part of it: 640 x 480 in
  // 1024 x 512 gives 0.625 and 0.9375. Without a texture object the padded size is worked out from
  // the wanted one.
  const F32 texW = obj && obj->texWidth ? F32(obj->texWidth) : F32(getNextPow2(U32(mTextureSize.x)));
  const F32 texH = obj && obj->texHeight ? F32(obj->texHeight) : F32(getNextPow2(U32(mTextureSize.y)));
  mTexCoordScale[0] = F32(r.point.x);
  mTexCoordScale[1] = F32(r.extent.y) / texH;
  mTexCoordScale[2] = F32(r.extent.x) / texW;
  mTexCoordScale[3] = F32(r.point.y);
}

void ScreenCopyTexture::copyScreen() {
  if (!mHasUpdateRect || !mTexture || mTexture->isNull()) return;
  glReadBuffer(GL_BACK);
  glBindTexture(GL_TEXTURE_2D, mTexture->getGLName());
  // Overwrites part of the existing texture from its corner and cannot enlarge it, which is why
  // setScreenRect makes it large enough beforehand.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mScreenRect.point.x, mScreenRect.point.y, mScreenRect.extent.x,
                      mScreenRect.extent.y);
}

TextureHandle ScreenCopyTexture::getTextureHandle() const {
  return mTexture ? TextureHandle(*mTexture) : TextureHandle();
}

void ScreenCopyTexture::enableBackgroundCopy(bool enable) {
  if (!enable || mSecondaryCopy) return;
  mSecondaryCopy = std::make_unique<ScreenCopyTexture>();
  // setScreenRect forwards only to a second copy that exists, so one made later gets the current
  // rectangle here.
  if (mHasUpdateRect) mSecondaryCopy->setScreenRect(getWindowRect());
}

void ScreenCopyTexture::copyBackground() {
  if (mSecondaryCopy) mSecondaryCopy->copyScreen();
}

void ScreenCopyTexture::drawBackground() {
  if (!mSecondaryCopy) return;
  qglClearModulationColor();
  TextureHandle background = mSecondaryCopy->getTextureHandle();
  // glCopyTexSubImage2D stores the lowest window row first, so the picture is flipped to stand
  // upright.
  qglDrawBitmapStretch(background.getObject(), mSecondaryCopy->getWindowRect(), GFlip_Y, 0.0f, false);
}

void ScreenCopyTexture::addToCopyRegistry() { join(gCopyRegistry, this); }

void ScreenCopyTexture::removeFromCopyRegistry() { leave(gCopyRegistry, this); }

void ScreenCopyTexture::copyRegisteredScreens() {
  for (ScreenCopyTexture* copy : gCopyRegistry) copy->copyScreen();
}

void ScreenCopyTexture::addToPendingList() { join(gPendingList, this); }

void ScreenCopyTexture::copyPendingScreens() {
  std::vector<ScreenCopyTexture*> pending;
  // The list is emptied before copying, so an instance added meanwhile waits for the next call.
  pending.swap(gPendingList);
  for (ScreenCopyTexture* copy : pending) copy->copyScreen();
}
