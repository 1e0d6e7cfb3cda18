// Script methods of c2dAnimatedSprite.
#include "C2D/sprites/c2dAnimatedSprite.h"
#include "console/console.h"
#include "platform/platformString.h"

// setAnimation(name): plays it by its start rules.
ConsoleMethod(c2dAnimatedSprite, setAnimation, void, 1, 1, "") { object->play(argv[2], false, -1, false); }

// playAnimation(name [, autoRestore [, frame [, mergeTime]]]): whether it plays.
ConsoleMethod(c2dAnimatedSprite, playAnimation, bool, 1, 4, "") {
  const bool autoRestore = argc > 3 && Platform::atob(argv[3]);
  const S32 frame = argc > 4 ? Platform::atoi(argv[4]) : -1;
  const bool mergeTime = argc > 5 && Platform::atob(argv[5]);
  return object->play(argv[2], autoRestore, frame, mergeTime);
}

// pauseAnimation(flag): holds the time of an animation without ping-pong.
ConsoleMethod(c2dAnimatedSprite, pauseAnimation, void, 1, 1, "") {
  object->getController().setPaused(Platform::atob(argv[2]));
}

// setAnimationFrame(frame): jumps to the start of that index of the frame list.
ConsoleMethod(c2dAnimatedSprite, setAnimationFrame, void, 1, 1, "") {
  object->getController().setAnimationFrame(U32(Platform::atoi(argv[2])));
}

// getAnimationFrame(): the index in the animation's frame list.
ConsoleMethod(c2dAnimatedSprite, getAnimationFrame, S32, 0, 0, "") { return object->getController().getFrameIndex(); }

// getAnimation(), getAnimationName(): the name of the animation playing.
ConsoleMethod(c2dAnimatedSprite, getAnimation, const char*, 0, 0, "") {
  return object->getController().getAnimationName();
}
ConsoleMethod(c2dAnimatedSprite, getAnimationName, const char*, 0, 0, "") {
  return object->getController().getAnimationName();
}

// getAnimationTime(): the animation time in seconds.
ConsoleMethod(c2dAnimatedSprite, getAnimationTime, F32, 0, 0, "") { return object->getController().getTime(); }

// getIsAnimationFinished(): whether a non-cycling animation has ended.
ConsoleMethod(c2dAnimatedSprite, getIsAnimationFinished, bool, 0, 0, "") {
  return object->getController().getFinished();
}

// setFrameChangeCallback(flag): raise "onFrameChange" on every frame change.
ConsoleMethod(c2dAnimatedSprite, setFrameChangeCallback, void, 1, 1, "") {
  object->setFrameChangeCallback(Platform::atob(argv[2]));
}

// setSpeedFactor(factor), getSpeedFactor(): scales the time given to the animation.
ConsoleMethod(c2dAnimatedSprite, setSpeedFactor, void, 1, 1, "") { object->setSpeedFactor(Platform::atof(argv[2])); }
ConsoleMethod(c2dAnimatedSprite, getSpeedFactor, F32, 0, 0, "") { return object->getSpeedFactor(); }
