// Behaviours: the error paths (null and unregistered instances, unchecked
// ids), references that outlive their objects, saved field text.
#include <gtest/gtest.h>

#include <string>

#include "component/behaviorComponent.h"
#include "component/behaviorInstance.h"
#include "component/behaviorTemplate.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "console/simTestUtil.h"

namespace {

// The tests work through both C++ calls and script calls and judge failures by the captured
// console log. Objects from owned are left to the root group, while those from a bare make are
// deleted by the test itself.
class Behaviors : public corvex::test::SimTest {
 protected:
  // Registered and owned by the root group, as script would leave it.
  template <typename T>
  T* owned(const char* name = nullptr) {
    T* obj = make<T>(name);
    Sim::getRootGroup()->addObject(obj);
    return obj;
  }
  // The defaults matter to the tests: speed starts at "1" and label empty, so a changed value can
  // be told from an untouched one. The null description checks that a field may go without one.
  BehaviorTemplate* makeTemplate(const char* name) {
    auto* tmpl = owned<BehaviorTemplate>(name);
    tmpl->addBehaviorField("speed", "how fast", "float", "1");
    tmpl->addBehaviorField("label", nullptr, "string", "");
    return tmpl;
  }
  // A captured line starts with its level, and 2 marks an error. rfind with position 0 looks at
  // the start of the line alone, so a "2 " further along does not count. Tests clear the capture
  // first to count one call's errors.
  size_t errors() const {
    size_t n = 0;
    for (const std::string& l : capture.lines())
      if (l.rfind("2 ", 0) == 0) ++n;
    return n;
  }
};

TEST_F(Behaviors, NullOrUnregisteredInstanceIsRefused) {
  auto* box = make<BehaviorComponent>();
  capture.clear();
  EXPECT_FALSE(box->addBehavior(nullptr));
  EXPECT_EQ(errors(), 1u);
  // Lives on the stack and is not registered, so it has no place in the simulation and must not be
  // passed to deleteObject.
  BehaviorInstance loose;
  capture.clear();
  EXPECT_FALSE(box->addBehavior(&loose));
  EXPECT_EQ(errors(), 1u);
  EXPECT_FALSE(box->removeBehavior(nullptr));
  EXPECT_FALSE(box->removeBehavior(&loose));
  EXPECT_EQ(box->getBehaviorCount(), 0);
  // The interface with no owner behind it does nothing.
  BehaviorInterface orphan;
  EXPECT_FALSE(orphan.addBehavior(nullptr));
  EXPECT_EQ(orphan.getBehaviorCount(), 0);
  box->deleteObject();
}

TEST_F(Behaviors, CopyChecksBothIds) {
  BehaviorTemplate* tmpl = makeTemplate("CopyTmpl");
  BehaviorInstance* bi = tmpl->createInstance();
  ASSERT_TRUE(bi);
  // 4 differs from the template's default of 1, so finding 4 on the target at the end proves that
  // the instance's value was copied, not the default.
  bi->setDataField(StringTable->insert("speed"), nullptr, "4");
  auto* target = owned<SimObject>();
  std::string instId = std::to_string(bi->getId()), targetId = std::to_string(target->getId());
  struct Case {
    std::string first, second, result;
    const char* error;
  } cases[] = {
      {instId, targetId, "1", nullptr},
      {instId, "0", "0", "cannot find component with ID 0"},
      {targetId, targetId, "0", "cannot find behavior instance"},
      {"junk", targetId, "0", "cannot find behavior instance with ID 0"},
      {"2147483647", targetId, "0", "cannot find behavior instance"},
  };
  // The rows cover a good copy, a missing target, an object of the wrong class in the instance's
  // place, text that reads as ID 0, and the largest signed 32-bit ID with nothing behind it. A
  // plain SimObject is enough as a target.
  for (const Case& k : cases) {
    capture.clear();
    EXPECT_EQ(callGlobal("copyBehaviorToComponent", k.first.c_str(), k.second.c_str()), k.result) << k.first;
    // Exactly one error is wanted for a bad call, so a failed lookup must end the copy instead of
    // going on to further complaints.
    EXPECT_EQ(errors(), k.error ? 1u : 0u) << k.first;
    if (k.error) {
      EXPECT_EQ(linesWith(k.error).size(), 1u) << k.first;
    }
  }
  EXPECT_STREQ(target->getDataField(StringTable->insert("speed"), nullptr), "4");
}

TEST_F(Behaviors, OwnerAndTemplateReferencesClearWhenTheyGo) {
  BehaviorTemplate* tmpl = makeTemplate("RefTmpl");
  BehaviorInstance* bi = tmpl->createInstance();
  auto* box = make<BehaviorComponent>();
  ASSERT_TRUE(box->addBehavior(bi));
  EXPECT_EQ(bi->getBehaviorOwner(), box);
  // Detached without deleting: the owner stays until the box goes away.
  EXPECT_TRUE(box->removeBehavior(bi, false));
  EXPECT_EQ(bi->getBehaviorOwner(), box);
  box->deleteObject();
  // The instance survives its former owner, so the reference must turn null by itself; otherwise
  // the script field below would read through a dead pointer.
  EXPECT_EQ(bi->getBehaviorOwner(), nullptr);
  EXPECT_EQ(call(bi, "getFieldValue", "Owner"), "");

  tmpl->deleteObject();
  // Deleting the template leaves its instances alive. They have to cope with having none, giving
  // an empty name and, further down, writing nothing.
  EXPECT_EQ(bi->getTemplate(), nullptr);
  EXPECT_EQ(call(bi, "getTemplateName"), "");
  // Only a template fills the template slot.
  bi->setDataField(StringTable->insert("template"), nullptr, std::to_string(bi->getId()).c_str());
  EXPECT_EQ(bi->getTemplate(), nullptr);
  char buffer[64] = {};
  MemStream stream(sizeof buffer, buffer);
  bi->writeBehaviorFields(stream, 0, 0);
  // Saved text begins with the template's name, so without a template there is nothing to write
  // and the stream stays at its start.
  EXPECT_EQ(stream.getPosition(), 0u);
  // The instance was detached before the box was deleted and does not belong to the root group, so
  // the test has to delete it.
  bi->deleteObject();
}

TEST_F(Behaviors, SavedFieldsAreEscapedAndLoadBack) {
  BehaviorTemplate* tmpl = makeTemplate("SaveTmpl");
  BehaviorInstance* bi = tmpl->createInstance();
  bi->setDataField(StringTable->insert("label"), nullptr, "say \"hi\"; quit();");
  char buffer[256] = {};
  MemStream stream(sizeof buffer, buffer);
  bi->writeBehaviorFields(stream, 0, 0);
  // The length comes from the stream position and not from a terminating zero, so the comparison
  // covers exactly what was written.
  std::string text(buffer, stream.getPosition());
  // The separators are a backslash followed by t, not real tabs, and the quotes are escaped too,
  // because this text goes inside a quoted script string. Speed is absent because it still holds
  // its default.
  EXPECT_EQ(text, "SaveTmpl\\tlabel\\tsay \\\"hi\\\"; quit();");

  auto* box = make<BehaviorComponent>("SaveBox");
  box->addBehavior(bi);
  char out[1024] = {};
  MemStream saved(sizeof out, out);
  box->write(saved, 0);
  std::string script(out, saved.getPosition());
  // The first box must be gone before the script runs, or the lookup by name could find it instead
  // of the newly loaded one.
  box->deleteObject();
  Con::evaluate(script.c_str());
  auto* again = dynamic_cast<BehaviorComponent*>(Sim::findObject("SaveBox"));
  ASSERT_TRUE(again) << script;
  ASSERT_EQ(again->getBehaviorCount(), 1);
  // The value must come back without its escapes, and its quotes and semicolon must have stayed
  // text instead of running as script.
  EXPECT_STREQ(again->getBehaviorByIndex(0)->getDataField(StringTable->insert("label"), nullptr),
               "say \"hi\"; quit();");
  // The numbered field just carries the saved text into the load, and it must be empty once the
  // behaviour has been built from it.
  EXPECT_STREQ(again->getDataField(StringTable->insert("_behavior0"), nullptr), "");
}

TEST_F(Behaviors, DelayedAddRunsTheCallbackAgainLater) {
  makeTemplate("DelayTmpl");
  // The callback belongs to the template's name, so it runs for each instance made from that
  // template, and the global counts all of them together.
  Con::evaluate("$delayAdds = 0; function DelayTmpl::onBehaviorAdd(%this) { $delayAdds++; }");
  auto* box = owned<BehaviorComponent>();
  BehaviorInstance* bi = static_cast<BehaviorTemplate*>(Sim::findObject("DelayTmpl"))->createInstance();
  // With a delay the callback runs twice: once during the add, bringing the count to 1, and once
  // when the simulated time has passed, bringing it to 2.
  ASSERT_TRUE(box->addBehavior(bi, 1));
  EXPECT_EQ(Con::getIntVariable("$delayAdds"), 1);
  Sim::advanceTime(1);
  EXPECT_EQ(Con::getIntVariable("$delayAdds"), 2);
  // Added again: moved to the end, the callback runs once more.
  BehaviorInstance* other = static_cast<BehaviorTemplate*>(Sim::findObject("DelayTmpl"))->createInstance();
  box->addBehavior(other);
  // The order goes from bi, other to other, bi without a duplicate entry. Adding other made the
  // count 3, and this makes it 4.
  box->addBehavior(bi);
  EXPECT_EQ(box->getBehaviorByIndex(1), bi);
  EXPECT_EQ(box->getBehaviorCount(), 2);
  EXPECT_EQ(Con::getIntVariable("$delayAdds"), 4);
  // An instance deleted before its delayed callback is not called.
  BehaviorInstance* doomed = static_cast<BehaviorTemplate*>(Sim::findObject("DelayTmpl"))->createInstance();
  // The add itself raises the count to 5. Time then moves 10, well past the delay of 5, and the
  // count must stay there; deleting the instance also takes it out of the box, which leaves 2.
  box->addBehavior(doomed, 5);
  doomed->deleteObject();
  Sim::advanceTime(10);
  EXPECT_EQ(Con::getIntVariable("$delayAdds"), 5);
  EXPECT_EQ(box->getBehaviorCount(), 2);
}

// Normally registration turns the _behavior fields into behaviours. A class that returns true from
// deferBehaviorFields holds this back until it calls addBehaviors, so the count is 0 after
// registering and 1 after the call.
TEST_F(Behaviors, DeferredClassAddsBehaviorsItself) {
  struct Deferred : BehaviorComponent {
    bool deferBehaviorFields() override { return true; }
  };
  makeTemplate("DeferTmpl");
  // Created and registered by hand because the field has to be set before registerObject, the
  // point at which it would otherwise be picked up.
  auto* obj = new Deferred;
  obj->setDataField(StringTable->insert("_behavior0"), nullptr, "DeferTmpl");
  ASSERT_TRUE(obj->registerObject());
  EXPECT_EQ(obj->getBehaviorCount(), 0);
  obj->addBehaviors();
  EXPECT_EQ(obj->getBehaviorCount(), 1);
  obj->deleteObject();
}

}  // namespace
