#pragma once
// Two small components that show interface publishing and lookup between
// relatives; the component tests use them and scripts can create them.
#include "component/simComponent.h"

class SimpleComponentInterface : public ComponentInterface {
 public:
  virtual bool isFortyTwo(S32 value) { return value == 42; }
};

class SimpleComponent : public SimComponent {
  typedef SimComponent Parent;

 public:
  DECLARE_CONOBJECT(SimpleComponent);
  // Publishes the interface as type "example", name "isfortytwo".
  void registerInterfaces(SimComponent* owner) override;

 protected:
  SimpleComponentInterface mInterface;
};

class MoreAdvancedComponent : public SimComponent {
  typedef SimComponent Parent;

 public:
  DECLARE_CONOBJECT(MoreAdvancedComponent);
  // Looks for a SimpleComponentInterface among the owner's interfaces.
  bool onComponentRegister(SimComponent* owner) override;
  // True while the interface found at registration is still valid.
  virtual bool testDependentInterface();

 protected:
  SimpleComponentInterface* mSimpleInterface = nullptr;
  // The interface lives inside its component: used only while that lives.
  SimObjectPtr<SimComponent> mSimpleOwner;
};
