#pragma once
// A component that carries an ordered list of behaviour instances: method
// calls and engine callbacks reach the behaviours first, then the child
// components, then the object; behaviours are saved as "_behavior%d" fields
// and recreated from them.
#include "component/dynamicConsoleMethodComponent.h"
#include "console/simSet.h"

class BehaviorInstance;
class BehaviorComponent;

// What the component publishes under the name "behaviors".
class BehaviorInterface : public ComponentInterface {
 public:
  virtual bool addBehavior(BehaviorInstance* bi);
  virtual bool removeBehavior(BehaviorInstance* bi);
  virtual SimSet* getBehaviorSet();
  virtual BehaviorInstance* getBehaviorByIndex(S32 index);
  virtual BehaviorInstance* getBehavior(StringTableEntry templateName);
  virtual void clearBehaviors();
  virtual bool reOrder(BehaviorInstance* bi, U32 index);
  virtual S32 getBehaviorCount();
  virtual const char* callMethod(S32 argc, const char** argv);

 private:
  BehaviorComponent* component() const;
};

class BehaviorComponent : public DynamicConsoleMethodComponent {
  typedef DynamicConsoleMethodComponent Parent;

 public:
  BehaviorComponent();
  ~BehaviorComponent() override;
  DECLARE_CONOBJECT(BehaviorComponent);

  bool onAdd() override;
  void onRemove() override;
  void write(Stream& stream, U32 tabStop, U32 flags = 0) override;
  bool handlesConsoleMethod(const char* methodName, const char** routing) override;
  void registerInterfaces(SimComponent* owner) override;
  const char* callMethodArgList(S32 argc, const char** argv, bool callThis = true) override;

  // Turns the stored "_behavior%d" fields into attached instances.
  virtual void addBehaviors();
  // False: onAdd adds the behaviours from the fields itself. A class that
  // answers true calls addBehaviors later in its own registration.
  virtual bool deferBehaviorFields() { return false; }
  virtual bool addBehavior(BehaviorInstance* bi, S32 delay = 0);
  virtual bool removeBehavior(BehaviorInstance* bi, bool deleteInstance = true);
  virtual SimSet* getBehaviorSet() { return &mBehaviors; }
  virtual BehaviorInstance* getBehaviorByIndex(S32 index);
  virtual BehaviorInstance* getBehavior(StringTableEntry templateName);
  virtual void clearBehaviors();
  virtual bool reOrder(BehaviorInstance* bi, U32 index);
  virtual S32 getBehaviorCount() { return S32(mBehaviors.size()); }

 protected:
  SimSet mBehaviors;  // never registered
  BehaviorInterface mBehaviorInterface;
  bool mInBehaviorCallback = false;
};
