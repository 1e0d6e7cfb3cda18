#include "qgl/textureManager.h"

#include "console/console.h"

// No textures exist until the rendering layer lands; only the states are kept.
namespace {
bool gCreated = false;
bool gKilled = false;
}  // namespace

void TextureManager::create() {
  if (gCreated) {
    Con::errorf("TextureManager::create - already created!");
    return;
  }
  gCreated = true;
  gKilled = false;
}

void TextureManager::destroy() {
  if (!gCreated) {
    Con::errorf("TextureManager::destroy - nothing to destroy!");
    return;
  }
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
