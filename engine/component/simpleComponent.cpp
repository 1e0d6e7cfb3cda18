#include "component/simpleComponent.h"

#include "core/unitTest.h"

IMPLEMENT_CONOBJECT(SimpleComponent);
IMPLEMENT_CONOBJECT(MoreAdvancedComponent);

void SimpleComponent::registerInterfaces(SimComponent*) { publishInterface("example", "isfortytwo", this, &mInterface); }

bool MoreAdvancedComponent::onComponentRegister(SimComponent* owner) {
  if (!Parent::onComponentRegister(owner)) return false;
  mSimpleInterface = nullptr;
  ComponentInterfaceCache::InterfaceList list;
  if (owner) owner->getInterfaces(&list);
  for (ComponentInterface* iface : list) {
    if (auto* simple = dynamic_cast<SimpleComponentInterface*>(iface)) {
      mSimpleInterface = simple;
      mSimpleOwner = simple->getOwner();
      break;
    }
  }
  return mSimpleInterface != nullptr;
}

bool MoreAdvancedComponent::testDependentInterface() { return mSimpleInterface && !mSimpleOwner.isNull() && mSimpleInterface->isValid(); }

//-----------------------------------------------------------------------------
// Sample tests of the two components in the unit-test registry; nothing in
// the engine runs them.

namespace {

SimpleComponentInterface* firstSimpleInterface(SimComponent* component) {
  ComponentInterfaceCache::InterfaceList list;
  component->getInterfaces(&list);
  for (ComponentInterface* iface : list)
    if (auto* simple = dynamic_cast<SimpleComponentInterface*>(iface)) return simple;
  return nullptr;
}

// Removes the object from the simulation and frees it. A container whose
// registration failed has already deleted its children, hence the safe
// pointers for them; its own failed registration leaves it to us.
void dispose(SimObject* object) {
  if (!object) return;
  if (object->isProperlyAdded())
    object->deleteObject();
  else
    delete object;
}

// A child registered on its own and then registered with its container.
class TestSimpleComponent : public UnitTesting::UnitTest {
 public:
  void run() override {
    SimObjectPtr<SimpleComponent> simple = new SimpleComponent;
    simple->registerObject();
    auto* container = new SimComponent;
    container->addComponent(simple);
    container->registerObject();
    if (simple)
      test(firstSimpleInterface(simple) == container->findInterface(),
           "This really shouldn't be possible to fail given the setup of the test");
    if (simple) container->removeComponent(simple);
    dispose(simple);
    dispose(container);
  }
};

// Children registered first, then the container, which finds the interface
// its dependent child needs.
class MoreAdvancedComponentTest : public UnitTesting::UnitTest {
 public:
  void run() override {
    auto* container = new SimComponent;
    SimObjectPtr<SimpleComponent> simple = new SimpleComponent;
    SimObjectPtr<MoreAdvancedComponent> advanced = new MoreAdvancedComponent;
    container->addComponent(simple);
    container->addComponent(advanced);
    simple->registerObject();
    advanced->registerObject();
    container->registerObject();
    test(container->isProperlyAdded(), "Parent component not properly added!");
    test(advanced && advanced->testDependentInterface(), "Dependent interface test failed.");
    if (simple) container->removeComponent(simple);
    if (advanced) container->removeComponent(advanced);
    dispose(simple);
    dispose(advanced);
    dispose(container);
  }
};

UnitTesting::TestRegistration<TestSimpleComponent> gSimpleComponentTest("Components/SimpleComponent");
UnitTesting::TestRegistration<MoreAdvancedComponentTest> gMoreAdvancedComponentTest(
    "Component/MoreAdvancedComponent");

}  // namespace
