#pragma once
// A script-visible list of text lines, each with an integer tag. Views
// register as spectators and hear of every inserted and deleted line and of
// the vector's removal, so several views can show one vector.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/simObject.h"

class MessageVector : public SimObject {
  typedef SimObject Parent;

 public:
  enum SpectatorMessage { LineAdded = 0, LineRemoved = 1, VectorRemoved = 2 };
  // The key identifies the spectator (a view passes itself).
  typedef void (*SpectatorCallback)(uintptr_t key, SpectatorMessage message, U32 index);

  struct Line {
    std::string text;
    S32 tag = 0;
  };

  MessageVector();
  ~MessageVector() override;
  DECLARE_CONOBJECT(MessageVector);

  void onRemove() override;

  // ---- virtual operations, after SimObject's
  virtual void insertLine(U32 position, const char* text, S32 tag);
  virtual void deleteLine(U32 position);

  void registerSpectator(SpectatorCallback callback, uintptr_t key);
  void unregisterSpectator(uintptr_t key);
  bool isSpectator(uintptr_t key) const;
  bool dump(const char* fileName, const char* header = nullptr);

  U32 getNumLines() const { return U32(mLines.size()); }
  const Line& getLine(U32 index) const { return mLines[index]; }

 private:
  struct Spectator {
    SpectatorCallback callback;
    uintptr_t key;
  };
  // Tells every spectator, walking a copy of the list: a spectator may
  // register or unregister others meanwhile; those gone are skipped.
  void notifyAll(SpectatorMessage message, U32 index);

  std::deque<Line> mLines;  // a deque: chat logs drop lines from the front
  std::vector<Spectator> mSpectators;
};
