#pragma once
// The application object: start-up, the main loop, the frame driven by time
// events, the other event handlers and shutdown.
#include "core/iTickable.h"
#include "platform/gameInterface.h"

// Frame controls, bound to the script variables of the same names.
extern F32 timeScale;    // elapsed real time is scaled by this
extern S32 timeAdvance;  // when not 0, every frame advances exactly this many ms
extern U32 frameSkip;    // when not 0, only every frameSkip-th frame is drawn
// Master server for server queries; registered as a script string variable.
extern StringTableEntry MasterServerAddress;

class DefaultGame : public GameInterface, public virtual ITickable {
 public:
  static constexpr U32 MaxFrameMs = 1024;
  static constexpr U32 AudioUpdateMs = 125;

  DefaultGame();

  bool mainInitialize(S32 argc, const char** argv) override;
  void mainLoop() override;
  void mainShutdown() override;
  void gameDeactivate(bool noRender) override;
  void gameReactivate() override;
  void textureKill() override;
  void textureResurrect() override;
  void refreshWindow() override;

  void processQuitEvent() override;
  void processTimeEvent(const TimeEvent& event) override;
  void processInputEvent(const InputEvent& event) override;
  void processMouseMoveEvent(const MouseMoveEvent& event) override;
  void processScreenTouchEvent(const ScreenTouchEvent& event) override;
  void processConsoleEvent(const ConsoleEvent& event) override;
  void processPacketReceiveEvent(const PacketReceiveEvent& event) override;
  void processConnectedAcceptEvent(const ConnectedAcceptEvent& event) override;
  void processConnectedReceiveEvent(const ConnectedReceiveEvent& event) override;
  void processConnectedNotifyEvent(const ConnectedNotifyEvent& event) override;

  // The elapsed ms a time event hands to the simulation: capped, or replaced
  // by timeAdvance, or scaled by timeScale.
  static U32 computeElapsedTime(U32 eventMs);

  U32 getFrameCounter() const { return mFrameCounter; }
  // Path of the root script that start-up read (empty before).
  const char* getRootScriptPath() const { return mRootScript; }
  // How long the main loop may wait for input before the next frame is
  // needed when no shown window paces it (0 with one).
  static U32 idleWaitMs();

 protected:
  // What start-up, the frame and the event handlers ask of the rest of the
  // engine. Each calls the console, the simulation, the tick list, the
  // action maps or the audio layer directly; tests override them to see the
  // order of the steps.
  virtual void setScriptVariable(const char* name, const char* value);
  virtual const char* getScriptVariable(const char* name);
  virtual bool isScriptFunction(const char* name);
  // Calls a script function with no arguments.
  virtual void callScriptFunction(const char* name);
  // Compiles and runs the root script's text.
  virtual void evaluateRootScript(const char* text, const char* fileName);
  // The folder of the root script becomes the main folder.
  virtual void setMainDirectory(const char* path);
  // Runs a typed console line as script.
  virtual void postConsoleCommand(const char* text);
  // Offers an input event to the action maps; true when one used it.
  virtual bool processActionMaps(const InputEvent& event);
  // Runs every simulation event due within the next ms.
  virtual void advanceSimulation(U32 ms);
  // Advances the 16 ms tick list; true when a tick ran.
  virtual bool advanceTickables(U32 ms);
  // Periodic audio update.
  virtual void updateAudio(U32 msSinceLast);

  // Frame statistics: advanceTime accumulates them, processTick publishes.
  void interpolateTick(F32) override {}
  void processTick() override;
  void advanceTime(F32 timeDelta) override;

 private:
  void setIntVariable(const char* name, S32 value);
  void runExitCallbacks();
  bool initGame(S32 argc, const char** argv);
  bool runRootScript(S32 argc, const char** argv);

  U32 mFrameCounter = 0;
  U32 mLastAudioUpdate = 0;
  char mRootScript[1024] = {};

  // Frame statistics.
  F32 mRealTime = 0;
  U32 mFrameCount = 0;
  F32 mFramePeriod = 0;
  F32 mLastFrameTime = 0;
  F32 mLastPublishTime = 0;
  bool mPublishedOnce = false;
};

// Version and build texts reported to script.
namespace GameVersion {
constexpr S32 Number = 950;
constexpr const char* String = "Skidlark HD v0.9.5";
constexpr const char* CompileTime = "Nov  4 2016 at 17:37:12";
constexpr const char* BuildString = "Release";
constexpr bool DebugBuild = false;
}  // namespace GameVersion
