#include "component/simpleComponent.h"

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
