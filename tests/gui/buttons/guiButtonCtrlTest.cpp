// Buttons driven through their input handlers on a canvas without a window:
// the press that leaves and comes back, callbacks and command in order, keys
// and accelerators, the three-state check box, bitmap-array thresholds, and
// the picture sets of the bitmap buttons (pictures made by ImageMagick).
#include "gui/buttons/guiButtonCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "core/resManager.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/buttons/guiIconButtonCtrl.h"
#include "gui/buttons/guiToolboxButtonCtrl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

using corvex::test::SimTest;

namespace {

class Buttons : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mCanvas = make<GuiCanvas>();
    mCanvas->resize(Point2I(0, 0), Point2I(640, 480));
    mProfile = make<GuiControlProfile>("GuiDefaultProfile");
    mProfile->mModal = true;
    mProfile->mCanKeyFocus = true;
    mProfile->mTabable = true;
    // Every callback and command writes one line that the tests read back.
    Con::evaluate("function note(%text) { $notes = $notes @ %text @ \";\"; }");
    Con::setVariable("$notes", "");
  }

  // An awake button of class T named `name`, with script fields set first.
  template <typename T>
  T* button(const char* name, const char* fields = "") {
    Con::evaluatef("new %s(%s) { %s };", T::getStaticClassRep()->getClassName(), name, fields);
    T* b = dynamic_cast<T*>(Sim::findObject(name));
    EXPECT_NE(b, nullptr) << name;
    if (b) mCanvas->addObject(b);
    return b;
  }
  static std::string notes() { return Con::getVariable("$notes"); }
  static void clearNotes() { Con::setVariable("$notes", ""); }
  static GuiEvent key(U8 code, U8 modifier = 0) {
    GuiEvent e;
    e.keyCode = code;
    e.modifier = modifier;
    return e;
  }

  GuiCanvas* mCanvas = nullptr;
  GuiControlProfile* mProfile = nullptr;
  GuiEvent mEvent;
};

TEST_F(Buttons, ClickRunsOnClickThenTheCommandWithThisControl) {
  auto* b = button<GuiButtonCtrl>("Ok", "command = \"note(\\\"command \\\" @ $ThisControl.getName());\";");
  Con::evaluate("function Ok::onClick(%this) { note(\"onClick\"); }");
  b->onMouseDown(mEvent);
  EXPECT_TRUE(b->isDepressed());
  EXPECT_EQ(mCanvas->getMouseLockedControl(), b);
  EXPECT_EQ(notes(), "");  // nothing until the release
  b->onMouseUp(mEvent);
  EXPECT_EQ(notes(), "onClick;command Ok;");
  EXPECT_FALSE(b->isDepressed());
  EXPECT_EQ(mCanvas->getMouseLockedControl(), nullptr);
  // Without a command the "onAction" callback runs instead.
  clearNotes();
  Con::evaluate("function Ok::onAction(%this) { note(\"onAction\"); }");
  b->setConsoleCommand("");
  b->onMouseDown(mEvent);
  b->onMouseUp(mEvent);
  EXPECT_EQ(notes(), "onClick;onAction;");
}

TEST_F(Buttons, PressThatLeavesIsCancelledEvenWhenItComesBack) {
  auto* b = button<GuiButtonCtrl>("Leaver", "command = \"note(\\\"command\\\");\";");
  Con::evaluate("function Leaver::onClick(%this) { note(\"onClick\"); }");
  b->onMouseEnter(mEvent);
  EXPECT_TRUE(b->isHighlighted());
  b->onMouseDown(mEvent);
  b->onMouseLeave(mEvent);
  EXPECT_FALSE(b->isDepressed());
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_EQ(mCanvas->getMouseLockedControl(), nullptr);
  b->onMouseEnter(mEvent);
  EXPECT_FALSE(b->isDepressed());
  b->onMouseUp(mEvent);
  EXPECT_EQ(notes(), "");
}

TEST_F(Buttons, MouseEventCallbacksAndRightClick) {
  auto* b = button<GuiButtonCtrl>("Hover", "useMouseEvents = true;");
  Con::evaluate("function Hover::onMouseEnter(%this) { note(\"enter\"); }"
                "function Hover::onMouseLeave(%this) { note(\"leave\"); }"
                "function Hover::onRightClick(%this) { note(\"right\"); }");
  b->onMouseEnter(mEvent);
  b->onMouseLeave(mEvent);
  // Right clicks reach the script even on an inactive button; left ones do not.
  b->setActive(false);
  b->onRightMouseUp(mEvent);
  b->onMouseDown(mEvent);
  EXPECT_FALSE(b->isDepressed());
  EXPECT_EQ(notes(), "enter;leave;right;");
  // Without "useMouseEvents" enter and leave stay quiet.
  clearNotes();
  auto* quiet = button<GuiButtonCtrl>("Quiet");
  Con::evaluate("function Quiet::onMouseEnter(%this) { note(\"enter\"); }");
  quiet->onMouseEnter(mEvent);
  EXPECT_EQ(notes(), "");
}

TEST_F(Buttons, ReturnClicksOnlyWhileAcceleratorHoldsTheButton) {
  auto* b = button<GuiButtonCtrl>("Keyed", "command = \"note(\\\"command\\\");\";");
  b->setFirstResponder();
  // Return alone does not click: its release goes on up the tree.
  EXPECT_TRUE(b->onKeyDown(key(KEY_RETURN)));
  b->onKeyUp(key(KEY_RETURN));
  EXPECT_EQ(notes(), "");
  // Held by the accelerator, the Space release clicks.
  b->acceleratorKeyPress(0);
  EXPECT_TRUE(b->isDepressed());
  EXPECT_TRUE(b->onKeyUp(key(KEY_SPACE)));
  EXPECT_EQ(notes(), "command;");
  // The accelerator alone clicks once on its release.
  clearNotes();
  b->acceleratorKeyPress(0);
  b->acceleratorKeyRelease(0);
  EXPECT_EQ(notes(), "command;");
  // With a modifier Return is not the button's key; an inactive button eats keys.
  EXPECT_FALSE(b->onKeyDown(key(KEY_RETURN, SI_LSHIFT)));
  b->setActive(false);
  EXPECT_TRUE(b->onKeyDown(key(KEY_A)));
}

TEST_F(Buttons, ThreeStateCheckBoxCyclesByMouse) {
  auto* box = button<GuiCheckBoxCtrl>("Tri", "useInactiveState = true; variable = \"$tri\";");
  box->setActive(false);
  struct Step {
    const char* value;
    const char* variable;
  };
  const Step cycle[] = {{"1", "1"}, {"0", "0"}, {"-1", "0"}, {"1", "1"}};
  for (const Step& s : cycle) {
    box->onMouseDown(mEvent);
    box->onMouseUp(mEvent);
    EXPECT_EQ(std::string(box->getScriptValue()), s.value);
    EXPECT_EQ(std::string(Con::getVariable("$tri")), s.variable);
  }
}

TEST_F(Buttons, BitmapArrayThresholds) {
  // 36 rectangles make the four nine-piece frames; 35 fall back to the
  // filled border.
  for (int count : {35, 36}) {
    GuiControlProfile* p = make<GuiControlProfile>();
    p->mBorder = 1;
    for (int i = 0; i < count; ++i) p->mBitmapArrayRects.push_back(RectI(i, 0, 1, 1));
    auto* b = new GuiButtonCtrl;
    b->setControlProfile(p);
    ASSERT_TRUE(b->registerObject());
    mCanvas->addObject(b);
    EXPECT_EQ(b->hasBitmapArray(), count == 36) << count;
  }
}

// Bitmap buttons with pictures on disk, through the texture manager and a
// recording GL table.
class PictureButtons : public Buttons {
 protected:
  void SetUp() override {
    Buttons::SetUp();
    namespace fs = std::filesystem;
    mRoot = fs::canonical(corvex::test::makeTempDir("buttonpics")).string();
    mOldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(mRoot.c_str()));
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      mCreatedTextures = true;
    }
    TextureManager::setDrawingEnabled(true);
    ResManager::create();
    registerBitmapLoaders();
    ResourceManager->addPath(mRoot.c_str());
  }
  void TearDown() override {
    Sim::shutdown();  // controls drop their textures first
    ResManager::destroy();
    if (mCreatedTextures) TextureManager::destroy();
    Platform::setCurrentDirectory(mOldCwd.c_str());
    corvex::test::removeTree(mRoot);
    Buttons::TearDown();
  }
  // One small PNG per name, each its own colour.
  void pictures(std::initializer_list<const char*> names) {
    std::string make = "true";
    int shade = 10;
    for (const char* n : names) {
      make += " && convert -size 4x2 xc:'rgb(" + std::to_string(shade) + ",0,0)' '" + mRoot + "/" + n + ".png'";
      shade += 40;
    }
    ASSERT_EQ(corvex::test::runCommand(make), 0);
  }
  static std::string nameOf(const TextureHandle& t) {
    // Names are interned without regard to case: compare them in lower case.
    std::string name = t ? std::filesystem::path(t.getObject()->texFileName).filename().string() : "none";
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return name;
  }

  corvex::test::GLRecorder mGL;
  std::string mRoot, mOldCwd;
  bool mCreatedTextures = false;
};

TEST_F(PictureButtons, SuffixesFillTheSetWithFallbacks) {
  pictures({"set_n", "set_h", "full", "full_h", "full_d", "full_i"});
  struct Case {
    const char* bitmap;
    const char* normal;
    const char* hilight;
    const char* depressed;
    const char* inactive;
  };
  const Case cases[] = {
      {"set", "set_n", "set_h", "set_h", "set_n"},
      {"full", "full", "full_h", "full_d", "full_i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmap);
    auto* b = button<GuiBitmapButtonCtrl>(c.bitmap, (std::string("bitmap = \"") + c.bitmap + "\";").c_str());
    EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Normal)), c.normal);
    EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Highlight)), c.hilight);
    EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Depressed)), c.depressed);
    EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Inactive)), c.inactive);
  }
}

TEST_F(PictureButtons, PicturesLoadOnlyWhileAwakeAndWakeMakesActive) {
  pictures({"late"});
  Con::evaluate("new GuiBitmapButtonCtrl(Sleeper);");
  auto* b = dynamic_cast<GuiBitmapButtonCtrl*>(Sim::findObject("Sleeper"));
  ASSERT_NE(b, nullptr);
  call(b, "setBitmap", "late");
  EXPECT_EQ(std::string(b->getBitmapName()), "late");
  EXPECT_FALSE(b->getTexture(GuiBitmapButtonCtrl::Normal));
  b->setActive(false);
  mCanvas->addObject(b);
  EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Normal)), "late");
  EXPECT_TRUE(b->isActive());
  mCanvas->removeObject(b);
  EXPECT_FALSE(b->getTexture(GuiBitmapButtonCtrl::Normal));
  b->deleteObject();
}

TEST_F(PictureButtons, MissingAndOverlongNamesAreReported) {
  capture.clear();
  auto* b = button<GuiBitmapButtonCtrl>("Missing", "bitmap = \"nothing/here\";");
  EXPECT_EQ(linesWith("GuiBitmapButtonCtrl::setBitmap - no picture \"nothing/here\"").size(), 1u);
  EXPECT_FALSE(b->getTexture(GuiBitmapButtonCtrl::Normal));
  b->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));  // drawn as a plain button

  // A name with no room left for a suffix is refused; the old one stays.
  pictures({"ok"});
  call(b, "setBitmap", "ok");
  capture.clear();
  const std::string longName(1022, 'a');
  call(b, "setBitmap", longName.c_str());
  EXPECT_EQ(linesWith("GuiBitmapButtonCtrl::setBitmap - bitmap name too long").size(), 1u);
  EXPECT_EQ(Platform::strICmp(b->getBitmapName(), "ok"), 0);
  EXPECT_EQ(nameOf(b->getTexture(GuiBitmapButtonCtrl::Normal)), "ok");
  // One byte shorter fits with its suffix (and simply finds nothing).
  call(b, "setBitmap", std::string(1021, 'a').c_str());
  EXPECT_TRUE(linesWith("too long").size() == 1u);
}

TEST_F(PictureButtons, IconAndToolboxPictures) {
  pictures({"icon", "tool", "down", "hover"});
  auto* icon = button<GuiIconButtonCtrl>("Icon", "iconBitmap = \"icon\";");
  EXPECT_EQ(nameOf(icon->getIconTexture()), "icon");
  // Through the script method the path becomes a full one.
  call(icon, "setBitmap", "icon");
  ASSERT_TRUE(icon->getIconTexture());
  EXPECT_EQ(Platform::strICmp(icon->getIconTexture().getObject()->texFileName, (mRoot + "/icon").c_str()), 0);
  capture.clear();
  call(icon, "setBitmap", std::string(600, 'b').c_str());
  EXPECT_EQ(linesWith("GuiIconButtonCtrl::setBitmap - path too long").size(), 1u);

  auto* tool = button<GuiToolboxButtonCtrl>(
      "Tool", "normalBitmap = \"tool\"; loweredBitmap = \"down\"; hoverBitmap = \"hover\";");
  EXPECT_EQ(nameOf(tool->getNormalTexture()), "tool");
  EXPECT_EQ(tool->getButtonType(), GuiButtonBaseCtrl::ButtonTypeRadio);
  tool->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
}

}  // namespace

namespace {

// A picture cut by the profile into `count` pieces in one band, all 16 x 16
// except those given: (index, width, height).
struct PieceSize {
  int index, w, h;
};
std::string piecesPicture(const std::string& path, int count, std::initializer_list<PieceSize> sizes) {
  std::vector<PieceSize> all;
  for (int i = 0; i < count; ++i) all.push_back({i, 16, 16});
  for (const PieceSize& s : sizes) all[s.index] = s;
  int width = 0, height = 0;
  for (const PieceSize& p : all) width += p.w + 1, height = std::max(height, p.h);
  // Magenta separators: the top row, a column after each piece.
  std::string cmd = "convert -size " + std::to_string(width) + "x" + std::to_string(height + 2) + " xc:'#FF00FF'";
  int x = 0;
  for (const PieceSize& p : all) {
    cmd += " -fill '#30" + std::string(p.index % 2 ? "80" : "A0") + "30' -draw 'rectangle " + std::to_string(x) +
           ",1 " + std::to_string(x + p.w - 1) + "," + std::to_string(p.h) + "'";
    x += p.w + 1;
  }
  return cmd + " '" + path + "'";
}

}  // namespace

TEST_F(PictureButtons, ScrollBarMetricsComeFromTheProfilePieces) {
  ASSERT_EQ(corvex::test::runCommand(piecesPicture(mRoot + "/bars.png", 37,
                                                   {{0, 16, 12}, {15, 14, 16}, {6, 16, 5}, {12, 16, 6}})),
            0);
  ASSERT_EQ(corvex::test::runCommand(piecesPicture(mRoot + "/short.png", 20, {})), 0);
  Con::evaluate("new GuiControlProfile(BarsProfile) { bitmap = \"bars\"; };"
                "new GuiControlProfile(ShortProfile) { bitmap = \"short\"; };");
  struct Case {
    const char* profile;
    bool pieces;
    S32 arrow, thickness, thumb;
    size_t errors;
  };
  const Case cases[] = {{"BarsProfile", true, 12, 14, 11, 0}, {"ShortProfile", false, 16, 16, 16, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    capture.clear();
    Con::evaluatef("new GuiScrollCtrl(Bars%s) { profile = %s; extent = \"120 100\";"
                   "  new GuiControl() { extent = \"300 300\"; }; };",
                   c.profile, c.profile);
    auto* s = dynamic_cast<GuiScrollCtrl*>(Sim::findObject((std::string("Bars") + c.profile).c_str()));
    ASSERT_NE(s, nullptr);
    mCanvas->addObject(s);
    EXPECT_EQ(s->hasBitmapPieces(), c.pieces);
    EXPECT_EQ(s->getArrowLength(), c.arrow);
    EXPECT_EQ(s->getScrollBarThickness(), c.thickness);
    EXPECT_EQ(s->getBaseThumbSize(), c.thumb);
    EXPECT_EQ(linesWith("gives 20 of the 37 scroll bar pictures").size(), c.errors);
    // Both bars, the corner and held pieces draw without reading past the array.
    mGL.clear();
    s->onMouseDown(GuiEvent{});
    s->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
    s->onMouseUp(GuiEvent{});
    EXPECT_FALSE(mGL.calls().empty());
  }
}
