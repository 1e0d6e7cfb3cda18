// The tile map: its layers and the node database their cells share.
#include "C2D/tiles/c2dTileMap.h"

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/simManager.h"

IMPLEMENT_CONOBJECT(c2dTileMap);

c2dTileMap::c2dTileMap() {
  // Never picked and never in a collision: only its layers are.
  mPickable = false;
  mCollisionSendAllowed = false;
  mCollisionReceiveAllowed = false;
}

c2dTileMap::~c2dTileMap() {
  deleteAllLayers();
  // Whatever a layer that never registered left behind.
  while (mTileNodes.size()) {
    cRootTileNode* node = mTileNodes.last();
    node->refCount = 1;
    releaseTileNode(node);
  }
}

void c2dTileMap::onRemove() {
  deleteAllLayers();
  Parent::onRemove();
}

void c2dTileMap::onDeleteNotify(SimObject* object) {
  // Compared as plain objects: one destroyed with delete is no longer of its
  // class by the time the notification arrives.
  for (U32 i = 0; i < mLayers.size(); ++i)
    if (static_cast<SimObject*>(mLayers[i]) == object) {
      mLayers.erase(i);
      break;
    }
  // A tile a script deleted: its node's reference has cleared itself, so
  // the cell draws nothing and releasing the node deletes nothing.
  for (U32 i = 0; i < mActiveTiles.size(); ++i)
    if (static_cast<SimObject*>(mActiveTiles[i]) == object) {
      mActiveTiles.erase_fast(i);
      break;
    }
  Parent::onDeleteNotify(object);
}

void c2dTileMap::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  Parent::integrateObject(sceneTime, elapsed, stats);
  setVisible(false);
  // Each shared animation advances once per tick however many cells show it.
  for (U32 i = 0; i < mAnimationControllers.size(); ++i) mAnimationControllers[i]->updateAnimation(elapsed);
  for (U32 i = 0; i < mActiveTiles.size(); ++i) mActiveTiles[i]->updateTile(sceneTime, elapsed, stats);
}

// ---- layers ------------------------------------------------------------------------

bool c2dTileMap::hasTileLayer(const c2dTileLayer* layer) const {
  for (const c2dTileLayer* each : mLayers)
    if (each == layer) return true;
  return false;
}

void c2dTileMap::adoptLayer(c2dTileLayer* layer) {
  layer->setTileMap(this);
  layer->setChild(true);
  mSceneGraph->addToScene(layer, true);
  deleteNotify(layer);
  mLayers.push_back(layer);
}

S32 c2dTileMap::createTileLayer(U32 countX, U32 countY, F32 sizeX, F32 sizeY) {
  if (!mSceneGraph) {
    Con::warnf("c2dTileMap::createTileLayer() - Cannot process without SceneGraph!");
    return 0;
  }
  if (countX == 0 || countY == 0) {
    Con::warnf("c2dTileMap::createTileLayer() - Invalid Tile Count [%d/%d]", S32(countX), S32(countY));
    return 0;
  }
  if (!(sizeX > 0.0f) || !(sizeY > 0.0f)) {
    Con::warnf("c2dTileMap::createTileLayer() - Invalid Tile Size [%f/%f]", sizeX, sizeY);
    return 0;
  }
  auto* layer = new c2dTileLayer(this);
  if (!layer->createLayer(countX, countY, sizeX, sizeY)) {
    delete layer;
    return 0;
  }
  layer->setChild(true);
  if (!layer->registerObject()) {
    delete layer;
    return 0;
  }
  // A registration callback may have taken the scene away.
  if (!mSceneGraph) {
    layer->deleteObject();
    return 0;
  }
  mSceneGraph->addToScene(layer, true);
  layer->setLayer(getLayer());
  deleteNotify(layer);
  mLayers.push_back(layer);
  return S32(layer->getId());
}

void c2dTileMap::addTileLayer(c2dTileLayer* layer) {
  if (!layer) return;
  if (!mSceneGraph) {
    Con::warnf("c2dTileMap::addTileLayer() - Cannot process without SceneGraph!");
    return;
  }
  if (hasTileLayer(layer)) return;
  c2dTileMap* previous = layer->getTileMap();
  if (previous && previous != this) previous->removeTileLayer(layer);
  // A layer not in this map's list holds no cells of its database.
  layer->clearLayer();
  adoptLayer(layer);
}

void c2dTileMap::removeTileLayer(c2dTileLayer* layer) {
  if (!layer || layer->getTileMap() != this) return;
  const S32 index = mLayers.find_next(layer);
  if (index < 0) return;
  layer->setChild(false);
  clearNotify(layer);
  layer->clearLayer();
  mLayers.erase_fast(U32(index));
}

void c2dTileMap::deleteTileLayer(U32 index) {
  if (index >= mLayers.size()) {
    Con::warnf("c2dTileMap::deleteTileLayer() - Invalid Tile Layer '%d'!  Currently '%d' Layers available.",
               S32(index), S32(mLayers.size()));
    return;
  }
  // Its delete notification takes it out of the list.
  mLayers[index]->deleteObject();
}

void c2dTileMap::deleteTileLayerId(S32 id) {
  c2dTileLayer* layer = findTileLayer(id);
  if (!layer) {
    Con::warnf("c2dTileMap::deleteTileLayer() - Invalid TileLayer ID! (%d)", id);
    return;
  }
  deleteTileLayer(U32(mLayers.find_next(layer)));
}

void c2dTileMap::deleteAllLayers() {
  while (mLayers.size()) {
    c2dTileLayer* layer = mLayers.first();
    const U32 before = mLayers.size();
    layer->deleteObject();
    // A layer that could not go now (it is being added or removed) leaves
    // the list all the same, emptied.
    if (mLayers.size() == before && mLayers.first() == layer) {
      clearNotify(layer);
      layer->clearLayer();
      mLayers.erase(U32(0));
    }
  }
  mLayers.clear();
}

S32 c2dTileMap::getTileLayer(U32 index) const {
  if (index >= mLayers.size()) {
    Con::warnf("c2dTileMap::getTileLayer() - Invalid Tile Layer '%d'!  Currently '%d' Layers available.", S32(index),
               S32(mLayers.size()));
    return -1;
  }
  return S32(mLayers[index]->getId());
}

c2dTileLayer* c2dTileMap::findTileLayer(S32 id) const {
  for (c2dTileLayer* layer : mLayers)
    if (S32(layer->getId()) == id) return layer;
  return nullptr;
}

void c2dTileMap::setAllLayersToParent() {
  const Point2F position = mPhysics.getPosition();
  const Point2F size = mPhysics.getSize();
  const F32 rotation = mPhysics.getRotation();
  // A layer's target callbacks may delete layers or the map: the list is
  // read again at each step.
  SimObjectPtr<c2dTileMap> self(this);
  for (U32 i = 0; i < mLayers.size(); ++i) {
    SimObjectPtr<c2dTileLayer> layer(mLayers[i]);
    layer->setPosition(position);
    if (layer) layer->setSize(size);
    if (layer) layer->setRotation(rotation);
    if (!self) return;
  }
}

// ---- node database -----------------------------------------------------------------

cRootTileNode* c2dTileMap::findStaticTileNode(c2dImageMapDatablock* imageMap, U32 frame) const {
  for (cRootTileNode* node : mTileNodes) {
    if (node->nodeType != cRootTileNode::StaticNode) continue;
    auto* staticNode = static_cast<cStaticTileNode*>(node);
    c2dImageMapDatablock* map = staticNode->imageMap.get();
    if (map && map->getIsValid() && map == imageMap && staticNode->frame == frame) return node;
  }
  return nullptr;
}

cRootTileNode* c2dTileMap::findAnimationTileNode(c2dAnimationDatablock* datablock) const {
  for (cRootTileNode* node : mTileNodes) {
    if (node->nodeType != cRootTileNode::AnimationNode) continue;
    c2dAnimationController* controller = static_cast<cAnimationTileNode*>(node)->animationController;
    if (controller && controller->getDatablock() == datablock) return node;
  }
  return nullptr;
}

cStaticTileNode* c2dTileMap::createStaticTileNode() {
  auto* node = new cStaticTileNode;
  mTileNodes.push_back(node);
  return node;
}

cAnimationTileNode* c2dTileMap::createAnimationTileNode(const char* animationName) {
  auto* node = new cAnimationTileNode;
  node->animationController = new c2dAnimationController;
  // A refused play (with its own warnings) still leaves the node in place.
  node->animationController->playAnimation(animationName, false, -1, false);
  mAnimationControllers.push_back(node->animationController);
  mTileNodes.push_back(node);
  return node;
}

cActiveTileNode* c2dTileMap::createActiveTileNode(const char* className, const char* datablockName) {
  // Only active tile classes are constructed: scripts and files name them.
  const char* name = className ? className : "";
  AbstractClassRep* rep = AbstractClassRep::findClassRep(name);
  AbstractClassRep* base = AbstractClassRep::findClassRep("c2dActiveTile");
  c2dActiveTile* tile = nullptr;
  if (rep && base && rep->isClass(base)) tile = dynamic_cast<c2dActiveTile*>(rep->create());
  if (!tile) {
    Con::warnf("c2dTileMap::createActiveTileNode() - Couldn't create c2dActiveTile class (%s)", name);
    return nullptr;
  }
  if (datablockName && *datablockName) {
    c2dActiveTileDatablock* datablock = nullptr;
    if (Sim::findObject(datablockName, datablock))
      tile->setDatablock(datablock);
    else
      Con::warnf("c2dTileMap::createActiveTileNode() - Couldn't find c2dActiveTileDatablock (%s)", datablockName);
  }
  if (!tile->registerObject()) {
    delete tile;
    return nullptr;
  }
  // A script deleting the tile takes it out of the list (onDeleteNotify).
  deleteNotify(tile);
  auto* node = new cActiveTileNode;
  node->activeTile = tile;
  mActiveTiles.push_back(tile);
  mTileNodes.push_back(node);
  tile->resetTile();
  return node;
}

void c2dTileMap::releaseTileNode(cRootTileNode* node) {
  if (!node) return;
  if (node->refCount != 1) {
    --node->refCount;
    return;
  }
  node->refCount = 0;
  switch (node->nodeType) {
    case cRootTileNode::StaticNode:
      static_cast<cStaticTileNode*>(node)->imageMap.release();
      break;
    case cRootTileNode::AnimationNode: {
      auto* animated = static_cast<cAnimationTileNode*>(node);
      const S32 index = mAnimationControllers.find_next(animated->animationController);
      if (index >= 0) mAnimationControllers.erase_fast(U32(index));
      delete animated->animationController;
      animated->animationController = nullptr;
      break;
    }
    case cRootTileNode::ActiveNode: {
      auto* active = static_cast<cActiveTileNode*>(node);
      if (c2dActiveTile* tile = active->activeTile) {
        active->activeTile = nullptr;
        clearNotify(tile);
        const S32 index = mActiveTiles.find_next(tile);
        if (index >= 0) mActiveTiles.erase_fast(U32(index));
        tile->deleteObject();
      }
      break;
    }
    default:
      break;
  }
  const S32 index = mTileNodes.find_next(node);
  if (index >= 0) mTileNodes.erase_fast(U32(index));
  delete node;
}
