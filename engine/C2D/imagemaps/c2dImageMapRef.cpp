/*
 * Keeps one registered, counted use of an image map, dropping the old hold before taking a new
 * one.
 */
#include "C2D/imagemaps/c2dImageMapRef.h"

#include "C2D/imagemaps/c2dImageMapDatablock.h"

c2dImageMapDatablock* c2dImageMapRef::get() const { return static_cast<c2dImageMapDatablock*>(mObject); }

void c2dImageMapRef::set(c2dImageMapDatablock* map) {
  if (map == get()) return;
  release();
  if (!map) return;
  mObject = map;
  map->registerReference(&mObject);
  map->addUsage();
}

void c2dImageMapRef::release() {
  if (!mObject) return;
  c2dImageMapDatablock* map = get();
  map->unregisterReference(&mObject);
  // Cleared first, so this reference is already empty when releaseUsage() runs.
  mObject = nullptr;
  map->releaseUsage();
}
