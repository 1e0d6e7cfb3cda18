// Engine undo actions: contained actions run in order, actions pushed off a
// full stack die with their manager, and an action deleted on its own
// leaves no stale entry behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "util/undo.h"

namespace {

using corvex::test::SimTest;

std::vector<std::string> gSteps;
int gAlive = 0;

class Step : public UndoAction {
 public:
  explicit Step(const char* name) : UndoAction(name) { ++gAlive; }
  ~Step() override { --gAlive; }
  void undo() override {
    gSteps.push_back(std::string("undo ") + getActionName());
    UndoAction::undo();
  }
  void redo() override {
    gSteps.push_back(std::string("redo ") + getActionName());
    UndoAction::redo();
  }
};

class Undo : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gSteps.clear();
    gAlive = 0;
  }
};

TEST_F(Undo, ContainedActionsRunInOrder) {
  UndoManager manager(10);
  auto* outer = new Step("outer");
  outer->addChildAction(new Step("a"));
  outer->addChildAction(new Step("b"));
  outer->addChildAction(nullptr);
  outer->addToManager(&manager);
  manager.undo();
  manager.redo();
  EXPECT_EQ(gSteps, (std::vector<std::string>{"undo outer", "undo a", "undo b", "redo outer", "redo a", "redo b"}));
}

TEST_F(Undo, ActionsPushedOffTheBottomDieWithTheManager) {
  {
    UndoManager manager(2);
    Step* first = new Step("first");
    first->addToManager(&manager);
    (new Step("second"))->addToManager(&manager);
    (new Step("third"))->addToManager(&manager);
    EXPECT_EQ(manager.getUndoCount(), 2);
    EXPECT_STREQ(manager.getUndoName(0), "second");
    EXPECT_EQ(gAlive, 3);  // the first is kept, out of reach
    manager.undo();
    manager.undo();
    manager.undo();  // nothing left: the first is not undone
    EXPECT_EQ(gSteps, (std::vector<std::string>{"undo third", "undo second"}));
  }
  EXPECT_EQ(gAlive, 0);
}

TEST_F(Undo, AnActionDeletedOnItsOwnLeavesTheStacks) {
  UndoManager manager(10);
  Step* kept = new Step("kept");
  Step* gone = new Step("gone");
  kept->addToManager(&manager);
  gone->addToManager(&manager);
  delete gone;
  EXPECT_EQ(manager.getUndoCount(), 1);
  EXPECT_STREQ(manager.getNextUndoName(), "kept");
  manager.undo();
  EXPECT_EQ(gSteps, std::vector<std::string>{"undo kept"});
  EXPECT_EQ(manager.getNextUndoName(), nullptr);
  EXPECT_EQ(manager.getRedoName(1), nullptr);
}

}  // namespace
