#pragma once
// The game's kind of connection: the one a client opens to a server and the
// one a server keeps per client. Adds the game's connect request (game name,
// protocol, join password, up to 16 script arguments), the control object
// with its move queue and per-packet state, the lag icon and the script
// callbacks of every change of the connection's state.
#include <memory>
#include <string>
#include <vector>

#include "sim/gameBase.h"
#include "sim/move.h"
#include "sim/netConnection.h"

class GameConnection : public NetConnection {
  typedef NetConnection Parent;

 public:
  static constexpr const char* GameString = "Skidlark Game";
  static constexpr U32 CurrentProtocolVersion = 15;
  static constexpr U32 MinRequiredProtocolVersion = 15;
  static constexpr U32 MaxConnectArgs = 16;
  static constexpr U32 AuthInfoSize = 33;

  // Move queue limits.
  static constexpr U32 MaxMoveQueueSize = 45;
  static constexpr U32 MaxBacklog = 30;
  static constexpr U32 MaxMoveCredit = 30;
  static constexpr U32 MaxMovesPerPacket = 30;
  static constexpr U32 MoveCountBits = 5;
  static constexpr U32 MaxMoveSends = 4;
  // Moves a server keeps for its control object: what the credit allows.
  static constexpr U32 MaxServerMoves = MaxMoveCredit;
  static constexpr U32 ControlRequestTime = 5000;

  // Join-password throttle: failures from one address within a window turn
  // into rejections without a comparison until the window ends. The table
  // keeps an address until its window ends, never forgetting one to make
  // room; while it is full, an address without an entry is checked as
  // usual and its failure is not counted. Filling it takes a /16.
  static constexpr U32 PasswordFailureLimit = 5;
  static constexpr U32 PasswordWindowMs = 60000;
  static constexpr U32 PasswordTableSize = 65536;

  GameConnection();
  ~GameConnection() override;
  DECLARE_CONOBJECT(GameConnection);
  static void consoleInit();

  // ---- connection operations
  bool canRemoteCreate() override { return true; }
  void onTimedOut() override;
  void onConnectTimedOut() override;
  void onDisconnect(const char* reason) override;
  void onConnectionRejected(const char* reason) override;
  void onConnectionEstablished(bool isInitiator) override;
  void handleStartupError(const char* errorString) override;
  void writeConnectRequest(BitStream* stream) override;
  bool readConnectRequest(BitStream* stream, const char** errorString) override;
  void writeConnectAccept(BitStream* stream) override;
  bool readConnectAccept(BitStream* stream, const char** errorString) override;
  void readPacket(BitStream* stream) override;
  void writePacket(BitStream* stream, PacketNotify* note) override;
  void packetReceived(PacketNotify* note) override;
  void connectionError(const char* errorString) override;
  // Moves for the process lists: the ones not yet applied (client) or the
  // ones the credit allows (server).
  virtual void getMoveList(Move** moves, U32* count);
  virtual void clearMoves(U32 count);
  virtual bool areMovesPending();

  bool onAdd() override;
  void onRemove() override;

  // ---- moves
  // Client: samples the input into a new move; false with the queue full.
  bool getNextMove(Move& move);
  void collectMove(U32 time);
  bool isBacklogged();
  // Server: one more move per tick for the control object, up to 30.
  void addMoveCredit(U32 ticks);
  const std::vector<Move>& getMoves() const { return mMoveList; }
  U32 getLastMoveAck() const { return mLastMoveAck; }
  U32 getLastClientMove() const { return mLastClientMove; }
  U32 getFirstMoveIndex() const { return mFirstMoveIndex; }
  U32 getMoveCredit() const { return mMoveCredit; }
  // The game part at the front of every packet, per side.
  void writeClientPacketPart(BitStream* stream);
  void readServerPacketPart(BitStream* stream);
  void writeServerPacketPart(BitStream* stream);
  void readClientPacketPart(BitStream* stream);

  // ---- control object
  void setControlObject(GameBase* obj);
  GameBase* getControlObject() const { return mControlObject; }

  // ---- connect set-up
  void setJoinPassword(const char* password) { mJoinPassword = password ? password : ""; }
  // Keeps the first 16.
  void setConnectArgs(U32 argc, const char** argv);
  U32 getConnectArgCount() const { return mConnectArgc; }
  const char* getConnectArg(U32 i) const { return i < mConnectArgc ? mConnectArgv[i].c_str() : ""; }
  // At most 255 characters are kept.
  void setDisconnectReason(const char* reason);
  const char* getDisconnectReason() const { return mDisconnectReason; }
  void setAuthInfo(const U8 info[AuthInfoSize]);
  const U8* getAuthInfo() const { return mAuthInfo.get(); }

  // Raises setLagIcon once when packets stop for longer than the threshold,
  // once when they come back.
  virtual void updateLagIcon();
  bool isLagIconShown() const { return mLagIconShown; }

  // Prints the class ids of this connection's network class group.
  void listClassIDs();

  // ---- demos
  // Plays a recording as if it came from a server: the connection becomes
  // the server connection and the client process list drives the blocks.
  // A file that cannot be played deletes the connection (false).
  bool playDemo(const char* fileName);
  // The 60-byte move record of a recording, little-endian, field by field.
  static constexpr U32 MoveBlockSize = 60;
  static void writeMoveBlock(const Move& move, U8 out[MoveBlockSize]);

  // The one connection this program initiated and that was accepted.
  static GameConnection* getServerConnection();
  static S32 LagThresholdMs;
  // Forgets every address's failed passwords.
  static void resetPasswordThrottle();

 protected:
  bool checkJoinPassword(const char* given, const char** errorString);
  // Raises a script callback with the connect arguments after fixed ones.
  const char* executeWithConnectArgs(const char* callback, const char* first);

  SimObjectPtr<GameBase> mControlObject;
  char mDisconnectReason[256] = {};
  U32 mLastControlRequestTime = 0;
  U32 mConnectArgc = 0;
  std::string mConnectArgv[MaxConnectArgs];
  std::string mJoinPassword;

  U32 mLastMoveAck = 0;
  U32 mLastClientMove = 0;
  U32 mFirstMoveIndex = 0;
  U32 mMoveCredit = MaxMoveCredit;
  U32 mLastControlObjectChecksum = 0;
  std::vector<Move> mMoveList;

  std::unique_ptr<U8[]> mAuthInfo;
  U32 mLastPacketTime = 0;
  bool mLagIconShown = false;
};
