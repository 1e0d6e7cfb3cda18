#include "qgl/textureManager.h"

#include "platform/platformAssert.h"

// No textures exist until the rendering layer lands; only the states are kept.
namespace {
bool gCreated = false;
bool gKilled = false;
}  // namespace

void TextureManager::create() {
  AssertFatal(!gCreated, "TextureManager::create - already created!");
  gCreated = true;
  gKilled = false;
}

void TextureManager::destroy() {
  AssertFatal(gCreated, "TextureManager::destroy - nothing to destroy!");
  gCreated = false;
  gKilled = false;
}

bool TextureManager::isCreated() { return gCreated; }

void TextureManager::kill() {
  if (gKilled) return;
  gKilled = true;
}

void TextureManager::resurrect() {
  if (!gKilled) return;
  gKilled = false;
}

bool TextureManager::isKilled() { return gKilled; }
