// The inspector driven through the canvas as the window would drive it:
// typing into a row and Return between the GUI editor's inspect callbacks,
// leaving a row of a value longer than its editor holds, the enumeration
// pop-up chosen by clicks, the order of the pop-ups' entries, the delete
// button's rebuild, and scripts that delete the target, the row or the
// inspector from inside the callbacks and from a row's validation.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/mathTypes.h"
#include "console/simEvents.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorDynamicField.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"
#include "gui/editor/inspectorTestClasses.h"

namespace guiInspectorTest {
using namespace corvex::test;

// An inspector on the left of the canvas and a GUI editor on the right over
// a screen holding the title text; the editor's inspect callbacks log to
// $log and then run $onPre / $onPost.
class InspectorInput : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    for (const char* name : {"GuiDefaultProfile", "GuiTransparentProfile", "GuiInspectorGroupProfile",
                             "GuiInspectorFieldProfile", "InspectorTypeEnumProfile", "InspectorTypeCheckboxProfile",
                             "GuiInspectorTypeFileNameProfile"})
      pieceProfile(name, 0);
    // The text rows must be able to take the key focus and be tabbed out of, which the tests below
    // use to apply or leave an edit.
    pieceProfile("GuiInspectorTextEditProfile", 0, "canKeyFocus = 1; tab = 1;");
    pieceProfile("GuiInspectorTextEditRightProfile", 0, "canKeyFocus = 1; tab = 1;");
    // Each callback logs the control's name before it runs the test's script, so the entry is
    // there even if that script deletes the control.
    Con::evaluate(
        "function Ed::onControlInspectPreApply(%e, %c) { $log = $log @ \"pre \" @ %c.getName() @ \";\"; eval($onPre); }"
        "function Ed::onControlInspectPostApply(%e, %c) { $log = $log @ \"post \" @ %c.getName() @ \";\"; eval($onPost); }"
        "new GuiEditCtrl(Editor) { class = \"Ed\"; profile = PlainProfile; position = \"320 0\"; extent = \"320 480\"; };");
    content->addObject(object<GuiControl>("Editor"));
    makeScene();
    // makeScene does not touch the two scripts, so a test that runs several cases sets what it
    // needs in each.
    Con::setVariable("$onPre", "");
    Con::setVariable("$onPost", "");
    Con::setVariable("$log", "");
  }
  // The edited screen with the title, and the inspector, made afresh.
  void makeScene() {
    // Either object may already have been deleted by the previous case's script, hence the
    // isObject checks. The title is a child of the screen and goes with it.
    Con::evaluate(
        "if (isObject(Screen)) Screen.delete();"
        "if (isObject(Insp)) Insp.delete();"
        "new GuiControl(Screen) { profile = PlainProfile; position = \"320 0\"; extent = \"320 480\";"
        "  new GuiTextCtrl(Title) { profile = PlainProfile; position = \"20 20\"; extent = \"200 20\"; text = \"Before\"; };"
        "};"
        "new GuiInspector(Insp) { profile = PlainProfile; position = \"0 0\"; extent = \"304 480\"; };");
    content->addObject(object<GuiControl>("Insp"));
    // Under the editor, which stays on top.
    content->addObject(object<GuiControl>("Screen"));
    content->reOrder(object<GuiControl>("Screen"), object<GuiControl>("Editor"));
    // The editor outlives the scenes, so it has to be pointed at each new screen.
    object<GuiEditCtrl>("Editor")->setRoot(object<GuiControl>("Screen"));
    insp = object<GuiInspector>("Insp");
    // Events still due from the old scene run now, and whatever they logged is thrown away, so a
    // test starts with an empty log.
    afterEvent();
    takeLog();
  }
  // A registered test object in the root group.
  InspectorTestThing* newThing() {
    // The object is no part of the scene, so makeScene does not remove it.
    Con::evaluate("new InspectorTestThing(Thing);");
    return object<InspectorTestThing>("Thing");
  }
  // Returns what was logged since the last call. The text is copied before the variable is
  // cleared.
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  template <typename T = GuiTextEditCtrl>
  T* editor(SimObject* target, const char* row, const char* cls = "GuiTextEditCtrl") {
    // An editor's name is made of its class, the target's id and the row, as in
    // IE_GuiTextEditCtrl_1234_text_Field for an id of 1234. An element of an array field has its
    // index right after the field name. A rebuild makes new controls, so look the editor up again
    // after one.
    const std::string name = std::string("IE_") + cls + "_" + target->getIdString() + "_" + row + "_Field";
    return object<T>(name.c_str());
  }
  // Sends only the key's press, no release, through the canvas, so it goes where the key focus is.
  void press(U16 code, U8 modifier = 0, U16 ascii = 0) {
    InputEvent e;
    e.deviceType = KeyboardDeviceType;
    e.objType = SI_KEY;
    e.objInst = code;
    e.ascii = ascii;
    e.action = SI_MAKE;
    e.modifier = modifier;
    canvas->processInputEvent(e);
  }
  void type(const char* ascii) {
    // The character travels in the ascii field with no key code. Going through U8 first keeps a
    // byte above 127 from being sign-extended: 0xE9 stays 0x00E9 and does not become 0xFFE9.
    for (const char* p = ascii; *p; p++) press(KEY_NULL, 0, U16(U8(*p)));
  }
  void click(Point2I at) {
    // Moves the clock on first, so that two clicks in a row lie well apart in time.
    Platform::advanceTime(600);
    pressAt(at.x, at.y);
    releaseAt(at.x, at.y);
  }
  static Point2I middleOf(GuiControl* c) {
    return c->localToGlobalCoord(Point2I(c->getWidth() / 2, c->getHeight() / 2));
  }
  // Runs the events due now (the rows a rebuild retired are deleted then).
  static void afterEvent() { Sim::advanceTime(1); }

  // A plain pointer that makeScene renews. Once a script has deleted the inspector it must not be
  // used until the next makeScene.
  GuiInspector* insp = nullptr;
};

TEST_F(InspectorInput, TypingAndReturnApplyBetweenTheEditorsInspectCallbacks) {
  auto* title = object<GuiTextCtrl>("Title");
  insp->inspect(title);
  GuiTextEditCtrl* edit = editor(title, "text");
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->getScriptValue(), "Before");
  edit->setFirstResponder();
  ASSERT_TRUE(edit->isFirstResponder());
  // With everything selected, the typed text replaces the old value instead of being added to it.
  edit->selectAllText();
  type("New");
  EXPECT_EQ(takeLog(), "") << "typing alone applies nothing";
  press(KEY_RETURN);
  // One Return gives exactly one pair of callbacks, with the write belonging between them.
  EXPECT_EQ(takeLog(), "pre Title;post Title;");
  EXPECT_STREQ(title->getText(), "New");
  // Leaving the row afterwards writes nothing again.
  press(KEY_TAB);
  EXPECT_EQ(takeLog(), "");
}

TEST_F(InspectorInput, LeavingARowOfALongValueKeepsTheValueWhole) {
  auto* thing = newThing();
  ASSERT_NE(thing, nullptr);
  const std::string longValue(2000, 'q');
  // Set on the object directly, since the editor could not hold a value this long.
  thing->setDataField(StringTable->insert("thingLabel"), nullptr, longValue.c_str());
  insp->inspect(thing);
  GuiTextEditCtrl* edit = editor(thing, "thingLabel");
  ASSERT_NE(edit, nullptr);
  EXPECT_LT(edit->getTextUTF8().size(), longValue.size()) << "the editor holds only a part";

  // The row is entered and left without an edit. Writing back what the editor shows would cut the
  // value, so neither Tab nor Return may write here.
  edit->setFirstResponder();
  press(KEY_TAB);
  EXPECT_EQ(thing->getDataField(StringTable->insert("thingLabel"), nullptr), longValue);
  edit->setFirstResponder();
  press(KEY_RETURN);
  EXPECT_EQ(thing->getDataField(StringTable->insert("thingLabel"), nullptr), longValue);

  // An edit is applied, cut to what the editor holds.
  edit->setFirstResponder();
  // One deleted character makes the row edited, so now the shortened text does replace the 2000
  // characters.
  press(KEY_BACKSPACE);
  press(KEY_TAB);
  EXPECT_EQ(std::string(thing->getDataField(StringTable->insert("thingLabel"), nullptr)).size(),
            edit->getTextUTF8().size());
}

TEST_F(InspectorInput, EnumerationPopUpChosenByClicksWritesItsOwnElement) {
  auto* thing = newThing();
  ASSERT_NE(thing, nullptr);
  insp->inspect(thing);
  // The row for element 1 of the array field thingModes.
  auto* pop = editor<GuiPopUpMenuCtrl>(thing, "thingModes1", "GuiPopUpMenuCtrl");
  ASSERT_NE(pop, nullptr);
  // Labels in table order, each with its value.
  ASSERT_EQ(pop->getNumEntries(), 3u);
  // An entry's id is the enumeration's value and not its position: Fast comes first but has the
  // value 2.
  EXPECT_EQ(pop->getEntry(0)->text, "Fast");
  EXPECT_EQ(pop->getEntry(0)->id, 2);
  EXPECT_EQ(pop->getEntry(1)->text, "Off");
  EXPECT_EQ(pop->getEntry(2)->text, "Slow");

  click(middleOf(pop));
  ASSERT_TRUE(pop->isOpen());
  GuiPopupListBase* list = pop->getOpenList();
  const Point2I at = list->localToGlobalCoord(Point2I(0, 0));
  // Aims at the middle of the third entry, Slow. With cells 20 high this is 50 pixels down, inside
  // the 40 to 59 that entry 2 covers.
  click(Point2I(at.x + 5, at.y + 2 * list->getCellDim().y + list->getCellDim().y / 2));
  afterEvent();
  EXPECT_STREQ(thing->getDataField(StringTable->insert("thingModes"), "1"), "Slow");
  EXPECT_STREQ(thing->getDataField(StringTable->insert("thingModes"), "0"), "Off") << "only its own element";
  // Looked up again because the choice may have rebuilt the rows, which leaves the earlier pointer
  // stale.
  auto* shown = editor<GuiPopUpMenuCtrl>(thing, "thingModes1", "GuiPopUpMenuCtrl");
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->getText(), "Slow") << "inspected again";
}

TEST_F(InspectorInput, ProfileAndDataBlockPopUpsAreSortedIgnoringCase) {
  Con::evaluate(
      "new GuiControlProfile(aardvarkProfile) {};"
      "new GuiControlProfile(ZebraProfile) {};"
      "datablock InspectorTestBlock(zulu) { note = 1; };"
      "datablock InspectorTestFastBlock(Alpha) { note = 1; };"
      "datablock InspectorTestOtherBlock(Bravo) { note = 1; };"
      "datablock InspectorTestBlock(charlie) { note = 1; };");
  auto* title = object<GuiTextCtrl>("Title");
  insp->inspect(title);
  auto* profiles = editor<GuiPopUpMenuCtrl>(title, "Profile", "GuiPopUpMenuCtrl");
  ASSERT_NE(profiles, nullptr);
  for (U32 i = 1; i < profiles->getNumEntries(); i++)
    EXPECT_LE(strcasecmp(profiles->getEntry(S32(i - 1))->text.c_str(), profiles->getEntry(S32(i))->text.c_str()), 0);
  // The lower-case name shows that case is ignored: by plain byte order ZebraProfile would come
  // before it, as 'Z' is 0x5A and 'a' is 0x61.
  EXPECT_EQ(profiles->getEntry(0)->text, "aardvarkProfile");

  auto* thing = newThing();
  ASSERT_NE(thing, nullptr);
  insp->inspect(thing);
  auto* blocks = editor<GuiPopUpMenuCtrl>(thing, "thingBlock", "GuiPopUpMenuCtrl");
  ASSERT_NE(blocks, nullptr);
  std::string names;
  for (U32 i = 0; i < blocks->getNumEntries(); i++) names += blocks->getEntry(S32(i))->text + " ";
  // Alpha is of InspectorTestFastBlock and is offered along with the two InspectorTestBlock
  // objects; Bravo, of InspectorTestOtherBlock, is not.
  EXPECT_EQ(names, "Alpha charlie zulu ") << "the subclass in, the sibling class out";
}

TEST_F(InspectorInput, ADynamicRowOutsideTheDynamicGroupCannotRename) {
  Con::evaluate("new ScriptObject(Target);");
  auto* target = object<SimObject>("Target");
  ASSERT_NE(target, nullptr);
  target->setDataField(StringTable->insert("x"), nullptr, "5");
  // A plain group made by hand, so that the row's search for a dynamic group above it finds none.
  auto* group = new GuiInspectorGroup(target, "Plain", insp);
  ASSERT_TRUE(group->registerObject());
  auto* row = new GuiInspectorDynamicField(group, target, StringTable->insert("x"));
  ASSERT_TRUE(row->registerObject());
  group->getStack()->addObject(row);
  // The rename must give up with one error in the log and leave the value under its old name.
  row->renameField("y");
  EXPECT_EQ(linesWith("GuiInspectorDynamicField::renameField - Unable to locate GuiInspectorDynamicGroup parent!").size(),
            1u);
  EXPECT_STREQ(target->getDataField(StringTable->insert("x"), nullptr), "5");
  // The test never adds the group to the inspector, so it deletes the group itself.
  group->deleteObject();
}

TEST_F(InspectorInput, TheDeleteButtonsRebuildOutlivesItsCommand) {
  Con::evaluate("new ScriptObject(Bag) { alpha = 1; beta = 2; };");
  auto* bag = object<SimObject>("Bag");
  insp->inspect(bag);
  auto* box = object<GuiTextEditCtrl>((std::string("IE_GuiTextEditCtrl_") + bag->getIdString() + "_alpha_Rename").c_str());
  ASSERT_NE(box, nullptr);
  // These pointers turn null when their object is deleted, which lets the test see when the row
  // and its button really go.
  SimObjectPtr<GuiControl> row = box->getParent();
  SimObjectPtr<GuiControl> button = dynamic_cast<GuiControl*>(row->at(1));
  ASSERT_TRUE(button);
  const Point2I at = middleOf(button);
  ASSERT_LT(at.y, 480) << "the button is on the canvas";
  // The button's command deletes the field and rebuilds the rows while the button is still
  // handling the click. Deleting the row at once would pull the button out from under its own
  // code, so the row only leaves the canvas now and is deleted by a later event.
  click(at);
  EXPECT_STREQ(bag->getDataField(StringTable->insert("alpha"), nullptr), "");
  EXPECT_STREQ(bag->getDataField(StringTable->insert("beta"), nullptr), "2");
  EXPECT_TRUE(row) << "the row whose command ran stays until the event is over";
  EXPECT_FALSE(row->getRoot()) << "but it has left the canvas";
  afterEvent();
  EXPECT_FALSE(row);
  EXPECT_FALSE(button);
}

TEST_F(InspectorInput, ARowClassThatCannotBeMadeGivesAPlainTextRow) {
  ConsoleBaseType* type = ConsoleBaseType::getType(TypePoint2I);
  ASSERT_NE(type, nullptr);
  auto* thing = newThing();
  // The first class exists but is no inspector row; the second does not exist at all. Both must
  // fall back to the plain row.
  for (const char* rowClass : {"ScriptObject", "NoSuchRowClass"}) {
    SCOPED_TRACE(rowClass);
    type->setInspectorFieldType(rowClass);
    // Inspecting something else in between makes sure the rows for thing are built anew with the
    // row class just set.
    insp->inspect(object<SimObject>("Screen"));
    insp->inspect(thing);
    GuiTextEditCtrl* edit = editor(thing, "thingSpot");
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->getParent()->getClassName(), "GuiInspectorField");
    EXPECT_STREQ(edit->getScriptValue(), "0 0");
  }
  // The type object is shared by the whole program, so the setting is taken back for the tests
  // that follow.
  type->setInspectorFieldType(nullptr);
}

// Scripts in the editor's callbacks delete what the apply still uses.
TEST_F(InspectorInput, CallbacksThatDeleteTheTargetTheRowOrTheInspector) {
  // pre and post are scripts run inside the two callbacks, and log is the whole log expected. A
  // null text means the title must be gone.
  struct Case {
    const char* pre;
    const char* post;
    const char* log;
    const char* text;  // the title's text afterwards
  };
  // Only losing the target before the write stops the apply: no post callback comes. Losing the
  // row or the inspector, or rebuilding the rows, still lets the new text be written and the post
  // callback run.
  const Case cases[] = {
      {"Title.delete();", "", "pre Title;", nullptr},
      {"$row.delete();", "", "pre Title;post Title;", "New"},
      {"Insp.delete();", "", "pre Title;post Title;", "New"},
      {"", "Insp.delete();", "pre Title;post Title;", "New"},
      {"", "Title.delete();", "pre Title;post Title;", nullptr},
      {"Insp.inspect(Screen);", "", "pre Title;post Title;", "New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pre) + " / " + c.post);
    makeScene();
    auto* title = object<GuiTextCtrl>("Title");
    insp->inspect(title);
    GuiTextEditCtrl* edit = editor(title, "text");
    ASSERT_NE(edit, nullptr);
    // Scripts reach the row by its id, which is new in every scene, so it is set after inspect.
    Con::setVariable("$row", edit->getParent()->getIdString());
    Con::setVariable("$onPre", c.pre);
    Con::setVariable("$onPost", c.post);
    edit->setFirstResponder();
    edit->selectAllText();
    type("New");
    press(KEY_RETURN);
    // Deletions put off until after the event happen here, so a late use of a deleted object would
    // show within the same case.
    afterEvent();
    EXPECT_EQ(takeLog(), c.log);
    // Found by name again, since the script may have deleted the object that title points to.
    auto* after = object<GuiTextCtrl>("Title");
    if (c.text) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after->getText(), c.text);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
}

// A row validates when the focus leaves it; the editor callbacks that
// validation raises may delete the inspector, rebuild it, or delete the row,
// the target or the control taking the focus.
TEST_F(InspectorInput, ValidationOnFocusLossWhileCallbacksDeleteThings) {
  const char* callbacks[] = {"", "Insp.delete();", "Insp.inspect(Screen);", "Title.delete();", "$row.delete();",
                             "$next.delete();"};
  // Runs each callback twice: with the focus going to another row of the same inspector, which a
  // rebuild also takes away, and to a control outside it.
  for (bool sameInspector : {true, false}) {
    for (const char* callback : callbacks) {
      SCOPED_TRACE(std::string(sameInspector ? "to a row: " : "elsewhere: ") + callback);
      makeScene();
      // Made anew for each round, because the last script may have deleted it. It stands outside
      // the inspector and so survives the inspector's rebuild.
      Con::evaluate(
          "if (isObject(Elsewhere)) Elsewhere.delete();"
          "new GuiTextEditCtrl(Elsewhere) { profile = GuiInspectorTextEditProfile; position = \"0 460\"; extent = \"100 18\"; };"
          "Content.add(Elsewhere);");
      auto* title = object<GuiTextCtrl>("Title");
      insp->inspect(title);
      GuiTextEditCtrl* edit = editor(title, "text");
      GuiTextEditCtrl* next = sameInspector ? editor(title, "internalName") : object<GuiTextEditCtrl>("Elsewhere");
      ASSERT_NE(edit, nullptr);
      ASSERT_NE(next, nullptr);
      Con::setVariable("$row", edit->getParent()->getIdString());
      Con::setVariable("$next", next->getIdString());
      Con::setVariable("$onPre", callback);
      edit->setFirstResponder();
      edit->selectAllText();
      type("Typed");
      // Taking the focus makes the edited row validate, so the callback's script runs in the
      // middle of this call and may delete either end of the focus change.
      next->setFirstResponder();
      afterEvent();
      // "pre Title;" is 10 characters long. Only the start is compared, because whether the post
      // callback follows depends on what the script deleted.
      EXPECT_EQ(takeLog().substr(0, 10), "pre Title;");
      // Where the title survives, the text must have been written whatever else was deleted.
      if (auto* after = object<GuiTextCtrl>("Title")) {
        EXPECT_STREQ(after->getText(), "Typed");
      }
    }
  }
}

}  // namespace guiInspectorTest
