// Script methods of the particle effect: its emitters, play state, life mode,
// collisions, peak and move runs, files and the editing of its graphs. Each
// converts its texts and calls the effect's operation; the operations do the
// checking.
#include <cstdio>
#include <string>

#include "C2D/particles/c2dGraphField.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "console/console.h"
#include "console/simBase.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// "true count time" after a successful run, else "false".
const char* effectPeakResult(bool ok, U32 count, F32 time) {
  if (!ok) return "false";
  char text[96];
  std::snprintf(text, sizeof text, "%s %d %f", "true", S32(count), double(time));
  return Con::getReturnBuffer(text);
}

// The selected graph, or none after the method's warning.
c2dGraphField* effectGraph(c2dParticleEffect* effect, const char* method) {
  c2dGraphField* graph = effect->getSelectedGraph();
  if (!graph) Con::warnf("c2dParticleEffect::%s() - No Graph Selected!", method);
  return graph;
}

}  // namespace

// ---- emitters ----------------------------------------------------------------------------

// Appends the named emitter, or a new one when the argument names no
// emitter; the emitter's id, 0 when none resulted.
ConsoleMethod(c2dParticleEffect, addEmitter, S32, 0, 1, "([emitter])") {
  c2dParticleEmitter* given = argc > 2 ? dynamic_cast<c2dParticleEmitter*>(Sim::findObject(argv[2])) : nullptr;
  c2dParticleEmitter* emitter = object->addEmitter(given);
  return emitter ? S32(emitter->getId()) : 0;
}

ConsoleMethod(c2dParticleEffect, removeEmitter, void, 1, 2, "(emitterId [, deleteEmitter = true])") {
  const bool deleteEmitter = argc > 3 ? Platform::atob(argv[3]) : true;
  object->removeEmitter(U32(Platform::atoi(argv[2])), deleteEmitter);
}

ConsoleMethod(c2dParticleEffect, clearEmitters, void, 0, 0, "()") { object->clearEmitters(); }

ConsoleMethod(c2dParticleEffect, getEmitterCount, S32, 0, 0, "()") { return S32(object->getEmitterCount()); }

// The id of the first emitter of that name, or -1.
ConsoleMethod(c2dParticleEffect, findEmitterObject, S32, 1, 1, "(emitterName)") {
  return object->findEmitterObject(argv[2]);
}

// A negative index is refused like one past the end.
ConsoleMethod(c2dParticleEffect, getEmitterObject, S32, 1, 1, "(index)") {
  const S32 index = Platform::atoi(argv[2]);
  if (index < 0 || U32(index) >= object->getEmitterCount()) {
    Con::warnf("c2dParticleEffect::getEmitterId() - Invalid Emitter Index (%d)", index);
    return 0;
  }
  return S32(object->getEmitterId(index));
}

ConsoleMethod(c2dParticleEffect, moveEmitter, void, 2, 2, "(fromIndex, toIndex)") {
  object->moveEmitter(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}

// ---- play state --------------------------------------------------------------------------

ConsoleMethod(c2dParticleEffect, playEffect, bool, 0, 1, "([resetParticles = true])") {
  return object->playEffect(argc > 2 ? Platform::atob(argv[2]) : true);
}

ConsoleMethod(c2dParticleEffect, stopEffect, void, 0, 2, "([waitForParticles = true, killEffect = false])") {
  const bool waitForParticles = argc > 2 ? Platform::atob(argv[2]) : true;
  const bool killEffect = argc > 3 ? Platform::atob(argv[3]) : false;
  object->stopEffect(waitForParticles, killEffect);
}

ConsoleMethod(c2dParticleEffect, getIsEffectPlaying, bool, 0, 0, "()") { return object->getIsEffectPlaying(); }

// INFINITE ignores the time; CYCLE, KILL and STOP need one (CYCLE and KILL
// above zero). An unknown mode counts as INFINITE.
ConsoleMethod(c2dParticleEffect, setEffectLifeMode, void, 1, 2, "(mode [, time])") {
  const S32 mode = c2dParticleEffect::getEffectLifeModeValue(argv[2]);
  if (mode == c2dParticleEffect::INFINITE) {
    object->setEffectLifeMode(mode, 0.0f);
    return;
  }
  if (argc < 4) {
    Con::warnf("c2dParticleEffect::setEffectLifeMode() - Missing 'time' parameter for selected mode!");
    return;
  }
  const F32 time = Platform::atof(argv[3]);
  if (mode != c2dParticleEffect::STOP && !(time > 0.0f)) {
    Con::warnf("c2dParticleEffect::setEffectLifeMode() - 'time' parameter has to be greater than zero!");
    return;
  }
  object->setEffectLifeMode(mode, time);
}

// "MODE time"; "" for a mode outside the four.
ConsoleMethod(c2dParticleEffect, getEffectLifeMode, const char*, 0, 0, "()") {
  const char* name = c2dParticleEffect::getEffectLifeModeName(object->getEffectLifeMode());
  if (!*name) return "";
  // Adding zero turns a negative zero positive.
  const F32 time = object->getEffectLifeTime() + 0.0f;
  char text[96];
  std::snprintf(text, sizeof text, "%s %f", name, double(time));
  return Con::getReturnBuffer(text);
}

ConsoleMethod(c2dParticleEffect, setEffectCollisionStatus, void, 1, 1, "(status)") {
  object->setEffectCollisionStatus(Platform::atob(argv[2]));
}

ConsoleMethod(c2dParticleEffect, getEffectCollisionStatus, bool, 0, 0, "()") {
  return object->getEffectCollisionStatus();
}

// "true peakCount peakTime" or "false".
ConsoleMethod(c2dParticleEffect, findParticlePeak, const char*, 3, 3, "(searchTime, timeStep, peakLimit)") {
  U32 count = 0;
  F32 time = 0.0f;
  const bool ok = object->findParticlePeak(Platform::atof(argv[2]), Platform::atof(argv[3]),
                                           U32(Platform::atoi(argv[4])), count, time);
  return effectPeakResult(ok, count, time);
}

ConsoleMethod(c2dParticleEffect, moveEffectTo, const char*, 2, 2, "(moveTime, timeStep)") {
  U32 count = 0;
  F32 time = 0.0f;
  const bool ok = object->moveEffectTo(Platform::atof(argv[2]), Platform::atof(argv[3]), count, time);
  return effectPeakResult(ok, count, time);
}

// ---- files -------------------------------------------------------------------------------

ConsoleMethod(c2dParticleEffect, loadEffect, bool, 1, 1, "(effectFile)") { return object->loadEffect(argv[2]); }
ConsoleMethod(c2dParticleEffect, saveEffect, bool, 1, 1, "(effectFile)") { return object->saveEffect(argv[2]); }

// ---- graphs ------------------------------------------------------------------------------

// Selects one of the 15 effect graphs by name; an unknown name leaves none
// selected.
ConsoleMethod(c2dParticleEffect, selectGraph, void, 1, 1, "(graphName)") { object->selectGraph(argv[2]); }

ConsoleMethod(c2dParticleEffect, addDataKey, S32, 2, 2, "(time, value)") {
  c2dGraphField* graph = effectGraph(object, "addDataKey");
  return graph ? graph->addDataKey(Platform::atof(argv[2]), Platform::atof(argv[3])) : -1;
}

ConsoleMethod(c2dParticleEffect, removeDataKey, bool, 1, 1, "(keyIndex)") {
  c2dGraphField* graph = effectGraph(object, "removeDataKey");
  return graph && graph->removeDataKey(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(c2dParticleEffect, clearDataKeys, bool, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "clearDataKeys");
  if (!graph) return false;
  graph->clearDataKeys();
  return true;
}

ConsoleMethod(c2dParticleEffect, setDataKeyValue, bool, 2, 2, "(keyIndex, value)") {
  c2dGraphField* graph = effectGraph(object, "setDataKey");
  return graph && graph->setDataKeyValue(U32(Platform::atoi(argv[2])), Platform::atof(argv[3]));
}

// "time value" of the key; the value is read first, as its warning comes first.
ConsoleMethod(c2dParticleEffect, getDataKey, const char*, 1, 1, "(keyIndex)") {
  const U32 index = U32(Platform::atoi(argv[2]));
  c2dGraphField* graph = effectGraph(object, "getDataKeyValue");
  const F32 value = graph ? graph->getDataKeyValue(index) : 0.0f;
  graph = effectGraph(object, "getDataKeyTime");
  const F32 time = graph ? graph->getDataKeyTime(index) : 0.0f;
  return c2dScriptArgs::formatPair(time, value);
}

ConsoleMethod(c2dParticleEffect, getDataKeyCount, S32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getDataKeyCount");
  return graph ? S32(graph->getDataKeyCount()) : 0;
}

ConsoleMethod(c2dParticleEffect, getMinValue, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getMinValue");
  return graph ? graph->getMinValue() : 0.0f;
}

ConsoleMethod(c2dParticleEffect, getMaxValue, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getMaxValue");
  return graph ? graph->getMaxValue() : 0.0f;
}

ConsoleMethod(c2dParticleEffect, getMinTime, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getMinTime");
  return graph ? graph->getMinTime() : 0.0f;
}

ConsoleMethod(c2dParticleEffect, getMaxTime, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getMaxTime");
  return graph ? graph->getMaxTime() : 0.0f;
}

ConsoleMethod(c2dParticleEffect, getGraphValue, F32, 1, 1, "(time)") {
  c2dGraphField* graph = effectGraph(object, "getGraphValue");
  return graph ? graph->getGraphValue(Platform::atof(argv[2])) : 0.0f;
}

ConsoleMethod(c2dParticleEffect, setTimeRepeat, bool, 1, 1, "(timeRepeat)") {
  c2dGraphField* graph = effectGraph(object, "setTimeRepeat");
  return graph && graph->setTimeRepeat(Platform::atof(argv[2]));
}

ConsoleMethod(c2dParticleEffect, getTimeRepeat, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getTimeRepeat");
  return graph ? graph->getTimeRepeat() : 0.0f;
}

ConsoleMethod(c2dParticleEffect, setValueScale, bool, 1, 1, "(valueScale)") {
  c2dGraphField* graph = effectGraph(object, "setValueScale");
  return graph && graph->setValueScale(Platform::atof(argv[2]));
}

ConsoleMethod(c2dParticleEffect, getValueScale, F32, 0, 0, "()") {
  c2dGraphField* graph = effectGraph(object, "getValueScale");
  return graph ? graph->getValueScale() : 0.0f;
}
