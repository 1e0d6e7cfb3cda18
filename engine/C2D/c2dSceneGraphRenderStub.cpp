// Temporary stand-ins for the scene's render and picks, so scene windows link
// and run until the real ones land; drop this file with them.
#include "C2D/c2dSceneGraph.h"
#include "C2D/c2dSceneObject.h"
#include "console/console.h"

void c2dSceneGraph::renderView(const RectF& viewArea, U32, U32, c2dDebugStats*) {
  if (mUseUpdateCallback) Con::executef(this, 1, "onUpdateScene");
  (void)viewArea;
}

U32 c2dSceneGraph::pickPoint(const Point2F& point, U32 groupMask, U32 layerMask, bool showInvisible,
                             c2dSceneObject* excluded) {
  clearPickLists();
  std::vector<c2dSceneObject*> objects;
  getSceneObjects(objects);
  // Front layer first, newest first within a layer.
  for (U32 layer = 0; layer < LayerCount; ++layer) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      c2dSceneObject* object = *it;
      if (object == excluded || U32(object->getLayer()) != layer) continue;
      if (!(object->getLayerMask() & layerMask) || !(object->getGraphGroupMask() & groupMask)) continue;
      if (!showInvisible && !object->getVisible()) continue;
      if (object->getIsPointInObject(point)) mPickList.push_back(object);
    }
  }
  return mPickList.size();
}

void c2dSceneGraph::clearPickLists() { mPickList.clear(); }
