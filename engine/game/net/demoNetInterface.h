#pragma once
// The network interface the program runs: the connection front end plus
// the server query datagrams. Game-server answers (pings, info requests
// from clients and masters) and the heartbeat to the masters live here; the
// client's side is the server browser.
#include "game/net/serverQueryPackets.h"
#include "sim/netInterface.h"

class DemoNetInterface : public NetInterface {
 public:
  // Answers per source IPv4 address: a burst, then a steady rate. A browser
  // sends each server 4 pings and 4 info requests 800 ms apart.
  static constexpr U32 AnswerBurst = 16;
  static constexpr U32 AnswersPerSecond = 8;
  // Bytes of answers a second for all sources together.
  static constexpr U32 AnswerBytesPerSecond = 64 * 1024;
  static constexpr U32 HeartbeatInterval = 120000;

  void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream) override;

  // ---- the game server's answers
  void handleMasterInfoRequest(const NetAddress* address, const ServerQuery::Header& h);
  void handlePingRequest(const NetAddress* address, const ServerQuery::Header& h);
  void handleInfoRequest(const NetAddress* address, const ServerQuery::Header& h);

  // ---- the heartbeat
  void startHeartbeat();
  void stopHeartbeat();
  // One step: sends to every master and schedules the next, unless stale.
  void heartbeatStep(U32 sequence);
  void sendHeartbeat(U8 flags);
  U32 getHeartbeatSequence() const { return mHeartbeatSequence; }

  // ---- limits on answers; times are real milliseconds given by the caller
  // False when the source has used its answers. A drop is counted and told
  // as one of the source's lines in the peer log, which holds back and
  // counts what a flood would print.
  bool admitRequest(const NetAddress* address, U32 now);
  // False when the answer to the address would pass the byte budget (the
  // drop is counted and told the same way).
  bool admitAnswerBytes(U32 bytes, U32 now, const NetAddress* address);
  // The same check without spending: whether the budget holds that many
  // bytes now.
  bool answerBudgetHolds(U32 bytes, U32 now, const NetAddress* address);
  U32 getDroppedCount() const { return mDroppedTotal; }
  void resetAnswerLimits();

 private:
  void noteDropped(const NetAddress* address);
  // Every field of an info answer but the script's state text.
  static void fillInfoAnswer(ServerQuery::InfoAnswer& answer);
  // Sends the packet stream unless it overflowed or the budget is spent.
  bool sendAnswer(BitStream* out, const NetAddress* address);

  U32 mHeartbeatSequence = 0;
  SourceRateLimiter mAnswerLimiter{AnswerBurst, AnswersPerSecond};
  U64 mBudgetMilli = U64(AnswerBytesPerSecond) * 1000;  // thousandths of a byte
  U32 mBudgetTime = 0;
  bool mBudgetStarted = false;
  U32 mDroppedTotal = 0;
};

DemoNetInterface* getDemoNetInterface();
