#pragma once
// The one front end between the UDP port and the connections: hands
// connection traffic to the connection that owns the sender's address, runs
// the connect handshake (challenge, request, accept or reject, disconnect),
// passes the other datagram kinds to handleInfoPacket, keeps the connections
// still being opened, checks time-outs, and after each process-list tick lets
// each established connection decide whether to send.
#include <unordered_map>

#include "core/tVector.h"
#include "platform/event.h"
#include "platform/types.h"

class BitStream;
class NetConnection;

// Answers per source IPv4 address (the port does not count): a burst, then
// a steady rate. Keeps at most a few thousand sources; those back at a full
// burst are forgotten first. Times are milliseconds of the caller's clock.
class SourceRateLimiter {
 public:
  SourceRateLimiter(U32 burst, U32 perSecond) : mBurst(burst), mPerSecond(perSecond) {}
  // False when this source has used up its answers.
  bool take(const NetAddress* address, U32 now);
  void clear() { mBuckets.clear(); }

  static constexpr size_t MaxSources = 4096;

 private:
  struct Bucket {
    U32 tokensMilli;  // thousandths of an answer
    U32 lastTime;
  };
  U32 mBurst;
  U32 mPerSecond;
  std::unordered_map<U32, Bucket> mBuckets;
};

class NetInterface {
 public:
  // First byte of a datagram.
  enum PacketKind : U8 {
    MaxInfoPacketKind = 22,
    ConnectChallengeRequest = 26,
    ConnectChallengeResponse = 30,
    ConnectRequest = 32,
    ConnectReject = 34,
    ConnectAccept = 36,
    Disconnect = 38,
  };
  static constexpr U32 TimeoutCheckInterval = 1500;
  static constexpr U32 ConnectRetryTime = 2500;
  static constexpr U32 ConnectRetryCount = 4;
  // Challenge answers per source IPv4 address: a burst, then a few a second.
  static constexpr U32 ChallengeBurst = 8;
  static constexpr U32 ChallengesPerSecond = 4;

  NetInterface();
  virtual ~NetInterface();
  NetInterface(const NetInterface&) = delete;
  NetInterface& operator=(const NetInterface&) = delete;

  // ---- virtual operations, in slot order
  virtual void processPacketReceiveEvent(const PacketReceiveEvent& event);
  // Information packets (even first byte 0 to 22): the server query layer's.
  virtual void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream);

  // ---- the handshake
  void startConnection(NetConnection* connection);
  void sendConnectChallengeRequest(NetConnection* connection);
  void handleConnectChallengeRequest(const NetAddress* address, BitStream* stream);
  void handleConnectChallengeResponse(const NetAddress* address, BitStream* stream);
  void sendConnectRequest(NetConnection* connection);
  void handleConnectRequest(const NetAddress* address, BitStream* stream);
  void sendConnectAccept(NetConnection* connection);
  void handleConnectAccept(const NetAddress* address, BitStream* stream);
  void sendConnectReject(NetConnection* connection, const char* reason);
  void handleConnectReject(const NetAddress* address, BitStream* stream);
  void sendDisconnectPacket(NetConnection* connection, const char* reason);
  void handleDisconnect(const NetAddress* address, BitStream* stream);

  // After a server / client process-list tick: connections check whether to
  // send. Virtual, with checkTimeouts, so that the frame's tests can watch them.
  virtual void processServer();
  virtual void processClient();
  // At most every 1500 virtual ms: handshake retries and time-outs.
  virtual void checkTimeouts();
  // Virtual ms until a connection or a handshake next needs the loop.
  U32 getTimeUntilDue() const;

  // One MD5 block transform over (address, sequence, secret words).
  void computeChallengeDigest(const NetAddress* address, U32 sequence, U32 digest[4]);
  // The transform itself: the standard initial state, one 16-word block, no
  // padding; the initial state is added at the end.
  static void md5Block(const U32 block[16], U32 out[4]);

  // ---- the pending list
  void addPendingConnection(NetConnection* connection);
  NetConnection* findPendingConnection(const NetAddress* address, U32 sequence);
  void removePendingConnection(NetConnection* connection);
  const Vector<NetConnection*>& getPendingConnections() const { return mPendingConnections; }

  void setAllowsConnections(bool allow) { mAllowConnections = allow; }
  bool doesAllowConnections() const { return mAllowConnections; }

  // Forgets the secret words and the per-address counters (tests).
  void resetHandshakeState();

 protected:
  // A handshake line from the address, through the peer log's limits.
  void logHandshake(const NetAddress* address, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // False when this source has used up its challenge answers.
  bool takeChallengeToken(const NetAddress* address);
  // Draws (or replays from the journal) the secret words; false without them.
  bool initRandomData();
  // A fresh, growing handshake word for a client attempt.
  U32 nextHandshakeSequence();
  void sendChallengeResponse(const NetAddress* address, U32 sequence, const U32 digest[4]);

  Vector<NetConnection*> mPendingConnections;
  U32 mLastTimeoutCheckTime = 0;
  U32 mRandomHashData[12] = {};
  bool mRandomDataInitialized = false;
  bool mRandomDataFailed = false;
  bool mAllowConnections = true;
  U32 mLastHandshakeSequence = 0;

  SourceRateLimiter mChallengeLimiter{ChallengeBurst, ChallengesPerSecond};
};

// The global network interface.
extern NetInterface* GNet;
