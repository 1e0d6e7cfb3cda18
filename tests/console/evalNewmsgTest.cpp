// newmsg declarations: the declared name becomes the script class and the
// parent name the superclass; message objects take message ids.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/simBase.h"
#include "console/simTestUtil.h"

namespace {

class EvalNewmsg : public corvex::test::SimTest {
 protected:
  std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }
};

TEST_F(EvalNewmsg, MessageTakesMessageIdAndClassNames) {
  std::string id = eval("return newmsg Message(Greeting : Salute) { text = \"hi\"; };");
  SimObject* msg = Sim::findObject(id.c_str());
  ASSERT_TRUE(msg) << id;
  EXPECT_GE(S32(msg->getId()), 1027);
  EXPECT_LE(S32(msg->getId()), 1089);
  EXPECT_EQ(msg->getGroup(), Sim::getRootGroup());
  EXPECT_STREQ(msg->getClassNamespace(), "Greeting");
  EXPECT_STREQ(msg->getSuperClassNamespace(), "Salute");
  EXPECT_EQ(msg->getName(), nullptr);

  capture.clear();
  EXPECT_EQ(eval("return newmsg ScriptObject(NotAMessage);"), "0");
  EXPECT_EQ(linesWith("Attempting to use newmsg on non-message type ScriptObject").size(), 1u);
}

}  // namespace
