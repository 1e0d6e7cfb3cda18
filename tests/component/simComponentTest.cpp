// Component trees: interface publishing, owners after registration, the
// refused adds, children that go away under their container, saving.
#include <gtest/gtest.h>

#include <string>

#include "component/dynamicConsoleMethodComponent.h"
#include "component/simpleComponent.h"
#include "core/memStream.h"
#include "console/simTestUtil.h"

namespace {

class Components : public corvex::test::SimTest {
 protected:
  // Counts the error lines that mention the text.
  size_t errorsWith(const std::string& text) const {
    // Captured lines open with their level digit and a space. Anchoring rfind at position 0 keeps
    // the level 2 lines and skips text that merely contains "2 " further in.
    size_t n = 0;
    for (const std::string& l : linesWith(text))
      if (l.rfind("2 ", 0) == 0) ++n;
    return n;
  }
};

TEST_F(Components, ChildInterfaceReachesContainer) {
  auto* simple = make<SimpleComponent>();
  auto* container = new SimComponent;
  EXPECT_TRUE(container->addComponent(simple));
  ASSERT_TRUE(container->registerObject());

  ComponentInterfaceCache::InterfaceList own;
  simple->getInterfaces(&own);
  ASSERT_EQ(own.size(), 1u);
  // Registered on its own first, the child published into its own cache
  // only: the container's repeated publication is refused at the child.
  EXPECT_EQ(container->findInterface("example", "isfortytwo"), nullptr);
  EXPECT_TRUE(dynamic_cast<SimpleComponentInterface*>(own[0])->isFortyTwo(42));

  // Removal only detaches the child. It stays registered and outside the container's list, so each
  // of the two objects is deleted by its own call.
  EXPECT_TRUE(container->removeComponent(simple));
  EXPECT_EQ(container->getComponentCount(), 0);
  simple->deleteObject();
  container->deleteObject();
}

TEST_F(Components, DependentInterfaceFoundThroughOwner) {
  auto* container = new SimComponent;
  auto* simple = new SimpleComponent;
  auto* advanced = new MoreAdvancedComponent;
  container->addComponent(simple);
  container->addComponent(advanced);
  ASSERT_TRUE(container->registerObject());
  EXPECT_TRUE(container->isProperlyAdded());
  EXPECT_TRUE(advanced->testDependentInterface());
  // The pattern pair is written to fit "example" and "isfortytwo": EXAM* differs from the type in
  // case only, and the three question marks stand for "two". It must lead to the same interface as
  // a search with no filter at all.
  EXPECT_EQ(container->findInterface("EXAM*", "isforty???"), container->findInterface());
  // Deleting the publisher leaves the dependant with nothing to call.
  SimObjectPtr<SimpleComponent> gone(simple);
  // The children were created with new and never registered on their own, so plain delete releases
  // this one. The container must notice and drop to one child, and the lookup made by the
  // dependant must then fail instead of using a stale pointer.
  delete simple;
  EXPECT_TRUE(gone.isNull());
  EXPECT_FALSE(advanced->testDependentInterface());
  EXPECT_EQ(container->getComponentCount(), 1);
  container->deleteObject();
}

TEST_F(Components, RegisteringTheRootOwnsTheWholeTree) {
  auto* root = new SimComponent;
  auto* middle = new SimComponent;
  auto* leaf = new SimpleComponent;
  // The tree is built from the bottom while nothing is registered, so the leaf's owner is at first
  // its direct container. Registering the root then replaces that owner with the root at every
  // level, while getContainer keeps naming the direct parent.
  middle->addComponent(leaf);
  root->addComponent(middle);
  EXPECT_EQ(leaf->getOwner(), middle);
  ASSERT_TRUE(root->registerObject());
  EXPECT_EQ(middle->getOwner(), root);
  EXPECT_EQ(leaf->getOwner(), root);
  EXPECT_EQ(leaf->getContainer(), middle);

  ComponentInterfaceCache::InterfaceList list;
  EXPECT_TRUE(leaf->getInterfaces(&list));
  EXPECT_TRUE(root->getInterfaces(&list));
  // The leaf's interface can be found at the leaf and at the root, but not at the container
  // between them. Code that searches an intermediate container therefore gets nothing.
  EXPECT_FALSE(middle->getInterfaces(&list));
  // notOwner: every owner but the one given.
  EXPECT_FALSE(root->getInterfaces(nullptr, nullptr, nullptr, leaf, true));
  // The list pointer may be null when only the yes or no answer matters. The one interface here
  // belongs to the leaf, so leaving out the leaf finds nothing, while leaving out the middle still
  // finds it.
  EXPECT_TRUE(root->getInterfaces(nullptr, nullptr, nullptr, middle, true));

  // Removal deletes the registered tree's unregistered children too.
  SimObjectPtr<SimComponent> m(middle), l(leaf);
  root->deleteObject();
  EXPECT_TRUE(m.isNull());
  EXPECT_TRUE(l.isNull());
}

TEST_F(Components, RefusedAdds) {
  auto* a = make<SimComponent>("CompA");
  auto* b = make<SimComponent>("CompB");
  auto* c = make<SimComponent>("CompC");
  auto* other = make<SimComponent>("CompOther");
  ASSERT_TRUE(a->addComponent(b));
  ASSERT_TRUE(b->addComponent(c));
  EXPECT_TRUE(a->addComponent(b));  // again: one entry, still true
  EXPECT_EQ(a->getComponentCount(), 1);

  // With CompA holding CompB and CompB holding CompC, the second row would close a cycle over two
  // levels and the third over one. The last row tries to give CompC a second container while CompB
  // still has it.
  struct Case {
    SimComponent* container;
    SimComponent* child;
    const char* error;
  } cases[] = {
      {a, a, "cannot be added to itself"},
      {c, a, "cannot be added to its own descendant"},
      {b, a, "cannot be added to its own descendant"},
      {other, c, "already belongs to container"},
  };
  for (const Case& k : cases) {
    // Clearing before each row makes the count of exactly one belong to that row, even where two
    // rows expect the same message.
    capture.clear();
    EXPECT_FALSE(k.container->addComponent(k.child)) << k.error;
    EXPECT_EQ(errorsWith(k.error), 1u) << k.error;
  }
  EXPECT_FALSE(a->addComponent(nullptr));
  // A refused add must leave no entry behind in the container that refused it.
  EXPECT_EQ(other->getComponentCount(), 0);
  EXPECT_EQ(c->getComponentCount(), 0);

  // Taken out of its container, a component may join another.
  EXPECT_TRUE(b->removeComponent(c));
  EXPECT_TRUE(other->addComponent(c));
  // CompC now sits under CompOther, so a second removal from CompB finds no such child and reports
  // false.
  EXPECT_FALSE(b->removeComponent(c));
}

TEST_F(Components, DepthIsBounded) {
  SimComponent* top = make<SimComponent>();
  SimComponent* bottom = top;
  // The count starts at 1 because the top component is itself the first level. After the loop the
  // chain has exactly MaxTreeDepth levels and bottom is the deepest one allowed.
  for (U32 i = 1; i < SimComponent::MaxTreeDepth; i++) {
    auto* next = new SimComponent;
    ASSERT_TRUE(bottom->addComponent(next)) << i;
    bottom = next;
  }
  capture.clear();
  auto* tooDeep = new SimComponent;
  EXPECT_FALSE(bottom->addComponent(tooDeep));
  EXPECT_EQ(errorsWith("deeper than"), 1u);
  // A refused add does not take ownership, so the rejected component is still the caller's to
  // delete.
  delete tooDeep;
  // A chain built bottom-up is refused at the same height.
  auto* loose = new SimComponent;
  capture.clear();
  // Here the new container has depth one but the child brings a full chain, MaxTreeDepth + 1
  // levels together. The check has to count the levels below the child as well as those above the
  // container.
  EXPECT_FALSE(loose->addComponent(top));
  EXPECT_EQ(errorsWith("deeper than"), 1u);
  delete loose;
  top->deleteObject();
}

TEST_F(Components, DeletedChildLeavesItsContainer) {
  auto* container = make<DynamicConsoleMethodComponent>();
  auto* registered = make<DynamicConsoleMethodComponent>();
  // One child is registered and leaves through deleteObject, the other never is and leaves through
  // plain delete. Both ways must take the child out of the container's list.
  auto* loose = new DynamicConsoleMethodComponent;
  container->addComponent(registered);
  container->addComponent(loose);
  registered->deleteObject();
  EXPECT_EQ(container->getComponentCount(), 1);
  delete loose;
  EXPECT_EQ(container->getComponentCount(), 0);
  EXPECT_EQ(container->getComponent(0), nullptr);
  // Forwarding over the emptied list calls nothing that went away.
  std::string r = call(container, "getId");
  EXPECT_EQ(r, std::to_string(container->getId()));
  container->deleteObject();
}

TEST_F(Components, UnregisteredContainerLeavesChildrenAlone) {
  auto* child = make<SimComponent>();
  {
    auto* container = new SimComponent;
    container->addComponent(child);
    EXPECT_EQ(child->getContainer(), container);
    delete container;
  }
  EXPECT_TRUE(child->isProperlyAdded());
  EXPECT_EQ(child->getContainer(), nullptr);
  EXPECT_EQ(child->getOwner(), nullptr);
  auto* next = make<SimComponent>();
  // A container pointer left over from the deleted container would make this add fail as already
  // belonging elsewhere.
  EXPECT_TRUE(next->addComponent(child));
  next->deleteObject();
}

TEST_F(Components, ClearedListFreesChildrenForOtherContainers) {
  auto* a = make<SimComponent>();
  auto* b = make<SimComponent>();
  auto* child = make<SimComponent>();
  a->addComponent(child);
  EXPECT_TRUE(a->clearComponentList());
  EXPECT_EQ(a->getComponentCount(), 0);
  EXPECT_TRUE(child->isProperlyAdded());
  EXPECT_TRUE(b->addComponent(child));
  // The child was cleared out of this container and now belongs to the other one, so this deletion
  // must not reach it.
  a->deleteObject();
  EXPECT_TRUE(child->isProperlyAdded());
  b->deleteObject();
}

TEST_F(Components, CacheMatching) {
  ComponentInterfaceCache cache;
  ComponentInterface one, two, three;
  auto* ownerA = reinterpret_cast<const SimComponent*>(&one);  // only compared
  auto* ownerB = reinterpret_cast<const SimComponent*>(&two);
  EXPECT_TRUE(cache.add("render", "sprite", ownerA, &one));
  EXPECT_FALSE(cache.add("RENDER", "Sprite", ownerA, &two));  // same type, name and owner
  EXPECT_TRUE(cache.add("render", "sprite", ownerB, &two));
  EXPECT_TRUE(cache.add(nullptr, "behaviors", ownerB, &three));
  // A null filter accepts everything, so the first row counts all three entries. The "*" pattern
  // counts two, since the entry added with a null type does not match it. Owner A has one entry;
  // with notOwner set, the same filter yields the other two.
  struct Case {
    const char* type;
    const char* name;
    const SimComponent* owner;
    bool notOwner;
    S32 count;
  } cases[] = {
      {nullptr, nullptr, nullptr, false, 3}, {"rend*", nullptr, nullptr, false, 2},
      {nullptr, "?ehav*", nullptr, false, 1}, {nullptr, nullptr, ownerA, false, 1},
      {nullptr, nullptr, ownerA, true, 2},   {"*", nullptr, nullptr, false, 2},
      {"", nullptr, nullptr, false, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(cache.enumerate(nullptr, k.type, k.name, k.owner, k.notOwner), k.count)
        << (k.type ? k.type : "-") << " " << (k.name ? k.name : "-");
  ComponentInterfaceCache::InterfaceList list;
  cache.enumerate(&list, "render", nullptr, nullptr, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], &one);
}

TEST_F(Components, WriteListsChildrenAfterTheNote) {
  auto* container = make<SimComponent>("Holder");
  auto* child = make<SimComponent>();
  char buffer[4096] = {};
  {
    MemStream stream(sizeof buffer, buffer);
    container->write(stream, 0);
    std::string text(buffer, stream.getPosition());
    EXPECT_EQ(text.find("// Note"), std::string::npos);
    EXPECT_EQ(text.rfind("new SimComponent(Holder) {\r\n", 0), 0u);
  }
  container->addComponent(child);
  // The buffer is reused without being cleared, so the text is cut at the stream position and not
  // at a terminator.
  MemStream stream(sizeof buffer, buffer);
  container->write(stream, 0);
  std::string text(buffer, stream.getPosition());
  EXPECT_NE(text.find("\r\n\r\n   // Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or "
                      "SimSet.\r\n\r\n   new SimComponent() {\r\n"),
            std::string::npos)
      << text;
  // Adding the child gave it an owner, but that link must not appear in the saved text.
  EXPECT_EQ(text.find("owner"), std::string::npos);
  container->deleteObject();
}

}  // namespace
