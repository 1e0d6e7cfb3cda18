// Scene objects, scene graphs and scene windows drawing on a real GL context,
// read back from the back buffer: the objects' blend options and debug
// overlay, layers and sort orders, clipping, the camera, and the projection
// the window loads. Needs an X display; tests/C2D/Tests.cmake runs each case
// on its own Xvfb server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "draw/glWindowUnderX.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

namespace c2dSceneXvfbTest {

using corvex::test::SimTest;

// The window is 80 x 60 pixels; with the camera over (0, 0)..(20, 15) one
// world unit is 4 pixels, y down.
constexpr S32 kW = 80, kH = 60;

using RGB = std::vector<int>;
const RGB kBack{0, 0, 128}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kCyan{0, 255, 255}, kMagenta{255, 0, 255}, kYellow{255, 255, 0};

// The projection matrix the last capturing probe saw while it drew.
GLfloat gSeenProjection[16];

// Fills the part of the view it is given with its blend colour, through its
// own blend options, then draws the base class's debug overlay.
class FillProbe : public c2dSceneObject {
 public:
  void renderObject(const RectF& viewArea, const RectF& clipRect) override {
    if (mCapture) glGetFloatv(GL_PROJECTION_MATRIX, gSeenProjection);
    setBlendOptions();
    glBegin(GL_QUADS);
    glVertex2f(clipRect.point.x, clipRect.point.y);
    glVertex2f(clipRect.point.x + clipRect.extent.x, clipRect.point.y);
    glVertex2f(clipRect.point.x + clipRect.extent.x, clipRect.point.y + clipRect.extent.y);
    glVertex2f(clipRect.point.x, clipRect.point.y + clipRect.extent.y);
    glEnd();
    resetBlendOptions();
    c2dSceneObject::renderObject(viewArea, clipRect);
  }
  void set(const char* field, const char* value) { setDataField(StringTable->insert(field), nullptr, value); }
  bool mCapture = false;
};

class C2DSceneUnderX : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
    mGL.open(kW, kH, "scene rendering");
    if (IsSkipped() || HasFatalFailure()) return;
    // As the canvas leaves it before its controls draw.
    qglSetViewport(RectI(0, 0, kW, kH));
    clear();
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    mGL.close();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  void clear() {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 128 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  template <typename T>
  T* own(const char* name = nullptr) {
    T* object = make<T>(name);
    Sim::getRootGroup()->addObject(object);
    return object;
  }
  // A probe of the given colour (words of "BlendColor") in a scene.
  FillProbe* fill(c2dSceneGraph* scene, F32 x, F32 y, F32 w, F32 h, S32 layer, const char* colour) {
    auto* o = own<FillProbe>();
    o->setPosition(Point2F(x, y));
    o->setSize(Point2F(w, h));
    o->setLayer(layer);
    o->set("BlendColor", colour);
    if (scene) scene->addToScene(o, false);
    return o;
  }
  // A window of the test's size over the world (0, 0)..(20, 15).
  c2dSceneWindow* window(c2dSceneGraph* scene) {
    auto* w = own<c2dSceneWindow>();
    w->resize(Point2I(0, 0), Point2I(kW, kH));
    w->setCurrentCameraArea(RectF(0, 0, 20, 15));
    w->setSceneGraph(scene);
    return w;
  }
  // One scene tick, which brings the objects' world corners up to date.
  void tick() { ITickable::advanceTime(ITickable::TickMs); }
  void draw(c2dSceneWindow* w) {
    clear();
    w->onRender(Point2I(0, 0), RectI(0, 0, kW, kH));
  }
  // The pixel at window pixel (x, y), y down.
  RGB pixel(S32 x, S32 y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  // The pixel under world point (x, y) with the test's camera.
  RGB at(F32 x, F32 y) { return pixel(S32(std::floor(x * 4)), S32(std::floor(y * 4))); }
  // Whether a pixel within one of world point (x, y) has the colour: for
  // diagonal lines, whose pixels the rasteriser picks.
  bool near(F32 x, F32 y, const RGB& colour) {
    const S32 px = S32(std::floor(x * 4)), py = S32(std::floor(y * 4));
    for (S32 dy = -1; dy <= 1; ++dy)
      for (S32 dx = -1; dx <= 1; ++dx)
        if (pixel(px + dx, py + dy) == colour) return true;
    return false;
  }
  static bool close(const RGB& a, const RGB& b, int tolerance = 2) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
  }
  // Every pixel of the window has the background colour.
  bool blank() {
    std::vector<unsigned char> p(size_t(kW) * kH * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    for (size_t i = 0; i < p.size(); i += 4)
      if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 128) return false;
    return true;
  }
  // Blending off and the colour opaque white, as every draw must leave them.
  void expectNeutralState() {
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(std::vector<GLfloat>(c, c + 4), (std::vector<GLfloat>{1, 1, 1, 1}));
  }

  corvex::test::GLWindowUnderX mGL;
  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
};

//-----------------------------------------------------------------------------
// The scene object: blend options

TEST_F(C2DSceneUnderX, BlendOptionsReachGLFromTheFields) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 20, 15, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Over the background (0, 0, 128).
  const struct {
    const char *enabled, *src, *dst, *colour;
    RGB want;
  } cases[] = {
      {"1", "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA", "1 0 0 0.5", {128, 0, 64}},  // the defaults
      {"1", "one", "one", "0 1 0 1", {0, 255, 128}},                         // names in any case
      {"1", "ZERO", "SRC_COLOR", "1 1 0.5 1", {0, 0, 64}},
      {"1", "ONE_MINUS_DST_COLOR", "ZERO", "1 1 1 1", {255, 255, 127}},
      {"1", "ZERO", "ONE", "1 0 0 1", {0, 0, 128}},
      {"0", "ZERO", "ONE", "1 0 0 0.5", {255, 255, 255}},  // off: opaque white whatever the colour
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.src) + " " + k.dst + " " + k.colour);
    clear();
    auto* o = fill(nullptr, 10, 7.5f, 20, 15, 0, k.colour);
    o->set("BlendingEnabled", k.enabled);
    o->set("SrcBlendFactor", k.src);
    o->set("DstBlendFactor", k.dst);
    glColor4f(0.3f, 0.3f, 0.3f, 0.3f);
    o->renderObject(RectF(0, 0, 20, 15), RectF(2, 2, 10, 10));
    EXPECT_TRUE(close(at(5, 5), k.want)) << at(5, 5)[0] << " " << at(5, 5)[1] << " " << at(5, 5)[2];
    EXPECT_EQ(at(15, 12), kBack);  // outside the area it was given
    expectNeutralState();
    o->deleteObject();
  }
  // The overlay of an object in no scene draws nothing.
  clear();
  auto* o = fill(nullptr, 10, 7.5f, 4, 4, 0, "1 1 1 0");
  o->setDebugMask(0xFF);
  o->renderObject(RectF(0, 0, 20, 15), RectF(0, 0, 20, 15));
  EXPECT_TRUE(blank());
}

//-----------------------------------------------------------------------------
// The debug overlay

// Positions are offset by an eighth of a unit (half a pixel), so that the
// boxes' edges run through pixel centres.
TEST_F(C2DSceneUnderX, DebugOverlayModesDrawTheirShapes) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  // The base class draws nothing but its overlay.
  auto* o = own<c2dSceneObject>();
  o->setPosition(Point2F(10.125f, 7.125f));
  o->setSize(Point2F(8, 4));
  scene->addToScene(o, false);
  const S32 link = o->addLinkPoint(Point2F(-0.5f, 0.5f));  // world (8.125, 8.125)
  EXPECT_GT(link, 0);
  o->setSortPoint(Point2F(1, 1));  // the corner (14.125, 9.125)
  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_CLAMP, Point2F(1.125f, 1.125f), Point2F(18.125f, 13.125f), false);

  const struct {
    U32 mask;
    std::vector<std::pair<Point2F, RGB>> pixels;
  } cases[] = {
      {0, {}},
      {1, {}},
      // The overlay's colours are given in 0..255 steps and saturate: the
      // area box (0, 128, 128) shows cyan like the corner loop under it.
      {2, {{{6.125f, 7.125f}, kCyan}, {{10.125f, 5.125f}, kCyan}, {{14.125f, 9.125f}, kCyan}}},
      {4, {{{8.125f, 8.125f}, kYellow}, {{7.625f, 8.125f}, kYellow}, {{8.125f, 7.625f}, kYellow}}},
      {16, {{{1.125f, 7.125f}, kWhite}, {{10.125f, 13.125f}, kWhite}, {{18.125f, 5.125f}, kWhite}}},
      {128, {{{14.125f, 9.125f}, kMagenta}}},  // (128, 0, 128) saturated
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mask);
    o->setDebugMask(k.mask);
    // A blend that would hide everything: the overlay switches blending off.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    draw(w);
    if (k.pixels.empty()) {
      EXPECT_TRUE(blank());
    }
    for (const auto& p : k.pixels) EXPECT_EQ(at(p.first.x, p.first.y), p.second) << p.first.x << ", " << p.first.y;
    // Only the shapes: inside the box stays clear.
    EXPECT_EQ(at(11.125f, 6.125f), kBack);
    expectNeutralState();
  }

  // Turned by 45 degrees (the next tick updates the corners), the corners'
  // diamond and the box around it part.
  o->setSize(Point2F(4, 4));
  o->setRotation(45);
  o->setDebugMask(2);
  tick();
  draw(w);
  const F32 r = 2 * std::sqrt(2.0f);
  EXPECT_TRUE(near(10.125f + r / 2, 7.125f - r / 2, kCyan));  // the middle of a diamond edge
  EXPECT_TRUE(near(10.125f - r, 5.625f, kCyan)) << "left side of the box";
  EXPECT_EQ(at(10.125f + r / 2 + 0.5f, 7.125f - r / 2 - 0.5f), kBack);  // between the two
}

// Modes 5 and 6 come from the body: the collision bounds in green while the
// object takes part in collisions, and the contact history, kept only while
// it is shown.
TEST_F(C2DSceneUnderX, CollisionBoundsAndContactHistoryModes) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  auto* o = own<c2dSceneObject>();
  o->setPosition(Point2F(10.125f, 7.125f));
  o->setSize(Point2F(8, 4));
  scene->addToScene(o, false);
  o->setDebugMask(32);
  draw(w);
  EXPECT_TRUE(blank()) << "no collisions, no bounds";
  o->setCollisionActive(false, true);
  draw(w);
  EXPECT_EQ(at(6.125f, 7.125f), kGreen);  // the left edge
  EXPECT_EQ(at(10.125f, 9.125f), kGreen);  // the bottom edge
  EXPECT_EQ(at(10.125f, 7.125f), kBack);
  o->setCollisionSuppress(true);
  draw(w);
  EXPECT_TRUE(blank()) << "suppressed";
  o->setCollisionSuppress(false);

  c2dPhysics& body = o->getPhysics();
  o->setDebugMask(64);
  EXPECT_FALSE(body.getContactHistoryOn());
  draw(w);
  ASSERT_TRUE(body.getContactHistoryOn());
  c2dCollisionStatus st;
  st.collided = true;
  st.contactCount = 1;
  st.collisionNormal.set(-1, 0);
  st.srcContacts[0].set(12.125f, 3.125f);
  st.dstContacts[0].set(12.125f, 3.125f);
  body.addContactHistory(st);
  draw(w);
  EXPECT_EQ(at(9.125f, 3.125f), kGreen);  // the arrow's shaft, five units long
  // Another mode in place of the history: the records go with it.
  o->setDebugMask(2);
  draw(w);
  EXPECT_FALSE(body.getContactHistoryOn());
  EXPECT_TRUE(body.getContactHistory().empty());
  EXPECT_EQ(at(9.125f, 3.125f), kBack);
  expectNeutralState();
}

// The scene's own debug modes (script "setDebugOn") draw every object's
// overlay, OR-ed with each object's modes; hidden and masked-out objects
// draw none.
TEST_F(C2DSceneUnderX, SceneDebugModesDrawEveryObjectsOverlay) {
  Con::evaluate(
      "new c2dSceneGraph(Scene);"
      "new c2dSceneObject(Left) { scenegraph = Scene; Position = \"4.125 4.125\"; Size = \"4 4\"; };"
      "new c2dSceneObject(Right) { scenegraph = Scene; Position = \"14.125 8.125\"; Size = \"6 2\"; Layer = 3; };"
      "new c2dSceneObject(Hidden) { scenegraph = Scene; Position = \"10.125 12.125\"; Size = \"2 2\"; Visible = false; };");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Scene"));
  ASSERT_NE(scene, nullptr);
  Sim::getRootGroup()->addObject(scene);
  c2dSceneWindow* w = window(scene);

  draw(w);
  EXPECT_TRUE(blank());
  Con::evaluate("Scene.setDebugOn(0);");
  draw(w);
  EXPECT_TRUE(blank()) << "mode 0 alone draws nothing";

  Con::evaluate("Scene.setDebugOn(1);");
  draw(w);
  EXPECT_EQ(at(2.125f, 4.125f), kCyan);    // Left's left side
  EXPECT_EQ(at(4.125f, 6.125f), kCyan);    // Left's bottom
  EXPECT_EQ(at(11.125f, 8.125f), kCyan);   // Right's left side
  EXPECT_EQ(at(14.125f, 7.125f), kCyan);   // Right's top
  EXPECT_EQ(at(9.125f, 12.125f), kBack);   // Hidden draws nothing
  EXPECT_EQ(at(4.125f, 4.125f), kBack);

  // The object's own mode adds to the scene's.
  dynamic_cast<c2dSceneObject*>(Sim::findObject("Left"))->setDebugMask(128);
  draw(w);
  EXPECT_EQ(at(4.125f, 4.125f), kMagenta);
  EXPECT_EQ(at(2.125f, 4.125f), kCyan);

  // Layer 3 left out of the window's layers: Right draws no overlay.
  w->setRenderMasks(~(1u << 3), 0xFFFFFFFFu);
  draw(w);
  EXPECT_EQ(at(11.125f, 8.125f), kBack);
  EXPECT_EQ(at(2.125f, 4.125f), kCyan);

  Con::evaluate("Scene.setDebugOff(1);");
  w->setRenderMasks(0xFFFFFFFFu, 0xFFFFFFFFu);
  draw(w);
  EXPECT_EQ(at(2.125f, 4.125f), kBack);
  EXPECT_EQ(at(4.125f, 4.125f), kMagenta);
}

//-----------------------------------------------------------------------------
// Scene rendering through the window

TEST_F(C2DSceneUnderX, LayersDrawBackToFront) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  // Three overlapping squares: blue at the back, red in the middle, green in front.
  fill(scene, 6, 6, 6, 6, 20, "0 0 1 1");
  fill(scene, 9, 7, 6, 6, 7, "1 0 0 1");
  fill(scene, 12, 8, 6, 6, 2, "0 1 0 1");
  draw(w);
  EXPECT_EQ(at(4, 4), kBlue);
  EXPECT_EQ(at(7.5f, 5.5f), kRed);    // red over blue
  EXPECT_EQ(at(10.5f, 6.5f), kGreen); // green over both
  EXPECT_EQ(at(14, 10), kGreen);
  EXPECT_EQ(at(16, 3), kBack);
  expectNeutralState();
}

// Two overlapping squares in one layer; which one is drawn last shows in the
// overlap. A is added first; its x is larger and its y smaller than B's.
TEST_F(C2DSceneUnderX, SortModesDecideWhichObjectIsOnTop) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  FillProbe* a = fill(scene, 11, 6, 6, 6, 4, "1 0 0 1");
  FillProbe* b = fill(scene, 8, 9, 6, 6, 4, "0 1 0 1");
  const struct {
    const char* mode;
    bool mode7;
    const RGB& top;
  } cases[] = {
      {"Normal", false, kGreen},  {"Y Axis", false, kGreen}, {"X Axis", false, kRed},
      {"-Y Axis", false, kRed},   {"-X Axis", false, kGreen},
      // Both Mode7: by depth, and A's Mode7 offset puts it nearest.
      {"Y Axis", true, kRed},     {"Normal", true, kRed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.mode) + (k.mode7 ? " mode7" : ""));
    a->getMode7().mode7 = b->getMode7().mode7 = k.mode7;
    a->getMode7().offset.set(0, 10);
    scene->setDataField(StringTable->insert("layerSortMode4"), nullptr, k.mode);
    draw(w);
    EXPECT_EQ(at(10, 7.5f), k.top);
    EXPECT_EQ(at(13, 4), kRed);
    EXPECT_EQ(at(6, 11), kGreen);
  }
}

TEST_F(C2DSceneUnderX, ObjectsFillOnlyTheirClipRectangle) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  // Turned by 45 degrees: its clip rectangle is the box around it, cut at the
  // view's right edge.
  fill(scene, 18, 7.5f, 4, 4, 1, "1 0 0 1")->setRotation(45);
  tick();
  const F32 r = 2 * std::sqrt(2.0f);
  draw(w);
  EXPECT_EQ(at(18 - r + 0.2f, 7.5f - r + 0.2f), kRed);  // a corner of the box, outside the square
  EXPECT_EQ(at(19.9f, 7.5f), kRed);
  EXPECT_EQ(at(18 - r - 0.3f, 7.5f), kBack);
  // An unbinned object is given the whole view.
  FillProbe* everywhere = fill(scene, 1, 1, 1, 1, 30, "0 0 1 1");
  everywhere->setUnbinned(true);
  scene->removeFromScene(everywhere);
  scene->addToScene(everywhere, false);
  draw(w);
  EXPECT_EQ(at(0.1f, 14.9f), kBlue);
  EXPECT_EQ(at(19.9f, 0.1f), kBlue);
  EXPECT_EQ(at(18, 7.5f), kRed);
}

// The camera places and scales what is drawn: one square at (10, 7.5), 2 x 2.
TEST_F(C2DSceneUnderX, CameraPositionZoomAndViewLimit) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  fill(scene, 10, 7.5f, 2, 2, 0, "1 0 0 1");
  const struct {
    const char* what;
    F32 x, y, zoom;  // camera centre and zoom
    bool limit;
    S32 left, top, right, bottom;  // the square's pixels, inclusive
  } cases[] = {
      {"centred", 10, 7.5f, 1, false, 36, 26, 43, 33},
      {"moved", 5, 5, 1, false, 56, 36, 63, 43},
      {"zoom 2", 10, 7.5f, 2, false, 32, 22, 47, 37},
      {"zoom 0.5", 10, 7.5f, 0.5f, false, 38, 28, 41, 31},
      // The limit (0, 0)..(30, 15) pulls a camera centred at (-10, 7.5) back to x 10.
      {"limited", -10, 7.5f, 1, true, 36, 26, 43, 33},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    w->setCurrentCameraPosition(k.x, k.y, 20, 15);
    w->setCurrentCameraZoom(k.zoom);
    if (k.limit)
      w->setViewLimitOn(Point2F(0, 0), Point2F(30, 15));
    else
      w->setViewLimitOff();
    draw(w);
    EXPECT_EQ(pixel(k.left, k.top), kRed);
    EXPECT_EQ(pixel(k.right, k.bottom), kRed);
    EXPECT_EQ(pixel(k.left - 1, k.top), kBack);
    EXPECT_EQ(pixel(k.right + 1, k.bottom), kBack);
    EXPECT_EQ(pixel(k.left, k.top - 1), kBack);
    EXPECT_EQ(pixel(k.right, k.bottom + 1), kBack);
  }
}

TEST_F(C2DSceneUnderX, DontRenderObjectIsSkippedAndStaysVisible) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  FillProbe* shown = fill(scene, 5, 7.5f, 4, 4, 0, "0 1 0 1");
  FillProbe* skipped = fill(scene, 15, 7.5f, 4, 4, 0, "1 0 0 1");
  w->setDontRenderObject(skipped);
  draw(w);
  EXPECT_EQ(at(5, 7.5f), kGreen);
  EXPECT_EQ(at(15, 7.5f), kBack);
  EXPECT_TRUE(skipped->getVisible());
  w->setDontRenderObject(nullptr);
  draw(w);
  EXPECT_EQ(at(15, 7.5f), kRed);
  // An invisible object is not drawn at all.
  shown->setVisible(false);
  draw(w);
  EXPECT_EQ(at(5, 7.5f), kBack);
}

// A scene window inside another: drawn while the outer one shows a scene,
// not at all once the outer one has none.
TEST_F(C2DSceneUnderX, WindowWithoutSceneDrawsNothingNotEvenItsChildren) {
  auto* outerScene = own<c2dSceneGraph>();
  auto* innerScene = own<c2dSceneGraph>();
  fill(outerScene, 10, 7.5f, 20, 15, 0, "1 0 0 1");
  FillProbe* innerFill = fill(innerScene, 0, 0, 1, 1, 0, "0 1 0 1");
  innerFill->setUnbinned(true);
  innerScene->removeFromScene(innerFill);
  innerScene->addToScene(innerFill, false);
  c2dSceneWindow* outer = window(outerScene);
  auto* inner = make<c2dSceneWindow>();
  inner->setSceneGraph(innerScene);
  outer->addObject(inner);
  inner->resize(Point2I(20, 16), Point2I(40, 28));

  draw(outer);
  EXPECT_EQ(pixel(5, 5), kRed);
  EXPECT_EQ(pixel(20, 16), kGreen);
  EXPECT_EQ(pixel(59, 43), kGreen);
  EXPECT_EQ(pixel(60, 44), kRed);

  outer->setSceneGraph(nullptr);
  draw(outer);
  EXPECT_TRUE(blank());
}

//-----------------------------------------------------------------------------
// The projection the window loads

// A 4 x 4 matrix in GL's column order.
struct Mat4 {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double& at(int row, int col) { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& b) const {
    Mat4 out;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += m[k * 4 + r] * b.m[c * 4 + k];
        out.m[c * 4 + r] = s;
      }
    return out;
  }
};

Mat4 ortho(double l, double r, double b, double t, double n, double f) {
  Mat4 o;
  o.at(0, 0) = 2 / (r - l);
  o.at(1, 1) = 2 / (t - b);
  o.at(2, 2) = -2 / (f - n);
  o.at(0, 3) = -(r + l) / (r - l);
  o.at(1, 3) = -(t + b) / (t - b);
  o.at(2, 3) = -(f + n) / (f - n);
  return o;
}

Mat4 frustum(double l, double r, double b, double t, double n, double f) {
  Mat4 o;
  o.at(0, 0) = 2 * n / (r - l);
  o.at(0, 2) = (r + l) / (r - l);
  o.at(1, 1) = 2 * n / (t - b);
  o.at(1, 2) = (t + b) / (t - b);
  o.at(2, 2) = -(f + n) / (f - n);
  o.at(2, 3) = -2 * f * n / (f - n);
  o.at(3, 2) = -1;
  o.at(3, 3) = 0;
  return o;
}

Mat4 translate(double x, double y, double z) {
  Mat4 o;
  o.at(0, 3) = x;
  o.at(1, 3) = y;
  o.at(2, 3) = z;
  return o;
}

Mat4 rotate(double degrees, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  x /= len;
  y /= len;
  z /= len;
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
  Mat4 o;
  o.at(0, 0) = x * x * k + c;
  o.at(0, 1) = x * y * k - z * s;
  o.at(0, 2) = x * z * k + y * s;
  o.at(1, 0) = y * x * k + z * s;
  o.at(1, 1) = y * y * k + c;
  o.at(1, 2) = y * z * k - x * s;
  o.at(2, 0) = x * z * k - y * s;
  o.at(2, 1) = y * z * k + x * s;
  o.at(2, 2) = z * z * k + c;
  return o;
}

constexpr GLenum kProjectionStackDepth = 0x0BA4;

void expectProjection(const Mat4& want) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(gSeenProjection[i], want.m[i], 1e-4 * std::max(1.0, std::fabs(want.m[i]))) << "element " << i;
}

TEST_F(C2DSceneUnderX, ProjectionMatrixFollowsTheWindowsSteps) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneWindow* w = window(scene);
  FillProbe* probe = fill(scene, 10, 7.5f, 40, 40, 0, "1 1 1 0");
  probe->mCapture = true;

  // The whole window: the view itself, y down, near 0 and far 32.
  draw(w);
  expectProjection(ortho(0, 20, 15, 0, 0, 32));
  // A part of the window drawn from an offset shows the matching part of the view.
  clear();
  w->onRender(Point2I(8, 4), RectI(28, 14, 40, 30));
  expectProjection(ortho(5, 15, 10, 2.5, 0, 32));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kW) << "the viewport is restored";

  // Shaking moves the view by at most half the magnitude in window pixels.
  w->startCameraShake(8, 10);
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    draw(w);
    const double sx = 2 / double(gSeenProjection[0]), sy = 2 / double(gSeenProjection[5]);
    EXPECT_NEAR(sx, 20, 1e-4);
    EXPECT_NEAR(sy, -15, 1e-4);
    const double left = -(1 + double(gSeenProjection[12])) / double(gSeenProjection[0]);
    const double top = (1 - double(gSeenProjection[13])) / double(gSeenProjection[5]);
    EXPECT_LE(std::fabs(left), 8 * 0.25 * 0.5 + 1e-4);
    EXPECT_LE(std::fabs(top), 8 * 0.25 * 0.5 + 1e-4);
    moved = moved || std::fabs(left) > 1e-3 || std::fabs(top) > 1e-3;
  }
  EXPECT_TRUE(moved);
  w->stopCameraShake();
  draw(w);
  expectProjection(ortho(0, 20, 15, 0, 0, 32));

  // Mode7: the perspective set-up, then the orthographic projection and the tilt.
  w->setMode7Camera(true);
  const double top = std::tan(45 * M_PI / 360) * 0.01;
  const Mat4 perspective = translate(0, -1.05, 0) * frustum(-top * 1.5, top * 1.5, -top, top, 0.01, 128.0);
  draw(w);
  expectProjection(perspective * ortho(0, 20, 15, 0, 0, 32) * rotate(-45, 1, 0, 0));
  w->setMode7CameraAngle(-30, Point3F(0, 1, 1));
  draw(w);
  expectProjection(perspective * ortho(0, 20, 15, 0, 0, 32) * rotate(-30, 0, 1, 1));

  // Nothing left behind: the projection stack is back where it was.
  GLint depth = 0;
  glGetIntegerv(kProjectionStackDepth, &depth);
  EXPECT_EQ(depth, 1);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace c2dSceneXvfbTest
