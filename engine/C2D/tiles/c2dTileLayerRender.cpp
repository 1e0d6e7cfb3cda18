// Drawing a tile layer: the span of cells visible through the camera, their
// tiles with flips, the editing overlays, the collision display and the
// tile-script callbacks; and the pan's tick motion that feeds the drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

namespace c2dTileLayerRender {

// At or above this rendered rotation (degrees) the layer is drawn turned.
constexpr F32 kTurnedRotation = 0.0001f;
// A drawing that would visit more cells than this (cells far below a pixel)
// draws none: one frame must not take minutes.
constexpr F64 kMaxDrawnCells = 4194304.0;
// Start positions (in cells) this far from the grid are beyond the integer
// range the walk counts in.
constexpr F64 kIndexRange = 1073741824.0;

// A start position v (in cells) split into the first cell's index, its
// fraction and the offset (world units) of the view's edge into that cell.
struct AxisStart {
  S64 index = 0;
  U32 wrapped = 0;
  F64 fraction = 0.0;
  F64 offset = 0.0;
};

// False when no cell of the axis can show.
bool splitStart(F64 v, U32 count, bool wrap, F64 size, AxisStart& out) {
  if (!std::isfinite(v)) return false;
  if (std::fabs(v) >= kIndexRange) {
    // A wrapping axis repeats itself: only the start inside one grid matters.
    if (!wrap) return false;
    v = std::fmod(v, F64(count));
  }
  F64 index;
  if (v >= 0.0) {
    index = std::floor(v);
    out.fraction = v - index;
  } else {
    // A whole negative start begins one cell early, offset by a whole cell.
    out.fraction = (v - std::trunc(v)) + 1.0;
    index = std::trunc(v - out.fraction + 0.5) - 1.0;
  }
  out.index = S64(index);
  const S64 n = S64(count);
  out.wrapped = U32(((out.index % n) + n) % n);
  out.offset = std::fabs(out.fraction) * size;
  return true;
}

// The steps [first, last) of a walk of `steps` cells from `start` that pass
// the axis' wrap test.
void wrapRange(S64 start, S64 steps, U32 count, bool wrap, S64& first, S64& last) {
  first = 0;
  last = steps;
  if (wrap) return;
  first = std::max<S64>(first, -start);
  last = std::min<S64>(last, S64(count) - start);
  if (last < first) last = first;
}

U32 wrappedAt(U32 wrappedStart, S64 step, U32 count) { return U32((S64(wrappedStart) + step) % S64(count)); }

// Quads go to GL in runs that share one texture; a change of texture, or
// anything drawn by other means, ends the run.
class QuadRun {
 public:
  QuadRun() = default;
  QuadRun(const QuadRun&) = delete;
  QuadRun& operator=(const QuadRun&) = delete;
  ~QuadRun() { end(); }

  void texture(U32 name) {
    if (mKnown && name == mBound) return;
    end();
    glBindTexture(GL_TEXTURE_2D, name);
    mBound = name;
    mKnown = true;
  }
  // Corner 0 gets (s0, t0), 1 (s1, t0), 2 (s1, t1), 3 (s0, t1).
  void quad(const Point2F& q0, const Point2F& q1, const Point2F& q2, const Point2F& q3, F32 s0, F32 t0, F32 s1,
            F32 t1) {
    const U32 at = U32(mVerts.size());
    mVerts.resize(at + 4);
    TextVertex* v = &mVerts[at];
    v[0].x = q0.x, v[0].y = q0.y, v[0].u = s0, v[0].v = t0;
    v[1].x = q1.x, v[1].y = q1.y, v[1].u = s1, v[1].v = t0;
    v[2].x = q2.x, v[2].y = q2.y, v[2].u = s1, v[2].v = t1;
    v[3].x = q3.x, v[3].y = q3.y, v[3].u = s0, v[3].v = t1;
  }
  // The run's quads as one array draw: the pixels of GL_QUADS, without
  // eight calls a quad.
  void end() {
    if (mVerts.empty()) return;
    qglDrawQuadArray(mVerts.data(), U32(mVerts.size() / 4));
    mVerts.clear();
  }
  // Another drawer may have bound a texture of its own.
  void forget() {
    end();
    mKnown = false;
  }

 private:
  U32 mBound = 0;
  bool mKnown = false;
  std::vector<TextVertex> mVerts;
};

bool finitePoint(const Point2F& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool inBox(const Point2F& p, F32 x0, F32 y0, F32 x1, F32 y1) {
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Whether the segment a-b meets the box (Liang-Barsky).
bool segmentMeetsBox(const Point2F& a, const Point2F& b, F32 x0, F32 y0, F32 x1, F32 y1) {
  F64 t0 = 0.0, t1 = 1.0;
  const F64 d[2] = {F64(b.x) - a.x, F64(b.y) - a.y};
  const F64 p[4] = {-d[0], d[0], -d[1], d[1]};
  const F64 q[4] = {F64(a.x) - x0, F64(x1) - a.x, F64(a.y) - y0, F64(y1) - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const F64 r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  return t0 <= t1;
}

// Whether p lies inside (or on) the convex quad q, either winding.
bool inQuad(const Point2F& p, const Point2F q[4]) {
  bool negative = false, positive = false;
  for (int i = 0; i < 4; ++i) {
    const Point2F& a = q[i];
    const Point2F& b = q[(i + 1) & 3];
    const F64 cross = (F64(b.x) - a.x) * (F64(p.y) - a.y) - (F64(b.y) - a.y) * (F64(p.x) - a.x);
    if (cross < 0.0) negative = true;
    if (cross > 0.0) positive = true;
  }
  return !(negative && positive);
}

// Whether a turned cell's quad touches the view rectangle.
bool quadTouchesView(const Point2F q[4], const RectF& view) {
  const F32 x0 = view.point.x, y0 = view.point.y;
  const F32 x1 = view.point.x + view.extent.x, y1 = view.point.y + view.extent.y;
  for (int i = 0; i < 4; ++i)
    if (inBox(q[i], x0, y0, x1, y1)) return true;
  for (int i = 0; i < 4; ++i)
    if (segmentMeetsBox(q[i], q[(i + 1) & 3], x0, y0, x1, y1)) return true;
  const Point2F corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const Point2F& c : corners)
    if (inQuad(c, q)) return true;
  return false;
}

}  // namespace c2dTileLayerRender

using namespace c2dTileLayerRender;

// What one drawing carries from cell to cell.
struct c2dTileLayer::CellDraw {
  QuadRun run;
  RectF viewArea;
  RectF clipRect;
  U32 debugMask = 0;
  // Whether "onTileScript" can be raised: the layer has a map in a scene.
  bool scripts = false;
  // Icons, when the layer has a valid icon map.
  c2dImageMapDatablock* icons = nullptr;
  F32 rotation = 0.0f;
  // Icons, scripts and the collision display; off for the whole-grid drawing.
  bool overlays = true;
  Vector<TileScriptCall> calls;
};

// ---- tick motion ---------------------------------------------------------------------

void c2dTileLayer::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  if (std::fabs(mAutoPan.x) >= 0.0001f) mPanPosition.x += mAutoPan.x * elapsed;
  if (std::fabs(mAutoPan.y) >= 0.0001f) mPanPosition.y += mAutoPan.y * elapsed;
  if (mCursorIconActive) {
    mCursorBlinkTimer -= elapsed;
    if (mCursorBlinkTimer <= 0.0f) {
      mCursorShown = !mCursorShown;
      mCursorBlinkTimer = mCursorBlinkPeriod;
    }
  }
  mPreTickPanPosition = mPostTickPanPosition;
  mPostTickPanPosition = mPanPosition;
  mRenderPanPosition = mPreTickPanPosition;
  Parent::integrateObject(sceneTime, elapsed, stats);
}

void c2dTileLayer::interpolateTick(F32 delta) {
  mRenderPanPosition.x = mPreTickPanPosition.x * delta + mPostTickPanPosition.x * (1.0f - delta);
  mRenderPanPosition.y = mPreTickPanPosition.y * delta + mPostTickPanPosition.y * (1.0f - delta);
  Parent::interpolateTick(delta);
}

// ---- drawing -------------------------------------------------------------------------

bool c2dTileLayer::drawableGrid() const {
  // Counts and sizes come from scripts and records: outside the limits of
  // creation, or not finite, nothing is drawn.
  if (!mTiles || mTileCountX == 0 || mTileCountY == 0) return false;
  if (!(mTileSizeX > 0.0f) || !(mTileSizeY > 0.0f) || !std::isfinite(mTileSizeX) || !std::isfinite(mTileSizeY))
    return false;
  if (!finitePoint(mRenderPanPosition)) return false;
  for (const Point2F& corner : mWorldCorners)
    if (!finitePoint(corner)) return false;
  return true;
}

U32 c2dTileLayer::drawingDebugMask() const {
  // A layer whose map is gone or out of every scene takes its own scene's mask.
  c2dTileMap* map = getTileMap();
  c2dSceneGraph* scene = map && map->getSceneGraph() ? map->getSceneGraph() : mSceneGraph;
  return mDebugMask | (scene ? scene->getDebugMask() : 0u);
}

void c2dTileLayer::renderObject(const RectF& viewArea, const RectF& clipRect) {
  if (!mTiles || !mSceneGraph || !isGLContextCurrent() || !drawableGrid()) return;
  CellDraw draw;
  draw.viewArea = viewArea;
  draw.clipRect = clipRect;
  draw.debugMask = drawingDebugMask();
  c2dTileMap* map = getTileMap();
  draw.scripts = map && map->getSceneGraph() && isInTileMap();
  c2dImageMapDatablock* icons = mTileIcons.get();
  draw.icons = icons && icons->getIsValid() && icons->getFrameTotal() > 0 ? icons : nullptr;
  draw.rotation = mPhysics.getRenderTickRotation();

  if (std::fabs(draw.rotation) < kTurnedRotation) {
    auto* window = dynamic_cast<c2dSceneWindow*>(mSceneGraph->getRenderingWindow());
    if (!window) {
      renderWholeGrid();
      return;
    }
    renderAxisAligned(draw, window);
  } else {
    renderRotated(draw);
  }
  // Scripts run with the drawing over and GL restored; they may change the
  // cells, or delete this layer, its map or the scene.
  raiseTileScripts(draw.calls);
}

void c2dTileLayer::beginDrawing() {
  setBlendOptions();
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  mDebugCollisionList.clear();
}

void c2dTileLayer::drawCell(CellDraw& draw, cTileCell* cell, U32 wrappedX, U32 wrappedY, const Point2F q[4]) {
  cRootTileNode* node = cell->tileNode;
  const TextureArea* area = nullptr;
  switch (node ? node->nodeType : cRootTileNode::NoNode) {
    case cRootTileNode::StaticNode: {
      auto* tile = static_cast<cStaticTileNode*>(node);
      c2dImageMapDatablock* map = tile->imageMap.get();
      if (map && map->getIsValid()) {
        draw.run.texture(map->getFrameTexture(tile->frame).getGLName());
        area = &map->getFrameTextureArea(tile->frame);
      }
      break;
    }
    case cRootTileNode::AnimationNode:
      if (c2dAnimationController* controller = static_cast<cAnimationTileNode*>(node)->animationController) {
        draw.run.texture(controller->getFrameTexture().getGLName());
        area = &controller->getFrameTextureArea();
      }
      break;
    case cRootTileNode::ActiveNode:
      if (c2dActiveTile* tile = static_cast<cActiveTileNode*>(node)->activeTile) {
        draw.run.forget();
        tile->renderTile(draw.viewArea, draw.clipRect, q);
        // The tile leaves the colour white: the next cells keep the layer's.
        setBlendOptions();
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      }
      break;
    default:
      break;
  }
  if (area) {
    F32 x0 = area->x, y0 = area->y, x1 = area->x2, y1 = area->y2;
    if (cell->flipX) std::swap(x0, x1);
    if (cell->flipY) std::swap(y0, y1);
    draw.run.quad(q[0], q[1], q[2], q[3], x0, y0, x1, y1);
  }
  if (!draw.overlays) return;
  const Point2F h((q[1].x - q[0].x) * 0.5f, (q[1].y - q[0].y) * 0.5f);
  const Point2F k((q[3].x - q[0].x) * 0.5f, (q[3].y - q[0].y) * 0.5f);
  if (draw.icons && mCustomIconActive && cell->customData && *cell->customData) {
    draw.run.texture(draw.icons->getFrameTexture(0).getGLName());
    const TextureArea& a = draw.icons->getFrameTextureArea(0);
    draw.run.quad(q[0] + h, q[1], q[1] + k, q[0] + h + k, a.x, a.y, a.x2, a.y2);
  }
  if (cell->script && *cell->script) {
    if (!cell->scriptActioned && draw.scripts) {
      cell->scriptActioned = 1;
      draw.calls.push_back(TileScriptCall{wrappedX, wrappedY, cell->script});
    }
    if (draw.icons && mScriptIconActive) {
      draw.run.texture(draw.icons->getFrameTexture(1).getGLName());
      const TextureArea& a = draw.icons->getFrameTextureArea(1);
      draw.run.quad(q[0], q[0] + h, q[0] + h + k, q[0] + k, a.x, a.y, a.x2, a.y2);
    }
  }
  if (cell->collisionActive && (draw.debugMask & 0x20) && cell->physics) {
    cell->physics->setPosition(q[0] + h + k);
    cell->physics->setRotation(draw.rotation);
    mDebugCollisionList.push_back(cell->physics);
  }
}

void c2dTileLayer::drawCursor(CellDraw& draw, const Point2F q[4]) {
  if (!draw.icons) return;
  // An icon map of two or three frames shows its last as the cursor.
  const U32 frame = std::min<U32>(3, draw.icons->getFrameTotal() - 1);
  draw.run.texture(draw.icons->getFrameTexture(frame).getGLName());
  const TextureArea& a = draw.icons->getFrameTextureArea(frame);
  draw.run.quad(q[0], q[1], q[2], q[3], a.x, a.y, a.x2, a.y2);
}

void c2dTileLayer::drawCollisionList(CellDraw& draw) {
  draw.run.end();
  if ((draw.debugMask & 0x20) && !mDebugCollisionList.empty()) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glDisable(GL_BLEND);
    for (c2dPhysics* body : mDebugCollisionList) body->renderCollisionBounds();
  }
  mDebugCollisionList.clear();
}

void c2dTileLayer::renderAxisAligned(CellDraw& draw, c2dSceneWindow* window) {
  const RectF& view = draw.clipRect;
  RectI saved;
  qglGetViewport(&saved);

  // The layer's visible part of the window, in whole pixels.
  const Point2F a = window->worldToWindowPoint(mWorldCorners[0]);
  const Point2F b = window->worldToWindowPoint(mWorldCorners[2]);
  const Point2F c = window->worldToWindowPoint(view.point);
  const Point2F d = window->worldToWindowPoint(view.point + view.extent);
  const F32 left = std::max(a.x, c.x), top = std::max(a.y, c.y);
  const F32 right = std::min(b.x, d.x), bottom = std::min(b.y, d.y);
  const RectI clip(c2dSceneWindow::toIntegerPoint(Point2F(left, top)),
                   c2dSceneWindow::toIntegerPoint(Point2F(right - left, bottom - top)));
  const Point2I s0 = window->globalToLocalCoord(saved.point);
  const Point2I s1 = window->globalToLocalCoord(saved.point + saved.extent);
  RectI cut;
  if (!clip.intersect(RectI(s0, s1 - s0), cut) || !cut.isValidRect()) {
    Parent::renderObject(draw.viewArea, draw.clipRect);
    return;
  }
  const Point2I g1 = window->localToGlobalCoord(cut.point);
  const Point2I g2 = window->localToGlobalCoord(cut.point + cut.extent);
  const Point2F w1 = window->windowToWorldPoint(Point2F(F32(cut.point.x), F32(cut.point.y)));
  const Point2F w2 =
      window->windowToWorldPoint(Point2F(F32(cut.point.x + cut.extent.x), F32(cut.point.y + cut.extent.y)));
  const Point2F shake = window->getCameraShakeOffset();

  // Cells are drawn whole: this projection and viewport cut them to the layer.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(F64(w1.x + shake.x), F64(w2.x + shake.x), F64(w2.y + shake.y), F64(w1.y + shake.y), 0.0, 32.0);
  qglSetViewport(RectI(g1, g2 - g1));
  glMatrixMode(GL_MODELVIEW);
  beginDrawing();

  const F64 sizeX = mTileSizeX, sizeY = mTileSizeY;
  AxisStart sx, sy;
  const bool shown =
      splitStart(((F64(view.point.x) - mWorldCorners[0].x) + mRenderPanPosition.x) / sizeX, mTileCountX, mWrapX,
                 sizeX, sx) &&
      splitStart(((F64(view.point.y) - mWorldCorners[0].y) + mRenderPanPosition.y) / sizeY, mTileCountY, mWrapY,
                 sizeY, sy);
  const F64 columnsF = shown ? std::ceil((F64(view.extent.x) + sx.offset) / sizeX) : 0.0;
  const F64 rowsF = shown ? std::ceil((F64(view.extent.y) + sy.offset) / sizeY) : 0.0;
  if (shown && columnsF > 0.0 && rowsF > 0.0 && columnsF * rowsF <= kMaxDrawnCells) {
    const S64 columns = S64(columnsF), rows = S64(rowsF);
    const F64 x0 = F64(view.point.x) - sx.offset, y0 = F64(view.point.y) - sy.offset;
    S64 firstColumn, lastColumn, firstRow, lastRow;
    wrapRange(sx.index, columns, mTileCountX, mWrapX, firstColumn, lastColumn);
    wrapRange(sy.index, rows, mTileCountY, mWrapY, firstRow, lastRow);
    const bool cursor = mCursorIconActive && mCursorShown;
    for (S64 j = firstRow; j < lastRow; ++j) {
      const S64 r = sy.index + j;
      const U32 wr = wrappedAt(sy.wrapped, j, mTileCountY);
      const F32 top0 = F32(y0 + F64(j) * sizeY), top1 = F32(y0 + F64(j + 1) * sizeY);
      cTileCell* const* row = mTiles + size_t(wr) * mTileCountX;
      U32 wc = wrappedAt(sx.wrapped, firstColumn, mTileCountX);
      for (S64 i = firstColumn; i < lastColumn; ++i) {
        const F32 left0 = F32(x0 + F64(i) * sizeX), left1 = F32(x0 + F64(i + 1) * sizeX);
        const Point2F q[4] = {{left0, top0}, {left1, top0}, {left1, top1}, {left0, top1}};
        if (cTileCell* cell = row[wc]) drawCell(draw, cell, wc, wr, q);
        if (cursor && sx.index + i == mCursorPosition.x && r == mCursorPosition.y) drawCursor(draw, q);
        if (++wc == mTileCountX) wc = 0;
      }
    }
    draw.run.end();
    if (mGridActive) {
      glDisable(GL_TEXTURE_2D);
      glColor4f(0.0f, 0.0f, 0.5f, 1.0f);
      glDisable(GL_BLEND);
      glBegin(GL_LINES);
      const F32 yEnd = F32(y0 + F64(rows) * sizeY), xEnd = F32(x0 + F64(columns) * sizeX);
      for (S64 i = 0; i < columns; ++i) {
        const F32 x = F32(x0 + F64(i) * sizeX);
        glVertex2f(x, F32(y0));
        glVertex2f(x, yEnd);
      }
      for (S64 j = 0; j < rows; ++j) {
        const F32 y = F32(y0 + F64(j) * sizeY);
        glVertex2f(F32(x0), y);
        glVertex2f(xEnd, y);
      }
      glEnd();
    }
  }
  drawCollisionList(draw);

  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  qglSetViewport(saved);
  Parent::renderObject(draw.viewArea, draw.clipRect);
}

void c2dTileLayer::renderWholeGrid() {
  // No window: the whole grid once, without pan, wrap, overlays or scripts.
  const F64 total = F64(mTileCountX) * F64(mTileCountY);
  if (total > kMaxDrawnCells) return;
  CellDraw draw;
  draw.overlays = false;
  beginDrawing();
  const F64 width = (F64(mWorldCorners[2].x) - mWorldCorners[0].x) / mTileCountX;
  const F64 height = (F64(mWorldCorners[2].y) - mWorldCorners[0].y) / mTileCountY;
  for (U32 y = 0; y < mTileCountY; ++y) {
    const F32 top0 = F32(mWorldCorners[0].y + F64(y) * height), top1 = F32(mWorldCorners[0].y + F64(y + 1) * height);
    for (U32 x = 0; x < mTileCountX; ++x) {
      cTileCell* cell = cellAt(x, y);
      if (!cell) continue;
      const F32 left0 = F32(mWorldCorners[0].x + F64(x) * width);
      const F32 left1 = F32(mWorldCorners[0].x + F64(x + 1) * width);
      const Point2F q[4] = {{left0, top0}, {left1, top0}, {left1, top1}, {left0, top1}};
      drawCell(draw, cell, x, y, q);
    }
  }
  draw.run.end();
  mDebugCollisionList.clear();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_TEXTURE_2D);
}

void c2dTileLayer::renderRotated(CellDraw& draw) {
  const RectF& view = draw.viewArea;
  beginDrawing();
  const F64 sizeX = mTileSizeX, sizeY = mTileSizeY;
  AxisStart sx, sy;
  const bool shown = splitStart(F64(mRenderPanPosition.x) / sizeX, mTileCountX, mWrapX, sizeX, sx) &&
                     splitStart(F64(mRenderPanPosition.y) / sizeY, mTileCountY, mWrapY, sizeY, sy);
  const Point2F& c0 = mWorldCorners[0];
  const F64 ux = F64(mWorldCorners[1].x) - c0.x, uy = F64(mWorldCorners[1].y) - c0.y;
  const F64 vx = F64(mWorldCorners[3].x) - c0.x, vy = F64(mWorldCorners[3].y) - c0.y;
  const F64 lengthU = std::sqrt(ux * ux + uy * uy), lengthV = std::sqrt(vx * vx + vy * vy);
  F64 columnsF = 0.0, rowsF = 0.0;
  if (shown) {
    columnsF = std::ceil((lengthU + sx.offset + 0.5) / sizeX) - (std::fabs(sx.offset) < 0.0001 ? 1.0 : 0.0);
    rowsF = std::ceil((lengthV + sy.offset + 0.5) / sizeY) - (std::fabs(sy.offset) < 0.0001 ? 1.0 : 0.0);
  }
  // One cell's edge vectors.
  const F64 stepUx = lengthU > 0.0 ? ux * sizeX / lengthU : ux, stepUy = lengthU > 0.0 ? uy * sizeX / lengthU : uy;
  const F64 stepVx = lengthV > 0.0 ? vx * sizeY / lengthV : vx, stepVy = lengthV > 0.0 ? vy * sizeY / lengthV : vy;
  const F64 px = F64(c0.x) - (stepUx * sx.fraction + stepVx * sy.fraction);
  const F64 py = F64(c0.y) - (stepUy * sx.fraction + stepVy * sy.fraction);
  auto corner = [&](S64 i, S64 j) {
    return Point2F(F32(px + F64(i) * stepUx + F64(j) * stepVx), F32(py + F64(i) * stepUy + F64(j) * stepVy));
  };

  if (shown && columnsF > 0.0 && rowsF > 0.0 && columnsF <= kMaxDrawnCells && rowsF <= kMaxDrawnCells) {
    const S64 columns = S64(columnsF), rows = S64(rowsF);
    S64 firstColumn, lastColumn, firstRow, lastRow;
    wrapRange(sx.index, columns, mTileCountX, mWrapX, firstColumn, lastColumn);
    wrapRange(sy.index, rows, mTileCountY, mWrapY, firstRow, lastRow);
    // Only cells near the view can touch it: the view's corners in cell
    // steps from the first cell bound the walk; the quad test decides.
    const F64 det = stepUx * stepVy - stepUy * stepVx;
    if (std::isfinite(det) && det != 0.0) {
      F64 loA = HUGE_VAL, hiA = -HUGE_VAL, loB = HUGE_VAL, hiB = -HUGE_VAL;
      const F64 cornersX[2] = {view.point.x, F64(view.point.x) + view.extent.x};
      const F64 cornersY[2] = {view.point.y, F64(view.point.y) + view.extent.y};
      for (F64 cx : cornersX)
        for (F64 cy : cornersY) {
          const F64 dx = cx - px, dy = cy - py;
          const F64 along = (dx * stepVy - dy * stepVx) / det, down = (stepUx * dy - stepUy * dx) / det;
          loA = std::min(loA, along);
          hiA = std::max(hiA, along);
          loB = std::min(loB, down);
          hiB = std::max(hiB, down);
        }
      auto clampTo = [](F64 v, S64 lo, S64 hi) { return v < F64(lo) ? lo : v > F64(hi) ? hi : S64(v); };
      firstColumn = std::max(firstColumn, clampTo(std::floor(loA) - 1.0, firstColumn, lastColumn));
      lastColumn = std::min(lastColumn, clampTo(std::floor(hiA) + 2.0, firstColumn, lastColumn));
      firstRow = std::max(firstRow, clampTo(std::floor(loB) - 1.0, firstRow, lastRow));
      lastRow = std::min(lastRow, clampTo(std::floor(hiB) + 2.0, firstRow, lastRow));
    }
    if (F64(lastColumn - firstColumn) * F64(lastRow - firstRow) <= kMaxDrawnCells) {
      const bool cursor = mCursorIconActive && mCursorShown;
      for (S64 j = firstRow; j < lastRow; ++j) {
        const S64 r = sy.index + j;
        const U32 wr = wrappedAt(sy.wrapped, j, mTileCountY);
        cTileCell* const* row = mTiles + size_t(wr) * mTileCountX;
        U32 wc = wrappedAt(sx.wrapped, firstColumn, mTileCountX);
        for (S64 i = firstColumn; i < lastColumn; ++i) {
          const Point2F q[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
          cTileCell* cell = row[wc];
          if (cell && quadTouchesView(q, view)) drawCell(draw, cell, wc, wr, q);
          if (cursor && sx.index + i == mCursorPosition.x && r == mCursorPosition.y) drawCursor(draw, q);
          if (++wc == mTileCountX) wc = 0;
        }
      }
    }
    draw.run.end();
    if (mGridActive && F64(columns) + F64(rows) <= kMaxDrawnCells) {
      glDisable(GL_TEXTURE_2D);
      glColor4f(0.0f, 0.0f, 0.5f, 1.0f);
      glDisable(GL_BLEND);
      glBegin(GL_LINES);
      for (S64 i = 0; i < columns; ++i) {
        const Point2F a = corner(i, 0), b = corner(i, rows);
        glVertex2f(a.x, a.y);
        glVertex2f(b.x, b.y);
      }
      for (S64 j = 0; j < rows; ++j) {
        const Point2F a = corner(0, j), b = corner(columns, j);
        glVertex2f(a.x, a.y);
        glVertex2f(b.x, b.y);
      }
      glEnd();
    }
  }
  drawCollisionList(draw);

  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_TEXTURE_2D);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  Parent::renderObject(draw.viewArea, draw.clipRect);
}

void c2dTileLayer::raiseTileScripts(Vector<TileScriptCall>& calls) {
  if (calls.empty()) return;
  SimObjectPtr<c2dTileLayer> self(this);
  SimObjectPtr<c2dTileMap> map(getTileMap());
  char id[16];
  std::snprintf(id, sizeof id, "%d", S32(getId()));
  for (const TileScriptCall& call : calls) {
    // Each call only while the layer and its map are there.
    if (!self || !map) return;
    char cell[32];
    std::snprintf(cell, sizeof cell, "%d %d", S32(call.x), S32(call.y));
    Con::executef(map, 4, "onTileScript", id, cell, call.script);
  }
}
