// The four Mode7 views, their update each tick and the ticker.
#include <cmath>
#include <cstdio>

#include "C2D/sprites/c2dAnimatedSprite.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "kart/kartState.h"
#include "kart/mode7.h"
#include "platform/platformString.h"

namespace {

// State shared by the ticker, the views and the script functions. viewCount says how many views,
// counted from view 0, are updated each tick; mirror is 1 or -1 and is used as a factor on
// horizontal scroll.
struct Mode7Globals {
  Mode7Window views[Mode7Window::ViewCount];
  S32 viewCount = 1;
  S32 mirror = 1;
  S32 gameMode = 0;
  Mode7Globals() {
    // reset() must not call globals() on this path: the static there is still being initialised
    // while this constructor runs.
    for (Mode7Window& v : views) v.reset();
  }
};

// Built on first use and never deleted, so the object pointers inside the views are not destroyed
// during program exit.
Mode7Globals& globals() {
  static Mode7Globals* g = new Mode7Globals;
  return *g;
}

// One routine serves all four lists: the caller passes the array and a member pointer to its
// count. n refers to the view's own count, so ++n registers the slot. If a script has set the
// count to 5, the next object goes into slot 5 and the count becomes 6. A full list is left
// unchanged.
template <typename T, size_t N>
bool append(S32 v, std::array<SimObjectPtr<T>, N>& list, S32 Mode7Window::*count, T* object, const char* what) {
  Mode7Window* view = Mode7Window::get(v);
  if (!view) return false;
  S32& n = view->*count;
  if (n >= Mode7Window::ListSize) {
    Con::warnf("Maximum %s allowed in-game", what);
    return false;
  }
  list[size_t(n)] = object;
  ++n;
  return true;
}

}  // namespace

// The limit is ViewCount, not the current viewCount, so a view can be set up before it is switched
// on for updating. Callers must handle null.
Mode7Window* Mode7Window::get(S32 v) { return v >= 0 && v < ViewCount ? &globals().views[v] : nullptr; }
S32 Mode7Window::getViewCount() { return globals().viewCount; }
S32 Mode7Window::getMirror() { return globals().mirror; }

bool Mode7Window::addSprite(S32 v, c2dStaticSprite* object) {
  Mode7Window* view = get(v);
  // The view is tested here because view->sprites could not be passed by reference from a null
  // view.
  return view && append(v, view->sprites, &Mode7Window::spriteCount, object, "sprites");
}
bool Mode7Window::addScroller(S32 v, c2dScroller* object) {
  Mode7Window* view = get(v);
  return view && append(v, view->scrollers, &Mode7Window::scrollerCount, object, "scrollers");
}
bool Mode7Window::addAnimatedSprite(S32 v, c2dAnimatedSprite* object) {
  Mode7Window* view = get(v);
  return view && append(v, view->animated, &Mode7Window::animatedCount, object, "animated sprites");
}
bool Mode7Window::addParticle(S32 v, c2dSceneObject* object) {
  Mode7Window* view = get(v);
  return view && append(v, view->particles, &Mode7Window::particleCount, object, "particles");
}

// Returns the view to its starting state. Background and weather scrollers are deleted; registered
// objects, hud, camera and ground are only let go of. viewIndex keeps its value.
void Mode7Window::reset() {
  spriteCount = scrollerCount = animatedCount = particleCount = 0;
  weatherScroll = 0.0f;
  hudCounter = 0;
  hud = nullptr;
  // Whole arrays are cleared, not just the counted part: a script may raise a count later, and old
  // entries would then be updated again.
  for (auto& p : sprites) p = nullptr;
  for (auto& p : animated) p = nullptr;
  for (auto& p : scrollers) p = nullptr;
  for (auto& p : particles) p = nullptr;
  // One object may fill several slots: each is deleted once, and a slot
  // clears itself when its object goes.
  for (SimObjectPtr<c2dScroller>* slot : {&backgrounds[0], &backgrounds[1], &backgrounds[2], &weather}) {
    if (c2dScroller* object = *slot) object->safeDelete();
    *slot = nullptr;
  }
  camera = nullptr;
  ground = nullptr;
  backgroundRate = 180;
}

void Mode7Window::resetAll() {
  Mode7Globals& g = globals();
  for (Mode7Window& v : g.views) v.reset();
  g.viewCount = 1;
  g.mirror = 1;
  g.gameMode = 0;
}

namespace {

// Brings one registered object in line with the view; false when a handler
// took the view's camera or ground away.
void updateObject(Mode7Window& view, c2dSceneObject* object, c2dSceneObject* parent, c2dStaticSprite* asSprite) {
  if (!object || !object->getMode7().shouldUpdate || !parent) return;
  c2dStaticSprite* camera = view.camera;
  c2dScroller* ground = view.ground;
  if (!camera || !ground) return;
  c2dSceneObject::Mode7Block& m = object->getMode7();
  // Everything needed from the camera and ground is copied before the setters below can raise
  // callbacks, because both are held here as raw pointers.
  m.cameraRotation = camera->getPhysics().getRotation();
  m.cameraPosition = camera->getPhysics().getPosition();
  m.groundPosition = ground->getPhysics().getPosition();
  m.groundRotation = ground->getPhysics().getRotation();
  m.groundScroll = Point2F(F32(Mode7Window::getMirror()) * ground->getScrollOffset().x, ground->getScrollOffset().y);
  m.parentPosition = parent->getPhysics().getPosition();
  // The object's target callbacks (raised by its rotation and position
  // setters) may delete it or its parent.
  SimObjectPtr<c2dSceneObject> self(object), keepParent(parent);
  if (!m.mode7) {
    // An object without the mode7 flag is turned relative to the ground. With the parent at 120,
    // the ground at -90 and a sprite offset of 10, it gets 120 - 90 + 10 = 40.
    F32 rotation = parent->getPhysics().getRotation() + m.groundRotation;
    if (asSprite) rotation += F32(asSprite->getMode7Sprite().mode7RotationOffset);
    object->setRotation(rotation);
    if (!self || !keepParent) return;
  }
  // asSprite, when given, is the same object as object, so the check of self above covers it too.
  if (asSprite && asSprite->getRotate3D()) KartGame::selectDirectionFrame(asSprite);
  KartGame::placeOnGround(object);
  if (!keepParent) return;
  // The parent hears onTick once for each registered object that names it, so a parent of two
  // updated sprites is called twice. The viewIndex test keeps views with other indices from adding
  // more calls.
  if (parent->getMode7().shouldTick && view.viewIndex == 0) Con::executef(parent, 1, "onTick");
}

}  // namespace

// The ground is moved first, because updateObject copies its rotation and scroll into each object;
// the hud comes last. Without both a camera and a ground nothing advances, not even the weather or
// hudCounter.
void Mode7Window::update() {
  c2dStaticSprite* cam = camera;
  c2dScroller* grd = ground;
  if (!cam || !grd) return;
  const S32 mirror = getMirror();

  F32 a = cam->getPhysics().getRotation();
  if (!std::isfinite(a)) a = 0.0f;
  // Brings the angle into 0 to 360: -30 becomes 330 and 725 becomes 5, while exactly 360 stays as
  // it is.
  if (a < 0.0f || a > 360.0f) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
  }
  const Point2F camPos = cam->getPhysics().getPosition();
  // The backgrounds use the rotation before wrapping. At a rate of 100, wrapping 360 to 0 would
  // make them jump by 3.6 widths.
  const F32 rawRotation = cam->getPhysics().getRotation();
  grd->setScrollPosition(F32(mirror) * camPos.x, camPos.y - grd->getPhysics().getPosition().y);
  // Last use of the two: the ground's target callback may delete either.
  grd->setRotation(-a);

  const F32 rate = F32(backgroundRate);
  // A background moves one width per backgroundRate degrees: 400 wide, at rotation 90 and rate
  // 180, it scrolls to 200. Its vertical offset is passed back unchanged.
  for (SimObjectPtr<c2dScroller>& slot : backgrounds) {
    if (c2dScroller* b = slot)
      b->setScrollPosition(b->getPhysics().getSize().x * rawRotation / rate, b->getScrollOffset().y);
  }
  if (c2dScroller* w = weather) {
    w->setScrollPosition(w->getPhysics().getSize().x * rawRotation / rate, w->getPhysics().getSize().y * weatherScroll);
    // Falls by 0.001 per update and restarts at 0 after passing -1, so one full height takes about
    // a thousand updates. At -0.25 a scroller 300 high is at -75.
    weatherScroll = F32(F64(weatherScroll) - 0.001);
    if (weatherScroll < -1.0f) weatherScroll = 0.0f;
  }

  // Handlers may delete objects, reset this view or change its counts:
  // every count and reference is read again at each step.
  for (S32 i = 0; i < spriteCount && i < ListSize; ++i) {
    // A slot within the count may be empty, either because its object was deleted or because a
    // script raised the count.
    c2dStaticSprite* s = sprites[size_t(i)];
    if (s) updateObject(*this, s, s->getMode7Sprite().spriteParent, s);
  }
  for (S32 i = 0; i < animatedCount && i < ListSize; ++i) {
    c2dAnimatedSprite* s = animated[size_t(i)];
    if (s) updateObject(*this, s, s->getAnimatedParent(), nullptr);
  }
  for (S32 i = 0; i < scrollerCount && i < ListSize; ++i) {
    c2dScroller* s = scrollers[size_t(i)];
    if (s) updateObject(*this, s, s->getMode7Scroller().scrollerParent, nullptr);
  }

  if (c2dSceneObject* h = hud) {
    SimObjectPtr<c2dSceneObject> guard(h);
    // hudCounter runs from 0 to 15, so updateHUD is called on one update in 16 and onTick on 0, 4,
    // 8 and 12. The guard is needed because updateHUD may delete the hud.
    if (hudCounter == 0) Con::executef(h, 1, "updateHUD");
    if (guard && hudCounter % 4 == 0) Con::executef(guard, 1, "onTick");
  }
  hudCounter = hudCounter + 1;
  if (hudCounter > 15) hudCounter = 0;
}

// ---- the ticker ---------------------------------------------------------------------

IMPLEMENT_CONOBJECT(Mode7Ticker);

// Vehicles are stepped before the views, so the views copy this tick's positions. When
// localPhysics is off, as NetKart::onAdd sets it with a server connection, only the views are
// updated.
void Mode7Ticker::runGameTick() {
  KartTable& table = getKartTable();
  if (table.kartCount != 0 && table.localPhysics)
    for (S32 i = 0; i < table.kartCount && i < KartTable::KartCount; ++i)
      KartGame::vehicleUpdate(table.karts[i], false);
  if (table.duckCount != 0 && table.localPhysics)
    for (S32 i = 0; i < table.duckCount && i < KartTable::DuckCount; ++i)
      KartGame::vehicleUpdate(table.ducks[i], true);
  // viewCount is read again at each step, since a handler run by one view may change it.
  for (S32 v = 0; v < globals().viewCount && v < Mode7Window::ViewCount; ++v) globals().views[v].update();
}

void Mode7Ticker::interpolateTick(F32) {}
void Mode7Ticker::advanceTime(F32) {}
void Mode7Ticker::processTick() { runGameTick(); }

ConsoleMethod(Mode7Ticker, setProcessTicks, void, 0, 1, "([flag]) Turns the game tick on or off.") {
  // For a method the first script argument is argv[2], unlike argv[1] in the plain functions
  // below. Without a flag the tick is turned on.
  object->setProcessTicks(argc > 2 ? Platform::atob(argv[2]) : true);
}

// ---- script functions ------------------------------------------------------------------

namespace {

S32 viewArg(const char* text) { return Platform::atoi(text); }

// An object of another type gives null, which the setters below store as an empty slot.
template <typename T>
T* objectAs(const char* text) {
  return dynamic_cast<T*>(Sim::findObject(text));
}

bool checkCount(const char* function, S32 n) {
  // n is a count, not an index, so ListSize itself is valid and makes the last slot ListSize - 1.
  if (n >= 0 && n <= Mode7Window::ListSize) return true;
  Con::errorf("%s: %d is outside 0-%d", function, n, Mode7Window::ListSize);
  return false;
}

}  // namespace

ConsoleFunction(mode7NumWindows, void, 1, 1, "(n) How many views are updated (0-4).") {
  S32 n = Platform::atoi(argv[1]);
  // Out-of-range numbers are clamped, not refused; 0 stops the updating of every view.
  if (n < 0) n = 0;
  if (n > Mode7Window::ViewCount) n = Mode7Window::ViewCount;
  globals().viewCount = n;
  Con::printf("Now there are %d windows", n);
}

ConsoleFunction(mode7SetCamera, void, 2, 2, "(v, sprite)") {
  const S32 v = viewArg(argv[1]);
  if (Mode7Window* view = Mode7Window::get(v)) {
    // updateObject compares this index with 0 before calling a parent's onTick, so it must match
    // the view's place in the array.
    view->viewIndex = v;
    view->camera = objectAs<c2dStaticSprite>(argv[2]);
  }
}

ConsoleFunction(mode7SetGround, void, 2, 2, "(v, scroller)") {
  if (Mode7Window* view = Mode7Window::get(viewArg(argv[1]))) view->ground = objectAs<c2dScroller>(argv[2]);
}

ConsoleFunction(mode7GetGround, const char*, 1, 1, "(v) The ground's id.") {
  Mode7Window* view = Mode7Window::get(viewArg(argv[1]));
  if (!view || !view->ground) return "";
  // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
  // enough.
  char* buffer = Con::getReturnBuffer(16);
  snprintf(buffer, 16, "%d", S32(view->ground->getId()));
  return buffer;
}

ConsoleFunction(setRace, void, 2, 2, "(v, hud)") {
  const S32 v = viewArg(argv[1]);
  Mode7Window* view = Mode7Window::get(v);
  if (!view) {
    Con::errorf("setRace: view %d is outside 0-3", v);
    return;
  }
  view->hud = objectAs<c2dSceneObject>(argv[2]);
}

ConsoleFunction(mode7AddBackgrounds, bool, 4, 4, "(v, b0, b1, b2)") {
  Mode7Window* view = Mode7Window::get(viewArg(argv[1]));
  if (!view) return false;
  // Replacing a slot does not delete the scroller it held; reset() deletes only what the slots
  // hold at that time. The result depends on b0 alone, so b1 and b2 may be missing.
  for (S32 i = 0; i < 3; ++i) view->backgrounds[i] = objectAs<c2dScroller>(argv[2 + i]);
  if (!view->backgrounds[0]) Con::warnf("Failed to find mode7 object: %s", argv[2]);
  return !view->backgrounds[0].isNull();
}

ConsoleFunction(mode7AddWeatherBackground, bool, 2, 2, "(v, scroller)") {
  Mode7Window* view = Mode7Window::get(viewArg(argv[1]));
  if (!view) return false;
  view->weather = objectAs<c2dScroller>(argv[2]);
  if (c2dScroller* w = view->weather) {
    w->setScroll(w->getScrollX(), -6.0f);
    return true;
  }
  Con::warnf("Failed to find mode7 weather object: %s", argv[2]);
  return false;
}

ConsoleFunction(setMode7BackgroundRate, void, 2, 2, "(v, n)") {
  Mode7Window* view = Mode7Window::get(viewArg(argv[1]));
  if (!view) return;
  const S32 n = Platform::atoi(argv[2]);
  // The rate divides the background scroll.
  if (n == 0) {
    Con::errorf("setMode7BackgroundRate: the rate cannot be 0");
    return;
  }
  view->backgroundRate = n;
}

// Setting a total changes only the count, not the slots. Lowering it leaves later entries out of
// the update, and the next add overwrites the first of them.
#define MODE7_COUNT_FUNCTIONS(Kind, member)                                          \
  ConsoleFunction(mode7SetTotal##Kind, void, 2, 2, "(v, n)") {                       \
    Mode7Window* view = Mode7Window::get(viewArg(argv[1]));                          \
    const S32 n = Platform::atoi(argv[2]);                                           \
    if (view && checkCount("mode7SetTotal" #Kind, n)) view->member = n;               \
  }                                                                                  \
  ConsoleFunction(mode7GetTotal##Kind, S32, 1, 1, "(v)") {                           \
    Mode7Window* view = Mode7Window::get(viewArg(argv[1]));                          \
    return view ? view->member : 0;                                                  \
  }
MODE7_COUNT_FUNCTIONS(Sprites, spriteCount)
MODE7_COUNT_FUNCTIONS(Scrollers, scrollerCount)
MODE7_COUNT_FUNCTIONS(Animated, animatedCount)
#undef MODE7_COUNT_FUNCTIONS

ConsoleFunction(mode7SetMirror, void, 1, 1, "(flag)") { globals().mirror = Platform::atob(argv[1]) ? -1 : 1; }

// Scripts see 1 or 0, while the stored factor is -1 or 1.
ConsoleFunction(mode7GetMirror, S32, 0, 0, "()") { return globals().mirror == -1 ? 1 : 0; }

ConsoleFunction(mode7Reset, void, 1, 1, "(v)") {
  if (Mode7Window* view = Mode7Window::get(viewArg(argv[1]))) {
    view->camera = nullptr;
    view->ground = nullptr;
    // Also deletes this view's background and weather scrollers; the mirror, the view count and
    // the other views' slots are not assigned.
    view->reset();
  }
}

ConsoleFunction(setMode7GameMode, void, 1, 1, "(mode)") {
  globals().gameMode = Platform::atoi(argv[1]);
  Con::printf("Game mode set to %d", globals().gameMode);
}
