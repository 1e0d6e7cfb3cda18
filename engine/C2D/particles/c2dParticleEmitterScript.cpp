// Script methods of the particle emitter: its effect, its graphs, every
// setting and its files. The emitter has no persistent fields, so scripts
// and editors reach everything through these. Each converts its texts and
// calls the emitter's operation; the operations do the checking.
#include <cstdio>
#include <string>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// A name's place in a list of names, compared without regard to case; the
// fallback when it is none of them.
S32 emitterNameIndex(const char* name, const char* const* names, S32 count, S32 fallback) {
  // The index found is handed on as the emitter's enum value, so each list must stay in the order
  // of its enum. The scan trusts count for the length of the list.
  for (S32 i = 0; i < count; ++i)
    if (Platform::strICmp(name, names[i]) == 0) return i;
  return fallback;
}

// A new name here also needs the count of 3 raised in setParticleOrientationMode, or the scan
// stops before reaching it.
const char* const kEmitterOrientationNames[] = {"ALIGNED", "FIXED", "RANDOM"};


}  // namespace

// ---- effect link --------------------------------------------------------------------------

// The parent effect's id, 0 without one.
ConsoleMethod(c2dParticleEmitter, getParentEffect, S32, 0, 0, "()") {
  // An emitter can exist without an effect, so the pointer is tested before its id is read.
  c2dParticleEffect* effect = object->getParentEffect();
  return effect ? S32(effect->getId()) : 0;
}

// ---- graphs -------------------------------------------------------------------------------

// Selects one of the 32 graphs by name; an unknown name leaves none selected.
ConsoleMethod(c2dParticleEmitter, selectGraph, void, 1, 1, "(graphName)") { object->selectGraph(argv[2]); }

// The new key's index, or -1.
ConsoleMethod(c2dParticleEmitter, addDataKey, S32, 2, 2, "(time, value)") {
  // Script arguments start at argv[2]: the first two slots hold the method's name and the object,
  // and the declared argument counts leave those out. Time comes before value, as in the text
  // getDataKey returns.
  return object->addDataKey(Platform::atof(argv[2]), Platform::atof(argv[3]));
}

// No graph is named here, so the key belongs to the graph picked by an earlier selectGraph; the
// same goes for the other key methods.
ConsoleMethod(c2dParticleEmitter, removeDataKey, bool, 1, 1, "(keyIndex)") {
  // The cast turns a negative index into a huge one, -1 into 4294967295, so an upper bound test is
  // enough to refuse it.
  return object->removeDataKey(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(c2dParticleEmitter, clearDataKeys, bool, 0, 0, "()") { return object->clearDataKeys(); }

// Takes no time, so moving a key along the graph means removing it and adding another.
ConsoleMethod(c2dParticleEmitter, setDataKeyValue, bool, 2, 2, "(keyIndex, value)") {
  return object->setDataKeyValue(U32(Platform::atoi(argv[2])), Platform::atof(argv[3]));
}

// "time value" of the key; the value is read first, as its warning comes first.
ConsoleMethod(c2dParticleEmitter, getDataKey, const char*, 1, 1, "(keyIndex)") {
  const U32 index = U32(Platform::atoi(argv[2]));
  const F32 value = object->getDataKeyValue(index);
  const F32 time = object->getDataKeyTime(index);
  // The reads above run value first, but the text is time first: a key at time 0.5 with value 10
  // reads as 0.5, then 10.
  return c2dScriptArgs::formatPair(time, value);
}

ConsoleMethod(c2dParticleEmitter, getDataKeyCount, S32, 0, 0, "()") { return object->getDataKeyCount(); }
ConsoleMethod(c2dParticleEmitter, getMinValue, F32, 0, 0, "()") { return object->getMinValue(); }
ConsoleMethod(c2dParticleEmitter, getMaxValue, F32, 0, 0, "()") { return object->getMaxValue(); }
ConsoleMethod(c2dParticleEmitter, getMinTime, F32, 0, 0, "()") { return object->getMinTime(); }
ConsoleMethod(c2dParticleEmitter, getMaxTime, F32, 0, 0, "()") { return object->getMaxTime(); }

// Takes a time, where getDataKey takes a key's index, so the two arguments are not
// interchangeable.
ConsoleMethod(c2dParticleEmitter, getGraphValue, F32, 1, 1, "(time)") {
  return object->getGraphValue(Platform::atof(argv[2]));
}

// The emitter's answer is passed back, so a script can tell whether the value was taken.
ConsoleMethod(c2dParticleEmitter, setTimeRepeat, bool, 1, 1, "(timeRepeat)") {
  return object->setTimeRepeat(Platform::atof(argv[2]));
}

ConsoleMethod(c2dParticleEmitter, getTimeRepeat, F32, 0, 0, "()") { return object->getTimeRepeat(); }

ConsoleMethod(c2dParticleEmitter, setValueScale, bool, 1, 1, "(valueScale)") {
  return object->setValueScale(Platform::atof(argv[2]));
}

ConsoleMethod(c2dParticleEmitter, getValueScale, F32, 0, 0, "()") { return object->getValueScale(); }

// ---- settings -----------------------------------------------------------------------------

// Hiding frees the live particles.
ConsoleMethod(c2dParticleEmitter, setVisible, void, 1, 1, "(visible)") {
  object->setVisible(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getVisible, bool, 0, 0, "()") { return object->getVisible(); }

ConsoleMethod(c2dParticleEmitter, setEmitterName, void, 1, 1, "(name)") { object->setEmitterName(argv[2]); }
ConsoleMethod(c2dParticleEmitter, getEmitterName, const char*, 0, 0, "()") { return object->getEmitterName(); }

ConsoleMethod(c2dParticleEmitter, setFixedAspect, void, 1, 1, "(fixedAspect)") {
  object->setFixedAspect(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getFixedAspect, bool, 0, 0, "()") { return object->getFixedAspect(); }

ConsoleMethod(c2dParticleEmitter, setFixedForceAngle, void, 1, 1, "(degrees)") {
  object->setFixedForceAngle(Platform::atof(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getFixedForceAngle, F32, 0, 0, "()") { return object->getFixedForceAngle(); }

// ALIGNED, FIXED or RANDOM in any case; any other name gives FIXED.
ConsoleMethod(c2dParticleEmitter, setParticleOrientationMode, void, 1, 1, "(mode)") {
  // The 3 is the length of the name list. In any case of letters, "random" is entry 2 and goes on
  // as that number.
  object->setParticleOrientationMode(
      emitterNameIndex(argv[2], kEmitterOrientationNames, 3, c2dParticleEmitter::FIXED));
}
// Gives the mode as text, the form the setter takes, and not as the enum's number.
ConsoleMethod(c2dParticleEmitter, getParticleOrientation, const char*, 0, 0, "()") {
  return object->getParticleOrientation();
}
// A second script name for the same answer as getParticleOrientation; a change to one belongs in
// both.
ConsoleMethod(c2dParticleEmitter, getParticleOrientationMode, const char*, 0, 0, "()") {
  return object->getParticleOrientation();
}

ConsoleMethod(c2dParticleEmitter, setAlignAngleOffset, void, 1, 1, "(degrees)") {
  object->setAlignAngleOffset(Platform::atof(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getAlignAngleOffset, F32, 0, 0, "()") { return object->getAlignAngleOffset(); }

ConsoleMethod(c2dParticleEmitter, setAlignKeepAligned, void, 1, 1, "(keepAligned)") {
  object->setAlignKeepAligned(Platform::atob(argv[2]));
}
// A number, 1 or 0, as editors read it.
ConsoleMethod(c2dParticleEmitter, getAlignKeepAligned, F32, 0, 0, "()") {
  return object->getAlignKeepAligned() ? 1.0f : 0.0f;
}

ConsoleMethod(c2dParticleEmitter, setRandomAngleOffset, void, 1, 1, "(degrees)") {
  object->setRandomAngleOffset(Platform::atof(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getRandomAngleOffset, F32, 0, 0, "()") { return object->getRandomAngleOffset(); }

ConsoleMethod(c2dParticleEmitter, setRandomArc, void, 1, 1, "(degrees)") {
  object->setRandomArc(Platform::atof(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getRandomArc, F32, 0, 0, "()") { return object->getRandomArc(); }

ConsoleMethod(c2dParticleEmitter, setFixedAngleOffset, void, 1, 1, "(degrees)") {
  object->setFixedAngleOffset(Platform::atof(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getFixedAngleOffset, F32, 0, 0, "()") { return object->getFixedAngleOffset(); }

// POINT, LINEX, LINEY or AREA in any case; any other name gives POINT.
ConsoleMethod(c2dParticleEmitter, setEmitterType, void, 1, 1, "(type)") {
  // The 4 must match the length of kEmitterTypeNames, as the scan has no other bound.
  object->setEmitterType(emitterNameIndex(argv[2], kEmitterTypeNames, 4, c2dParticleEmitter::POINT));
}
ConsoleMethod(c2dParticleEmitter, getEmitterType, const char*, 0, 0, "()") { return object->getEmitterType(); }

ConsoleMethod(c2dParticleEmitter, setImageMap, bool, 1, 2, "(imageMapName [, frame])") {
  // argc includes the two leading slots, so it is 3 with the name alone and 4 with a frame.
  // Without a frame the first one, 0, is used.
  const U32 frame = argc > 3 ? U32(Platform::atoi(argv[3])) : 0;
  return object->setImageMap(argv[2], frame);
}
// "name frame", or nothing while the emitter uses an animation.
ConsoleMethod(c2dParticleEmitter, getImageMapNameFrame, const char*, 0, 0, "()") {
  // Together with getAnimationName this splits the two modes: the one that does not fit the
  // current mode gives an empty text.
  if (object->getUsingAnimation()) return "";
  // The joined string is a temporary that dies at the return, so its text goes through formatText
  // instead of being returned directly. An image map "ship" at frame 3 reads "ship 3".
  return c2dScriptArgs::formatText(std::string(object->getImageMapName()) + " " + std::to_string(S32(object->getFrame())));
}

ConsoleMethod(c2dParticleEmitter, setAnimationName, bool, 1, 1, "(animationName)") {
  return object->setAnimationName(argv[2]);
}
ConsoleMethod(c2dParticleEmitter, getAnimationName, const char*, 0, 0, "()") {
  return object->getUsingAnimation() ? object->getAnimationName() : "";
}
ConsoleMethod(c2dParticleEmitter, getUsingAnimation, bool, 0, 0, "()") { return object->getUsingAnimation(); }

// ("x y") or (x, y); any other shape is refused.
ConsoleMethod(c2dParticleEmitter, setPivotPoint, void, 1, 2, "(x y) or (x, y)") {
  Point2F pivot;
  // The 2 is the index of the first script argument. On a refusal pivot is not used and the
  // emitter keeps its old one.
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, pivot)) {
    c2dScriptArgs::warnParameters("c2dParticleEmitter::setPivotPoint");
    return;
  }
  object->setPivotPoint(pivot.x, pivot.y);
}
ConsoleMethod(c2dParticleEmitter, getPivotPoint, const char*, 0, 0, "()") {
  const Point2F& pivot = object->getPivotPoint();
  // The pair comes back as one text, which setPivotPoint accepts in its single-argument form.
  return c2dScriptArgs::formatPair(pivot.x, pivot.y);
}

ConsoleMethod(c2dParticleEmitter, setUseEffectEmission, void, 1, 1, "(useEffectEmission)") {
  object->setUseEffectEmission(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getUseEffectEmission, bool, 0, 0, "()") { return object->getUseEffectEmission(); }

ConsoleMethod(c2dParticleEmitter, setLinkEmissionRotation, void, 1, 1, "(linkEmissionRotation)") {
  object->setLinkEmissionRotation(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getLinkEmissionRotation, bool, 0, 0, "()") {
  return object->getLinkEmissionRotation();
}

// Takes precedence over setBlending when drawing: while it is on, renderEmitter uses its own
// additive factors and ignores the emitter's.
ConsoleMethod(c2dParticleEmitter, setIntenseParticles, void, 1, 1, "(intenseParticles)") {
  object->setIntenseParticles(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getIntenseParticles, bool, 0, 0, "()") { return object->getIntenseParticles(); }

// Always frees the live particles.
ConsoleMethod(c2dParticleEmitter, setSingleParticle, void, 1, 1, "(singleParticle)") {
  object->setSingleParticle(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getSingleParticle, bool, 0, 0, "()") { return object->getSingleParticle(); }

// Moves live particles between world and effect-relative positions.
ConsoleMethod(c2dParticleEmitter, setAttachPositionToEmitter, void, 1, 1, "(attachPosition)") {
  object->setAttachPositionToEmitter(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getAttachPositionToEmitter, bool, 0, 0, "()") {
  return object->getAttachPositionToEmitter();
}

// Shows just while the position is attached too, since both drawing and the collision test look at
// the rotation flag after the position flag.
ConsoleMethod(c2dParticleEmitter, setAttachRotationToEmitter, void, 1, 1, "(attachRotation)") {
  object->setAttachRotationToEmitter(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getAttachRotationToEmitter, bool, 0, 0, "()") {
  return object->getAttachRotationToEmitter();
}

// Changes the direction in which drawing walks the list, not the list itself; the collision test
// and saving keep their own direction.
ConsoleMethod(c2dParticleEmitter, setFirstInFrontOrder, void, 1, 1, "(firstInFront)") {
  object->setFirstInFrontOrder(Platform::atob(argv[2]));
}
ConsoleMethod(c2dParticleEmitter, getFirstInFrontOrder, bool, 0, 0, "()") { return object->getFirstInFrontOrder(); }

// (blendingOn [, srcFactor, dstFactor]); unknown factor names fall back to
// the defaults with a warning.
ConsoleMethod(c2dParticleEmitter, setBlending, void, 1, 3, "(blendingOn [, srcBlendFactor, dstBlendFactor])") {
  const bool on = Platform::atob(argv[2]);
  // Each factor has its own default, so giving the source alone leaves the destination at
  // ONE_MINUS_SRC_ALPHA.
  const char* srcName = argc > 3 ? argv[3] : "SRC_ALPHA";
  const char* dstName = argc > 4 ? argv[4] : "ONE_MINUS_SRC_ALPHA";
  S32 src = c2dGetSrcBlendFactorEnum(srcName);
  // A negative result is the lookup's sign for an unknown name. It must be replaced before the
  // cast to U32 below, which would make it a huge factor.
  if (src < 0) {
    Con::warnf("c2dParticleEmitter::setBlending() - Invalid srcBlendFactor '%s', defaulting to SRC_ALPHA!", srcName);
    src = c2dGetSrcBlendFactorEnum("SRC_ALPHA");
  }
  // Checked apart from the source, so two bad names give two warnings and one bad name does not
  // cost the other its value.
  S32 dst = c2dGetDstBlendFactorEnum(dstName);
  if (dst < 0) {
    Con::warnf("c2dParticleEmitter::setBlending() - Invalid dstBlendFactor '%s', defaulting to ONE_MINUS_SRC_ALPHA!",
               dstName);
    dst = c2dGetDstBlendFactorEnum("ONE_MINUS_SRC_ALPHA");
  }
  // The factors are passed on even when blending is being switched off.
  object->setBlending(on, U32(src), U32(dst));
}
// "on src dst" with the factors' names.
ConsoleMethod(c2dParticleEmitter, getBlending, const char*, 0, 0, "()") {
  // One text of three words in the order of setBlending's arguments, so a script has to split it
  // before passing it back. With blending on, the first word is 1.
  return c2dScriptArgs::formatText(std::string(object->getBlending() ? "1 " : "0 ") +
                           c2dGetSrcBlendFactorDescription(S32(object->getSrcBlendFactor())) + " " +
                           c2dGetDstBlendFactorDescription(S32(object->getDstBlendFactor())));
}

ConsoleMethod(c2dParticleEmitter, setEmitterCollisionStatus, void, 1, 1, "(status)") {
  object->setEmitterCollisionStatus(Platform::atob(argv[2]));
}
// The emitter's own status, not its effect's.
ConsoleMethod(c2dParticleEmitter, getEffectCollisionStatus, bool, 0, 0, "()") {
  // Reads back what setEmitterCollisionStatus set, although the two script names differ.
  return object->getEmitterCollisionStatus();
}

// ---- files --------------------------------------------------------------------------------

ConsoleMethod(c2dParticleEmitter, loadEmitter, bool, 1, 1, "(emitterFile)") { return object->loadEmitter(argv[2]); }
// Needs a parent effect and stops it before writing, so saving from a running scene disturbs what
// is playing.
ConsoleMethod(c2dParticleEmitter, saveEmitter, bool, 1, 1, "(emitterFile)") { return object->saveEmitter(argv[2]); }
