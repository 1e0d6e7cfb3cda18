#pragma once
// A canvas with a 640 x 480 content control, profiles whose bitmaps are made
// with ImageMagick (a row of 16 x 16 pieces on magenta), the pinned fonts, and
// mouse and key events driven through the canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/consoleObject.h"
#include "core/resManager.h"
#include "gui/canvas/canvasTestUtil.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace corvex::test {

// Every registered class that is a GuiControl but not a canvas (the one
// canvas is the window).
inline std::vector<AbstractClassRep*> guiControlClasses() {
  std::vector<AbstractClassRep*> out;
  AbstractClassRep* control = AbstractClassRep::findClassRep("GuiControl");
  AbstractClassRep* canvasRep = AbstractClassRep::findClassRep("GuiCanvas");
  for (AbstractClassRep* r = AbstractClassRep::getClassList(); r; r = r->getNextClass())
    if (r->isClass(control) && !r->isClass(canvasRep)) out.push_back(r);
  return out;
}

class GuiWindowTest : public CanvasTest {
 protected:
  void SetUp() override {
    fonts = std::make_unique<PinnedFonts>();
    root = std::filesystem::canonical(makeTempDir("guiwindow")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    CanvasTest::SetUp();
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      createdTextures = true;
    }
    ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
    ResourceManager->addPath(root.c_str());
    Con::setVariable("$GUI::fontCacheDirectory", root.c_str());
    Con::setVariable("$pref::Gui::noClampCorvexCursorToWindow", "");
    plain = pieceProfile("PlainProfile", 0);
    content = screen("Content", plain);
    canvas->setContentControl(content);
  }
  void TearDown() override {
    CanvasTest::TearDown();
    ResManager::destroy();
    if (createdTextures) TextureManager::destroy();
    Platform::setCurrentDirectory(oldCwd.c_str());
    removeTree(root);
    fonts.reset();
  }

  // A picture of `pieces` 16 x 16 pieces in one row on magenta; the first
  // starts in column 0 below a separator row.
  void makePieces(const char* name, int pieces) {
    std::string cmd = "convert -size " + std::to_string(pieces * 17) + "x18 xc:magenta +antialias";
    for (int i = 0; i < pieces; i++)
      cmd += " -fill 'rgb(" + std::to_string(i * 10) + ",120,40)' -draw 'rectangle " + std::to_string(i * 17) +
             ",1 " + std::to_string(i * 17 + 15) + ",16'";
    cmd += " PNG24:'" + root + "/" + name + ".png'";
    ASSERT_EQ(runCommand(cmd), 0);
  }
  // A modal profile with a font and, when `pieces` > 0, a picture of that
  // many pieces; `fields` adds script field assignments.
  GuiControlProfile* pieceProfile(const char* name, int pieces, const char* fields = "") {
    std::string bitmap;
    if (pieces > 0) {
      std::string file = std::string(name) + "Bitmap";
      makePieces(file.c_str(), pieces);
      bitmap = "bitmap = \"" + file + "\";";
    }
    Con::evaluatef("new GuiControlProfile(%s) { modal = 1; fontType = \"DejaVu Sans\"; fontSize = 12; %s %s };", name,
                   bitmap.c_str(), fields);
    GuiControlProfile* p = nullptr;
    Sim::findObject(name, p);
    EXPECT_TRUE(p) << name;
    return p;
  }
  template <typename T>
  T* object(const char* name) {
    T* obj = nullptr;
    Sim::findObject(name, obj);
    return obj;
  }

  // ---- input through the canvas
  static InputEvent mouseButton(bool down) {
    InputEvent e;
    e.deviceType = MouseDeviceType;
    e.objType = SI_BUTTON;
    e.objInst = KEY_BUTTON0;
    e.action = down ? SI_MAKE : SI_BREAK;
    e.fValue = down ? 1.0f : 0.0f;
    return e;
  }
  void moveTo(S32 x, S32 y) {
    MouseMoveEvent e;
    e.xPos = x;
    e.yPos = y;
    canvas->processMouseMoveEvent(e);
  }
  void pressAt(S32 x, S32 y) {
    moveTo(x, y);
    canvas->processInputEvent(mouseButton(true));
  }
  void releaseAt(S32 x, S32 y) {
    moveTo(x, y);
    canvas->processInputEvent(mouseButton(false));
  }
  // Press at from, drag to to, release there.
  void drag(Point2I from, Point2I to) {
    pressAt(from.x, from.y);
    moveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
    releaseAt(to.x, to.y);
  }
  void key(U16 code, U8 modifier) {
    InputEvent e;
    e.deviceType = KeyboardDeviceType;
    e.objType = SI_KEY;
    e.objInst = code;
    e.action = SI_MAKE;
    e.modifier = modifier;
    canvas->processInputEvent(e);
  }

  std::unique_ptr<PinnedFonts> fonts;
  std::string root;
  std::string oldCwd;
  bool createdTextures = false;
  GuiControlProfile* plain = nullptr;
  GuiControl* content = nullptr;
};

inline std::string rectText(const GuiControl* c) {
  return std::to_string(c->getLeft()) + " " + std::to_string(c->getTop()) + " " + std::to_string(c->getWidth()) +
         " " + std::to_string(c->getHeight());
}

}  // namespace corvex::test
