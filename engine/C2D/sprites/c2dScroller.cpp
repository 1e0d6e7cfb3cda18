// The scroller: a repeated, scrolling texture over the object's quad.
#include "C2D/sprites/c2dScroller.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"
#include "qgl/gBitmap.h"

// Draws one texture repeated across the object's quad and slides it over time. Repeat counts and
// speeds are stored by the setters. Each tick integrateObject hands over to advanceScroll, which
// leaves a previous and a current offset; interpolateTick blends the two into mRenderOffset, and
// renderObject draws from that. Offsets are counted in texture repeats, not world units, and code
// that sets one directly must end in resetTickOffsets so all four copies agree. Fields and loaded
// records go through the same setters as script calls, except the two source rect fields, which
// are stored plainly and take effect through calculateSourceRect.
IMPLEMENT_CONOBJECT(c2dScroller);

namespace {

// Tolerance of clampAxis: a repeat of 1.00005 still counts as exactly one.
constexpr F32 kEpsilon = 0.0001f;
// More whole repeats than this on one axis are drawn as one quad with texture
// repeat even for an inset frame: the grid would cost more than it shows.
constexpr F64 kMaxGridRepeats = 1024.0;

// One piece of an axis between two whole repeats: where it lies on the quad
// (fractions 0..1) and its texture coordinates within the frame.
struct AxisPiece {
  F32 f0, f1, s0, s1;
};

// Cuts the span from start to start + repeat at each whole number, so that no piece crosses the
// frame's edge. With start 0.25, repeat 2 and a frame from 0 to 0.5, the cuts fall at 1 and 2: the
// pieces cover 0..0.375, 0.375..0.875 and 0.875..1 of the quad and show 0.125..0.5, 0..0.5 and
// 0..0.125 of the page.
void splitAxis(F64 start, F64 repeat, F32 a0, F32 a1, std::vector<AxisPiece>& out) {
  out.clear();
  const F64 end = start + repeat;
  for (F64 u = start; u < end;) {
    // Floor, not truncation, because the offset can be negative: a start of -0.25 gives k = -1, so
    // the first piece begins three quarters into the frame.
    const F64 k = std::floor(u);
    const F64 next = std::min(k + 1.0, end);
    // Both texture coordinates are measured from the k of the piece's start. A piece ending on a
    // whole number therefore ends at a1 and does not fall back to a0.
    out.push_back({F32((u - start) / repeat), F32((next - start) / repeat), F32(a0 + (u - k) * (a1 - a0)),
                   F32(a0 + (next - k) * (a1 - a0))});
    u = next;
  }
}

}  // namespace

// The defaults go to the default data block when there is one, not into this object, whose own
// starting values are the initialisers in the class.
c2dScroller::c2dScroller() {
  if (c2dSceneObjectDatablock* block = getDefaultSceneObjectDatablock()) {
    block->setDataField(StringTable->insert("repeatX"), nullptr, "1");
    block->setDataField(StringTable->insert("repeatY"), nullptr, "1");
    block->setDataField(StringTable->insert("scrollX"), nullptr, "0");
    block->setDataField(StringTable->insert("scrollY"), nullptr, "0");
    block->setDataField(StringTable->insert("scrollPositionY"), nullptr, "0");
    block->setDataField(StringTable->insert("scrollPositionX"), nullptr, "0");
  }
}

c2dScroller::~c2dScroller() {
  mImageMap.release();
  resetObjectMap();
}

// Owns the raw objectMap pointer. Setting it to null lets this run again, as it does from the
// destructor, without a second delete.
void c2dScroller::resetObjectMap() {
  delete mMode7Scroller.objectMap;
  mMode7Scroller.objectMap = nullptr;
  mMode7Scroller.objectMapTried = false;
}

// A block that is no longer valid is reported as null, so callers need just one test before they
// draw, scroll, copy or save.
c2dImageMapDatablock* c2dScroller::getImageMapDatablock() const {
  c2dImageMapDatablock* map = mImageMap.get();
  return map && map->getIsValid() ? map : nullptr;
}

// A refused name leaves the earlier map, its name and the source area as they were.
bool c2dScroller::setImageMap(const char* name) {
  if (!name) name = "";
  c2dImageMapDatablock* map = nullptr;
  if (!Sim::findObject(name, map) || !map->getIsValid()) {
    Con::warnf("c2dScroller::setImageMap() - Invalid c2dImageMapDatablock datablock (%s)", name);
    return false;
  }
  // The frame lookups in this class ask for frame 0, so a map divided into several frames is
  // turned away.
  if (map->getImageMode() != c2dImageMapDatablock::FULL) {
    Con::warnf("c2dScroller::setImageMap() - c2dImageMapDatablock datablock *must* be in FULL mode! (%s)", name);
    return false;
  }
  mImageMap.set(map);
  mImageMapName = StringTable->insert(name);
  // Must follow mImageMap.set, because the area is worked out from the map that is now current.
  calculateSourceRect();
  return true;
}

// Corrects the values in place and returns whether they were acceptable. Zero or negative values
// warn; small positive ones such as 0.00005 are raised to MinRepeat silently. The comparisons are
// written so that a NaN also ends up as MinRepeat.
bool c2dScroller::checkRepeat(F32& x, F32& y) const {
  const bool ok = !(x <= 0.0f || y <= 0.0f);
  if (!ok) Con::warnf("c2dScroller::setRepeat() - Repeats must be greater than zero!");
  x = x > MinRepeat ? x : MinRepeat;
  y = y > MinRepeat ? y : MinRepeat;
  return ok;
}

// Bad values are corrected, not refused. The scroll offset stays the same number of repeats, so a
// new repeat count can move the texture in world units.
void c2dScroller::setRepeat(F32 x, F32 y) {
  checkRepeat(x, y);
  mRepeatX = x;
  mRepeatY = y;
}

// Changes the speed but not the place: mScrollOffset stays, and the reset drops any half-finished
// interpolation.
void c2dScroller::setScroll(F32 x, F32 y) {
  mScrollX = x;
  mScrollY = y;
  resetTickOffsets();
}

void c2dScroller::setScrollX(F32 x) { setScroll(x, mScrollY); }
void c2dScroller::setScrollY(F32 y) { setScroll(mScrollX, y); }

// The angle is in degrees, with 0 pointing to negative y. A speed of 10 gives (0, -10) at angle 0
// and (10, 0) at angle 90, apart from rounding.
void c2dScroller::setScrollPolar(F32 angle, F32 speed) {
  const F64 a = std::fmod(F64(angle), 360.0) * M_PI / 180.0;
  setScroll(F32(std::sin(a) * speed), F32(-std::cos(a) * speed));
}

// Converts world units to repeats with the present size and repeat, so set those first. With a
// width of 100 and a repeat of 4, x = 30 becomes 1.2 and is stored as 0.2; fmod keeps the sign, so
// -30 is stored as -0.2.
void c2dScroller::setScrollPosition(F32 x, F32 y) {
  const Point2F& size = mPhysics.getSize();
  const F32 px = mRepeatX / size.x * x;
  const F32 py = mRepeatY / size.y * y;
  mScrollOffset.set(F32(std::fmod(F64(px), 1.0)), F32(std::fmod(F64(py), 1.0)));
  resetTickOffsets();
}

void c2dScroller::setScrollPositionX(F32 x) {
  // setScrollPosition overwrites both axes, so the other offset is saved here and put back
  // unconverted.
  const F32 keep = mScrollOffset.y;
  setScrollPosition(x, 0.0f);
  setScrollOffset(mScrollOffset.x, keep);
}

void c2dScroller::setScrollPositionY(F32 y) {
  const F32 keep = mScrollOffset.x;
  setScrollPosition(0.0f, y);
  setScrollOffset(keep, mScrollOffset.y);
}

void c2dScroller::setScrollOffset(F32 x, F32 y) {
  mScrollOffset.set(F32(std::fmod(F64(x), 1.0)), F32(std::fmod(F64(y), 1.0)));
  resetTickOffsets();
}

// With previous and current equal, interpolation has nothing to blend. Without this the picture
// would slide from the old place to the new one during the current tick.
void c2dScroller::resetTickOffsets() { mPreviousOffset = mCurrentOffset = mRenderOffset = mScrollOffset; }

// Must run after a change of map, source rect or mUseSourceRect, since the inline setters only
// store their values. The area is zeroed first, so a missing map or an empty rect cannot leave old
// coordinates behind.
void c2dScroller::calculateSourceRect() {
  c2dImageMapDatablock* map = getImageMapDatablock();
  mSourceArea[0] = mSourceArea[1] = mSourceArea[2] = mSourceArea[3] = 0.0f;
  if (!mUseSourceRect) {
    if (!map) return;
    const TextureArea& area = map->getFrameTextureArea(0);
    mSourceArea[0] = area.x;
    mSourceArea[1] = area.y;
    mSourceArea[2] = area.x2;
    mSourceArea[3] = area.y2;
    return;
  }
  if (mSourceRect.extent.x > 0 && mSourceRect.extent.y > 0) {
    if (map) c2dSourceRectArea(*map, mSourceRect, mSourceArea);
    return;
  }
  Con::warnf("c2dScroller :: Invalid Source Rect (%s) Ignoring (no rendering will happen!)",
             mImageMapName ? mImageMapName : "");
}

bool c2dScroller::onAdd() {
  if (!Parent::onAdd()) return false;
  // The source rect fields may have been filled before this point without any calculation, so the
  // area is worked out here from their final values.
  calculateSourceRect();
  resetTickOffsets();
  return true;
}

// Uses the destination's own setters, so its source area and tick offsets are brought up to date
// too. Without a usable map here the destination keeps the one it had.
void c2dScroller::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dScroller*>(object);
  if (!dest) return;
  if (c2dImageMapDatablock* map = getImageMapDatablock()) dest->setImageMap(map->getName());
  dest->setRepeat(mRepeatX, mRepeatY);
  dest->setScroll(mScrollX, mScrollY);
  // The destination shows the texture where this one does.
  dest->setScrollOffset(mScrollOffset.x, mScrollOffset.y);
}

void c2dScroller::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  // The parent's step may delete this object. The pointer is then cleared, and no member may be
  // touched after that call.
  SimObjectPtr<c2dScroller> self(this);
  Parent::integrateObject(sceneTime, elapsed, stats);
  if (!self || !getImageMapDatablock()) return;
  advanceScroll(elapsed);
}

void c2dScroller::advanceScroll(F32 elapsed) {
  const Point2F& size = mPhysics.getSize();
  // Turns a speed in world units a second into repeats for this tick: repeat 2, width 100, speed
  // 10 and 0.1 seconds give 0.02. Multiplying by the repeat keeps the speed across the quad the
  // same whatever the repeat count.
  const F32 d[2] = {mRepeatX / size.x * mScrollX * elapsed, mRepeatY / size.y * mScrollY * elapsed};
  mPreviousOffset = mCurrentOffset;
  mScrollOffset += Point2F(d[0], d[1]);
  mCurrentOffset = mScrollOffset;
  // Taken before the wrap below, so it may differ from the wrapped value by a whole repeat;
  // renderObject applies fmod and shows the same place.
  mRenderOffset = mPreviousOffset;
  // Each axis wraps only when the wrapped pair keeps its order, so the
  // interpolation between the two never steps back.
  F32* previous[2] = {&mPreviousOffset.x, &mPreviousOffset.y};
  F32* current[2] = {&mCurrentOffset.x, &mCurrentOffset.y};
  F32* offset[2] = {&mScrollOffset.x, &mScrollOffset.y};
  for (int i = 0; i < 2; ++i) {
    const F32 a = F32(std::fmod(F64(*previous[i]), 1.0));
    const F32 b = F32(std::fmod(F64(*current[i]), 1.0));
    // Going from 0.99 to 1.01 would wrap to 0.99 and 0.01, which is backwards, so that tick stays
    // unwrapped. The next one, 1.01 to 1.03, becomes 0.01 and 0.03. Negative movement mirrors
    // this.
    if ((d[i] > 0 && b > a) || (d[i] <= 0 && a > b)) {
      *current[i] = b;
      *previous[i] = a;
      *offset[i] = b;
    }
  }
}

// Delta is the part of the tick still to come: 1 shows the previous offset, 0 the current one, and
// 0.25 takes three quarters of the current.
void c2dScroller::interpolateTick(F32 delta) {
  Parent::interpolateTick(delta);
  mRenderOffset = mCurrentOffset * (1.0f - delta) + mPreviousOffset * delta;
}

// All three must hold, because any repeat, movement or shift takes the coordinates past the edge,
// where a clamped texture would only smear its border.
bool c2dScroller::clampAxis(F32 repeat, F32 scroll, F64 offset) {
  return std::fabs(repeat - 1.0f) < kEpsilon && std::fabs(scroll) < kEpsilon && std::fabs(offset) < kEpsilon;
}

// Draws one quad for each pair of column and row pieces. An x offset of 0.5 with repeat 2 gives
// three columns; with one whole row that is three quads.
void c2dScroller::drawFrameGrid(const c2dImageMapDatablock& map, F64 ox, F64 oy) {
  const TextureArea& area = map.getFrameTextureArea(0);
  std::vector<AxisPiece> columns, rows;
  splitAxis(ox, mRepeatX, area.x, area.x2, columns);
  splitAxis(oy, mRepeatY, area.y, area.y2, rows);
  const Point2F& c0 = mWorldCorners[0];
  // Two edges from corner 0 are enough to place every piece, as the quad is a parallelogram.
  const Point2F across = mWorldCorners[1] - c0, down = mWorldCorners[3] - c0;
  auto at = [&](F32 f, F32 g) { return c0 + across * f + down * g; };
  for (const AxisPiece& row : rows)
    for (const AxisPiece& column : columns) {
      const Point2F corners[4] = {at(column.f0, row.f0), at(column.f1, row.f0), at(column.f1, row.f1),
                                  at(column.f0, row.f1)};
      c2dDrawFrameQuad(corners, column.s0, row.s0, column.s1, row.s1);
    }
}

void c2dScroller::renderObject(const RectF& viewArea, const RectF& clipRect) {
  c2dImageMapDatablock* map = getImageMapDatablock();
  // Without a usable map or a current GL context the parent's drawing is skipped as well.
  if (!map || !isGLContextCurrent()) return;
  glEnable(GL_TEXTURE_2D);
  // Wrapped once more here because the tick offsets may lie past a whole repeat.
  const F64 ox = std::fmod(F64(mRenderOffset.x), 1.0), oy = std::fmod(F64(mRenderOffset.y), 1.0);
  F32 s0, t0, s1, t1;
  // A frame inset on its page (a source whose sides are not powers of two)
  // cannot repeat through texture repeat, which would repeat the whole page.
  bool grid = false;
  if (!mUseSourceRect) {
    map->bindFrameTexture(0);
    const TextureArea& a = map->getFrameTextureArea(0);
    s0 = F32(a.x + ox);
    t0 = F32(a.y + oy);
    s1 = F32(mRepeatX * a.x2 + ox);
    t1 = F32(mRepeatY * a.y2 + oy);
    const bool coversPage = a.x == 0.0f && a.y == 0.0f && a.x2 == 1.0f && a.y2 == 1.0f;
    // Past the limit on either axis an inset frame falls back to texture repeat.
    grid = !coversPage && mRepeatX <= kMaxGridRepeats && mRepeatY <= kMaxGridRepeats;
  } else {
    // The chosen area is stretched over the quad once and shifted by the offset; the repeat counts
    // do not enter these coordinates.
    s0 = F32(mSourceArea[0] + ox);
    t0 = F32(mSourceArea[1] + oy);
    s1 = F32(mSourceArea[2] + ox);
    t1 = F32(mSourceArea[3] + oy);
  }
  setBlendOptions();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (grid)
    map->setTextureClamp(true, true);
  else
    map->setTextureClamp(clampAxis(mRepeatX, mScrollX, ox), clampAxis(mRepeatY, mScrollY, oy));
  map->bindFrameTexture(0);
  {
    // The inner block ends the tilt's lifetime before texturing is switched off and the parent
    // draws.
    c2dMode7Tilt tilt(*this);
    if (grid)
      drawFrameGrid(*map, ox, oy);
    else
      c2dDrawFrameQuad(mWorldCorners, s0, t0, s1, t1);
  }
  glDisable(GL_TEXTURE_2D);
  // The clamp is set on the map, which other objects may share, so repeat must not be left on.
  map->setTextureClamp(true, true);
  Parent::renderObject(viewArea, clipRect);
}

// ---- persistent fields ------------------------------------------------------------

struct c2dScrollerFields {
  static c2dScroller* of(ConsoleObject* o) { return static_cast<c2dScroller*>(o); }
  // The field setters return false to tell the console that the value is already stored; otherwise
  // the raw text would be written over the checked result.
  static bool imageMap(ConsoleObject* o, const char* d) {
    of(o)->setImageMap(d);
    return false;
  }
  static bool repeatX(ConsoleObject* o, const char* d) {
    of(o)->setRepeat(Platform::atof(d), of(o)->mRepeatY);
    return false;
  }
  static bool repeatY(ConsoleObject* o, const char* d) {
    of(o)->setRepeat(of(o)->mRepeatX, Platform::atof(d));
    return false;
  }
  static bool scrollX(ConsoleObject* o, const char* d) {
    of(o)->setScrollX(Platform::atof(d));
    return false;
  }
  static bool scrollY(ConsoleObject* o, const char* d) {
    of(o)->setScrollY(Platform::atof(d));
    return false;
  }
  // Converted with the repeat and size of that moment, so a repeat set afterwards does not move
  // the stored offset.
  static bool positionX(ConsoleObject* o, const char* d) {
    of(o)->setScrollPositionX(Platform::atof(d));
    return false;
  }
  static bool positionY(ConsoleObject* o, const char* d) {
    of(o)->setScrollPositionY(Platform::atof(d));
    return false;
  }
  static const char* asIs(ConsoleObject*, const char* d) { return d; }
};

// ---- the record ------------------------------------------------------------------

namespace {

// Ties version 4 to its reader and writer, which must handle the same values in the same order.
const c2dRecordVersion<c2dScroller> kScrollerVersions[] = {
    {4, false, &c2dScroller::readRecordV4, &c2dScroller::writeRecordV4}};
const c2dRecordFormat<c2dScroller> kScrollerRecord{"c2dScroller", "2DSC", kScrollerVersions};

}  // namespace

bool c2dScroller::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return c2dSaveChildRecord(*this, kScrollerRecord, mScrollerRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dScroller::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  // The parent's part comes first in the stream, and if it fails nothing of the scroller is read.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kScrollerRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// Writes repeats, speeds, a flag byte and, only when the flag is 1, the map's name. A map that is
// no longer valid is saved as no map.
bool c2dScroller::writeRecordV4(Stream& stream, U32) {
  const c2dImageMapDatablock* map = getImageMapDatablock();
  if (!stream.write(mRepeatX) || !stream.write(mRepeatY) || !stream.write(mScrollX) || !stream.write(mScrollY) ||
      !stream.write(U8(map ? 1 : 0)))
    return false;
  return !map || stream.writeString(map->getName() ? map->getName() : mImageMapName);
}

// Reads everything into locals first, so a short or non-finite record leaves the scroller's own
// members unchanged.
bool c2dScroller::readRecordV4(Stream& stream, const c2dRecordLoad&) {
  F32 repeatX = 0, repeatY = 0, scrollX = 0, scrollY = 0;
  U8 hasImageMap = 0;
  char name[256] = "";
  if (!stream.read(&repeatX) || !stream.read(&repeatY) || !stream.read(&scrollX) || !stream.read(&scrollY) ||
      !stream.read(&hasImageMap) || (hasImageMap && !c2dRecord::readShortString(stream, name)))
    return false;
  // A non-finite repeat or speed would poison every offset from the first tick.
  if (!std::isfinite(repeatX) || !std::isfinite(repeatY) || !std::isfinite(scrollX) || !std::isfinite(scrollY)) {
    Con::warnf("c2dScroller::loadStream() - Repeats and scroll speeds must be finite!");
    return false;
  }
  // The result is ignored on purpose of the flow: an unknown map only warns, and the load still
  // succeeds with the remaining values.
  if (hasImageMap) setImageMap(name);
  setRepeat(repeatX, repeatY);
  setScroll(scrollX, scrollY);
  return true;
}

void c2dScroller::initPersistFields() {
  typedef c2dScrollerFields F;
  typedef c2dScroller O;
  // Reading gives the stored name, while writing looks the map up and may refuse it.
  addProtectedField("imageMap", TypeString, Offset(mImageMapName, O), &F::imageMap, &F::asIs);
  addProtectedField("repeatX", TypeF32, Offset(mRepeatX, O), &F::repeatX, &F::asIs);
  addProtectedField("repeatY", TypeF32, Offset(mRepeatY, O), &F::repeatY, &F::asIs);
  addProtectedField("scrollX", TypeF32, Offset(mScrollX, O), &F::scrollX, &F::asIs);
  addProtectedField("scrollY", TypeF32, Offset(mScrollY, O), &F::scrollY, &F::asIs);
  addProtectedField("scrollPositionX", TypeF32, Offset(mScrollOffset.x, O), &F::positionX, &F::asIs);
  addProtectedField("scrollPositionY", TypeF32, Offset(mScrollOffset.y, O), &F::positionY, &F::asIs);
  addField("mUseSourceRect", TypeBool, Offset(mUseSourceRect, O));
  addField("sourceRect", TypeRectF, Offset(mSourceRect, O));
  Parent::initPersistFields();
}
