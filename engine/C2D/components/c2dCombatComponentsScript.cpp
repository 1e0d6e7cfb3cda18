// Script methods of the combat components.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "C2D/components/c2dCombatComponents.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "math/mRandom.h"
// dealDamage(amount, victimId): true when the victim holds a component that
// takes damage.
ConsoleMethod(DealsDamageAdvComponent, dealDamage, bool, 2, 2, "(amount, victimId)") {
  return object->dealDamage(S32(std::atoi(argv[2])), Sim::findObjectByIdText(argv[3]));
}

// explode("x y"): a one-shot explosion there; a missing number reads as 0.
ConsoleMethod(DealsDamageAdvComponent, explode, void, 1, 1, "(\"x y\")") {
  Point2F at(0.0f, 0.0f);
  std::sscanf(argv[2], "%f %f", &at.x, &at.y);
  object->explode(at);
}

// Gives the owner back its health, frame and visibility, and a new
// invincibility window.
ConsoleMethod(TakesDamageAdvComponent, spawn, void, 0, 0, "()") { object->spawn(); }

// Explodes the owner without taking a life.
ConsoleMethod(TakesDamageAdvComponent, explode, void, 0, 0, "()") { object->explode(); }

// The next spawn gives no invincibility; the current window stays.
ConsoleMethod(TakesDamageAdvComponent, setVincible, void, 0, 0, "()") { object->setVincible(); }

// fire([unused]): a rate-limited shot; false when the rate holds it back.
ConsoleMethod(ShootsAdvComponent, fire, bool, 0, 1, "([unused])") { return object->fire(); }

// fire([unused]): a shot at once; the timer keeps its next time.
ConsoleMethod(TimerShootsAdvComponent, fire, bool, 0, 1, "([unused])") { return object->fire(); }
