#pragma once
// The race's Mode7 views: four process-wide records that tie a player's
// camera sprite to the ground, horizon and weather scrollers and to the
// objects registered to stand upright on the ground, and the ticker object
// that runs the whole game tick.
#include <array>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "core/iTickable.h"

class ColorI;
class c2dAnimatedSprite;
class c2dScroller;

class Mode7Window {
 public:
  static constexpr S32 ViewCount = 4;
  static constexpr S32 ListSize = 750;

  S32 spriteCount = 0;
  S32 scrollerCount = 0;
  S32 animatedCount = 0;
  S32 particleCount = 0;
  F32 weatherScroll = 0.0f;
  S32 viewIndex = 0;
  S32 backgroundRate = 180;
  S32 hudCounter = 0;
  SimObjectPtr<c2dStaticSprite> camera;
  SimObjectPtr<c2dSceneObject> hud;
  SimObjectPtr<c2dScroller> ground;
  std::array<SimObjectPtr<c2dStaticSprite>, ListSize> sprites;
  std::array<SimObjectPtr<c2dAnimatedSprite>, ListSize> animated;
  std::array<SimObjectPtr<c2dScroller>, ListSize> scrollers;
  std::array<SimObjectPtr<c2dSceneObject>, ListSize> particles;
  SimObjectPtr<c2dScroller> backgrounds[3];
  SimObjectPtr<c2dScroller> weather;

  // View v (0-3), or null.
  static Mode7Window* get(S32 v);
  static S32 getViewCount();
  static S32 getMirror();

  // Registration by the objects' mode7AddObject; false for a view outside
  // 0-3 or a full list.
  static bool addSprite(S32 v, c2dStaticSprite* object);
  static bool addScroller(S32 v, c2dScroller* object);
  static bool addAnimatedSprite(S32 v, c2dAnimatedSprite* object);
  static bool addParticle(S32 v, c2dSceneObject* object);

  // Counts, weather, HUD and lists emptied; backgrounds and weather deleted;
  // camera and ground cleared (not deleted).
  void reset();
  void update();
  // Every view back to its start (tests).
  static void resetAll();
};

// Runs the game tick every 16 ms: karts, ducks, then each view.
class Mode7Ticker : public c2dSceneObject, public ITickable {
  typedef c2dSceneObject Parent;

 public:
  DECLARE_CONOBJECT(Mode7Ticker);
  static void runGameTick();

  void interpolateTick(F32 delta) override;
  void processTick() override;
  void advanceTime(F32 timeDelta) override;
};

namespace KartGame {

// The largest direction frame count, step or frame step a script may set.
constexpr S32 MaxDirectionFrames = 1 << 20;

// Ground placement of an object from its Mode7 block.
void placeOnGround(c2dSceneObject* object);
// Picks a rotate3D sprite's frame from the viewing angle.
void selectDirectionFrame(c2dStaticSprite* sprite);
// The selection's arithmetic: the frame index (before the frame start) and
// flip for camera C, parent P; steps the sprite's counters. Not set when
// the angle or the frame count leaves nothing to pick.
struct DirectionFrame {
  bool set = false;
  S32 frame = 0;
  bool flipX = false;
};
DirectionFrame directionFrame(const Point2F& C, const Point2F& P, const Point2F& groundSize, F32 cameraRotation,
                              F32 parentRotation, c2dStaticSprite::Mode7Sprite& settings);

// Track colour maps: the terrain pixel under a track position, and the
// colour tables' answers.
void terrainPixel(F32 x, F32 y, bool mirror, S32& px, S32& py);
const char* terrainType(const ColorI& colour);
const char* objectDescription(const ColorI& colour);

}  // namespace KartGame
