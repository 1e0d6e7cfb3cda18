#pragma once
// One connection to one peer, over UDP or to an in-process peer (a local
// connection: client and server halves in the same program). Decides when to
// send a data packet, negotiates the packet rate and size with the peer,
// carries the payloads of the layers above inside the protocol's packets,
// learns which packets arrived, pings a silent peer and times it out, and can
// hold back or drop its own packets to simulate a bad network.
#include <memory>
#include <string>
#include <vector>

#include "console/simObject.h"
#include "console/simSet.h"
#include "platform/event.h"
#include "sim/connectionProtocol.h"

class BitStream;
class FileStream;
class SafeFile;
class Stream;
class ConnectionStringTable;
class NetEvent;
class NetObject;
struct GhostInfo;
struct GhostRef;
struct NetEventNote;

class NetConnection : public ConnectionProtocol, public SimGroup {
  typedef SimGroup Parent;
  friend class NetInterface;

 public:
  enum TypeFlags : U32 {
    ConnectionToServer = 1,
    LocalClientConnection = 4,
    NetworkConnection = 8,
  };
  // Handshake states (the interface drives them).
  enum ConnectState : U32 {
    NotConnected = 0,
    AwaitingChallengeResponse = 1,
    AwaitingConnectResponse = 3,
  };

  static constexpr U32 HashTableSize = 127;
  static constexpr U32 PingTimeout = 4500;
  static constexpr U32 DefaultPingRetryCount = 15;
  // Rates travel in 11 bits each; what a packet carries is clamped to these.
  static constexpr U32 RateFieldBits = 11;
  static constexpr U32 MinUpdateDelay = 32;
  static constexpr U32 MaxUpdateDelay = 1024;
  static constexpr U32 MinPacketSize = 200;
  static constexpr U32 MaxPacketSize = 1500;

  // One per data packet sent. Later layers hang their own lists on it.
  struct PacketNotify {
    // Releases the events still listed (a note freed without its fate).
    virtual ~PacketNotify();
    bool rateChanged = false;
    bool maxRateChanged = false;
    U32 sendTime = 0;
    // Events the packet carried, in the order written.
    NetEventNote* eventList = nullptr;
    // Ghost updates the packet carried.
    GhostRef* ghostList = nullptr;
    PacketNotify* nextPacket = nullptr;
  };

  struct NetRate {
    U32 updateDelay;
    U32 packetSize;
    bool changed;
  };

  NetConnection();
  ~NetConnection() override;
  DECLARE_CONOBJECT(NetConnection);
  static void consoleInit();

  // ---- protocol operations
  void writeDemoStartBlock(BitStream* stream) override;
  bool readDemoStartBlock(BitStream* stream) override;
  void processRawPacket(BitStream* stream) override;
  void sendPacket(BitStream* stream) override;
  void keepAlive() override;
  void handleConnectionEstablished() override;
  void handleNotify(bool delivered) override;
  void handlePacket(BitStream* stream) override;

  // ---- connection operations, in slot order
  // Whether a peer's connect request may create an object of this class.
  virtual bool canRemoteCreate();
  virtual void onTimedOut();
  virtual void onConnectTimedOut();
  virtual void onDisconnect(const char* reason);
  virtual void onConnectionRejected(const char* reason);
  virtual void onConnectionEstablished(bool isInitiator);
  virtual void handleStartupError(const char* errorString);
  virtual void writeConnectRequest(BitStream* stream);
  virtual bool readConnectRequest(BitStream* stream, const char** errorString);
  virtual void writeConnectAccept(BitStream* stream);
  virtual bool readConnectAccept(BitStream* stream, const char** errorString);
  virtual void setEstablished();
  virtual PacketNotify* allocNotify();
  // Payload of a data packet after the rate fields (events and ghosts, when
  // those layers exist; subclasses add their own).
  virtual void readPacket(BitStream* stream);
  virtual void writePacket(BitStream* stream, PacketNotify* note);
  virtual void packetReceived(PacketNotify* note);
  virtual void packetDropped(PacketNotify* note);
  virtual void connectionError(const char* errorString);
  virtual void handleGhostMessage(S32 message, U32 sequence, U32 ghostCount);
  virtual void processGhostAlwaysQueue();
  virtual void handleRecordedBlock(U32 type, U32 size, void* data);
  virtual void demoPlaybackComplete();

  // ---- SimGroup half
  void onRemove() override;

  // ---- network events
  // Queues the event; the caller keeps no reference. With sending off,
  // nothing is queued and false is the answer. Past MaxPendingEvents
  // (posted, not yet delivered) the event is refused and the connection is
  // dropped: a peer that never acknowledges must not grow this one.
  bool postNetEvent(NetEvent* event);
  static constexpr U32 MaxPendingEvents = 8192;
  U32 getPendingEventCount() const { return mPendingEvents; }
  // Ends the connection because this side cannot send its own events (one
  // fits no packet, or too many wait): connectionError hears the reason
  // while getSendFailure names it, then the peer is told and the connection
  // deleted, unless connectionError did that itself.
  void dropForSendFailure(const char* reason);
  // The reason (a constant text) while the connection is being dropped for
  // its own events; null otherwise, as for a bad packet from the peer.
  const char* getSendFailure() const { return mSendFailure; }
  void setSendingEvents(bool sending) { mSendingEvents = sending; }
  bool isSendingEvents() const { return mSendingEvents; }
  // Posts a guaranteed ordered message that the peer hands to its
  // handleGhostMessage.
  void sendConnectionMessage(U32 message, U32 sequence = 0, U32 ghostCount = 0);
  // The messages: ghosting's and the file download's.
  enum ConnectionMessage : S32 {
    GhostAlwaysDone = 0,
    ReadyForNormalGhosts = 1,
    EndGhosting = 2,
    GhostAlwaysStarting = 3,
    SendNextDownloadRequest = 4,
    FileDownloadSizeMessage = 5,
  };

  S32 getNextSendEventSeq() const { return mNextSendEventSeq; }
  S32 getNextRecvEventSeq() const { return mNextRecvEventSeq; }
  S32 getLastAckedEventSeq() const { return mLastAckedEventSeq; }
  // Queue lengths: ordered send, unordered send, received and waiting for
  // their turn, sent and waiting for the acknowledgement of earlier ones.
  U32 getOrderedSendQueueLength() const;
  U32 getUnorderedSendQueueLength() const;
  U32 getWaitingReceiveCount() const;
  U32 getWaitingAckCount() const;

  // ---- ghosting
  static constexpr U32 MaxGhostCount = 4096;
  static constexpr U32 GhostIdBitSize = 12;
  static constexpr U32 GhostLookupTableSize = 4096;

  // Server side: makes (true) or drops (false) the 4096 ghost records.
  void setGhostFrom(bool ghostFrom);
  // Client side: makes (true) or drops the 4096 local ghost slots.
  void setGhostTo(bool ghostTo);
  bool doesGhostFrom() const { return mGhostArray != nullptr; }
  bool doesGhostTo() const { return mLocalGhosts != nullptr; }
  bool isGhosting() const { return mGhosting; }
  bool isScoping() const { return mScoping; }
  U32 getGhostingSequence() const { return mGhostingSequence; }
  void setScopeObject(NetObject* object);
  NetObject* getScopeObject() const;

  void putInScope(NetObject* object);
  void scopeAlwaysHere(NetObject* object);
  void clearScopeAlwaysHere(NetObject* object);
  void detachGhost(GhostInfo* info);
  // The object's ghost index here, -1 when it has none (yet).
  S32 getGhostIndex(NetObject* object);
  NetObject* localGhost(S32 index) const;
  NetObject* resolveObjectFromGhostIndex(S32 index) const;
  void clearGhostRecords();
  void resetGhosting();
  void activateGhosting();
  S32 getGhostsActive() const { return mGhostsActive; }
  // A ghost leaving on its own (script deletion): its slot forgets it.
  void forgetLocalGhost(NetObject* ghost);

  // Client side of the ghost-always phase.
  void queueGhostAlwaysObject(NetObject* object, S32 index);
  void loadGhostAlwaysObjects(bool hadNewFiles);
  U32 getGhostAlwaysSaveCount() const { return U32(mGhostAlwaysSaveList.size()); }

  // ---- file download
  // Client: drops the missing files that exist now (or all, with downloads
  // refused) and asks for the first 31 of the rest; with none left, loading
  // resumes.
  void requestMissingFiles();
  // Server: starts sending one file; false (and the client told) when it
  // does not start.
  bool beginFileUpload(const char* name);
  void sendNextChunk();
  // Server: a file is open or chunks (empty ones included) are not yet
  // delivered; a request meanwhile is refused.
  bool isUploadBusy() const;
  void uploadChunkSettled();
  // Client: one chunk of the file being received (length 0: no such file).
  void storeChunk(const U8* data, U32 length);
  // Client: message 4 (the request started nothing) and message 5 (size).
  void handleNextDownloadRequest();
  void setDownloadSize(U32 size);
  void addMissingFile(const char* path) { mMissingFiles.emplace_back(path); }
  const std::vector<std::string>& getMissingFiles() const { return mMissingFiles; }
  U32 getNumDownloadedFiles() const { return mNumDownloadedFiles; }
  // Whether a peer may name this file: a relative path with no "..", empty
  // parts, backslashes or colons, of a resource kind (never scripts,
  // compiled scripts or preferences).
  static bool isDownloadableName(const char* name);
  // The folder under the user data folder where downloads are written.
  static std::string getDownloadFolder();
  static constexpr U32 MaxDownloadSize = 64u << 20;

  // The ghost array in its three parts (for checks): records with updates
  // below the zero-update index, records in use without updates below the
  // free index, free records above.
  GhostInfo* const* getGhostArray() const { return mGhostArray.get(); }
  GhostInfo* getGhostRecords() const { return mGhostRefs.get(); }
  U32 getGhostZeroUpdateIndex() const { return mGhostZeroUpdateIndex; }
  U32 getGhostFreeIndex() const { return mGhostFreeIndex; }

  // Moves of a record between the parts of the ghost array.
  void ghostPushNonZero(GhostInfo* info);
  void ghostPushToZero(GhostInfo* info);
  void ghostPushZeroToFree(GhostInfo* info);
  void ghostPushFreeToZero(GhostInfo* info);

  // ---- recording and playback
  // Block types of a recording; the header packs the type above a 12-bit
  // size, so a block holds at most 4095 bytes.
  enum RecordBlockType : U32 {
    BlockTypePacket = 0,
    BlockTypeSendPacket = 1,
    BlockTypeMove = 2,
  };
  static constexpr U32 MaxBlockTypes = 16;
  static constexpr U32 MaxBlockSize = 4095;
  // Waiting events a start block may restore; the notify queue is at most
  // the protocol's window.
  static constexpr U32 MaxRecordedWaitingEvents = 128;
  static constexpr U32 MaxRecordedNotes = 32;

  // Opens the file for writing and writes the version word and the start
  // block; from then on received datagrams and send ticks are recorded.
  bool startConnectionRecording(const char* fileName);
  void writeRecordBlock(U32 type, U32 size, const void* data);
  void stopRecording();
  bool isRecording() const { return mRecordingStream != nullptr; }
  // Reads a recording's start block into this connection; false when the
  // file is missing or damaged.
  bool startConnectionPlayback(const char* fileName);
  // The same from an open stream, which the connection then owns.
  bool startConnectionPlayback(Stream* stream);
  // Plays the next block; at the end of the file, ends the playback and
  // deletes the connection (false).
  bool playNextBlock();
  bool isPlayingBack() const { return mPlaybackStream != nullptr; }
  U32 getNextBlockType() const { return mNextBlockType; }
  U32 getNextBlockSize() const { return mNextBlockSize; }
  void setProtocolVersion(U32 version) { mProtocolVersion = version; }
  U32 getProtocolVersion() const { return mProtocolVersion; }

  // ---- tagged strings on the wire
  // True creates the table of 32 slots shared with the peer; false drops it.
  void setTranslatesStrings(bool translate);
  ConnectionStringTable* getStringTable() const { return mStringTable.get(); }
  // Makes sure the peer learns a tagged string before a later ordered
  // event uses its slot.
  void validateSendString(const char* text);
  // Remote command arguments: empty, plain, tagged (slot) or integer.
  void packString(BitStream* stream, const char* text);
  void unpackString(BitStream* stream, char buffer[1024]);

  // ---- sending and time-outs
  void checkPacketSend(bool force);
  void checkMaxRate();
  // True when the peer has been silent through every ping.
  bool checkTimeout(U32 time);
  // Virtual ms until this connection next needs the loop (send or ping).
  U32 getTimeUntilDue(U32 now) const;

  void connect(const NetAddress* address);
  bool connectLocal(const char** errorString);
  void sendDisconnectPacket(const char* reason);

  void setLastError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static const char* getLastError() { return mErrorBuffer; }

  // ---- accessors
  const NetAddress& getNetAddress() const { return mNetAddress; }
  // The peer's address text, or "connection <id>" when it has none: the key
  // of the console lines the peer causes.
  std::string getPeerText() const;
  void setNetAddress(const NetAddress* address);
  U32 getSequence() const { return mHandshakeSequence; }
  void setSequence(U32 sequence) { mHandshakeSequence = sequence; }
  bool isEstablished() const { return mEstablished; }
  NetConnection* getNext() const { return mNextConnection; }
  static NetConnection* getConnectionList() { return mConnectionList; }
  // The established network connection with this address, or null.
  static NetConnection* lookup(const NetAddress* address);
  static U32 hashAddress(const NetAddress* address);

  U32 getTypeFlags() const { return mTypeFlags; }
  void setIsConnectionToServer() { mTypeFlags |= ConnectionToServer; }
  bool isConnectionToServer() const { return (mTypeFlags & ConnectionToServer) != 0; }
  void setIsLocalClientConnection() { mTypeFlags |= LocalClientConnection; }
  bool isLocalClientConnection() const { return (mTypeFlags & LocalClientConnection) != 0; }
  void setNetworkConnection(bool set) {
    mTypeFlags = set ? (mTypeFlags | NetworkConnection) : (mTypeFlags & ~U32(NetworkConnection));
  }
  bool isNetworkConnection() const { return (mTypeFlags & NetworkConnection) != 0; }

  void setNetClassGroup(U32 group) { mNetClassGroup = group; }
  U32 getNetClassGroup() const { return mNetClassGroup; }

  void setRemoteConnectionObject(NetConnection* connection) { mRemoteConnection = connection; }
  NetConnection* getRemoteConnection() const { return mRemoteConnection; }
  bool isLocalConnection() const { return mRemoteConnection.getObject() != nullptr; }
  static void setLocalClientConnection(NetConnection* connection) { mLocalClientConnection = connection; }
  static NetConnection* getLocalClientConnection() { return mLocalClientConnection; }

  // The client's connection to the server; null when not connected.
  static NetConnection* getConnectionToServer();
  static void setConnectionToServer(NetConnection* connection);

  void setSimulatedNetParams(F32 packetLoss, U32 ping) {
    mSimulatedPacketLoss = packetLoss;
    mSimulatedPing = ping;
  }
  F32 getRoundTripTime() const { return mRoundTripTime; }
  F32 getPacketLoss() const { return mPacketLoss; }
  const NetRate& getCurRate() const { return mCurRate; }
  const NetRate& getMaxRate() const { return mMaxRate; }
  U32 getConnectState() const { return mConnectionState; }
  U32 getPingSendCount() const { return mPingSendCount; }
  U32 getNotifyQueueLength() const;

  // Packet-rate preferences and the delay to the server they give.
  static S32 PacketRateToServer;
  static S32 PacketRateToClient;
  static S32 PacketSize;

 protected:
  // Writes the rate fields of a data packet; used by checkPacketSend.
  void writeRateFields(BitStream* stream, PacketNotify* note);
  void readRateFields(BitStream* stream);
  // Takes the oldest note off the queue (null when empty).
  PacketNotify* popNotify();
  // The event section of a data packet (ahead of the ghost section) and the
  // fates of the packets that carried events.
  void writeEventSection(BitStream* stream, PacketNotify* note);
  void readEventSection(BitStream* stream);
  void eventsDelivered(PacketNotify* note);
  void eventsLost(PacketNotify* note);
  // At removal: tells every queued event its fate and frees the queues.
  void releaseEventQueues();
  // The event state in a recording's start block (recordings fill them).
  void writeEventStartBlock(BitStream* stream);
  bool readEventStartBlock(BitStream* stream);

  // The ghost section of a data packet (after the event section) and the
  // fates of the packets that carried ghost updates.
  void writeGhostSection(BitStream* stream, PacketNotify* note);
  void readGhostSection(BitStream* stream);
  void ghostUpdatesDelivered(PacketNotify* note);
  void ghostUpdatesLost(PacketNotify* note);
  // Returns a record to the free part; its in-flight updates forget it.
  void freeGhostRecord(GhostInfo* info);
  // At removal: records detached, local ghosts and held objects deleted.
  void releaseGhostTables();

  // The ghost slots of a recording's start block.
  void writeGhostStartBlock(BitStream* stream);
  bool readGhostStartBlock(BitStream* stream);
  // Reads the next block header of the playback; false at the end.
  bool readNextBlockHeader();
  void closePlayback();

  // Links into / out of the established list and the address hash.
  void linkEstablished();
  void unlinkEstablished();

  NetConnection* mNextConnection = nullptr;
  NetConnection* mPrevConnection = nullptr;
  NetConnection* mNextTableHash = nullptr;
  bool mInHash = false;
  bool mInList = false;

  U32 mTypeFlags = 0;
  U32 mNetClassGroup = 0;
  U32 mLastUpdateTime = 0;
  F32 mRoundTripTime = 0;
  F32 mPacketLoss = 0;
  U32 mSimulatedPing = 0;
  F32 mSimulatedPacketLoss = 0;
  U32 mSendDelayCredit = 0;

  U32 mHandshakeSequence = 0;
  U32 mConnectChallenge[4] = {0, 0, 0, 0};
  bool mEstablished = false;
  NetRate mCurRate = {102, 200, false};
  NetRate mMaxRate = {102, 200, false};
  SimObjectPtr<NetConnection> mRemoteConnection;
  NetAddress mNetAddress = {};

  U32 mPingSendCount = 0;
  U32 mPingRetryCount = DefaultPingRetryCount;
  U32 mLastPingSendTime = 0;

  U32 mConnectSendCount = 0;
  U32 mConnectLastSendTime = 0;
  U32 mConnectionState = NotConnected;

  PacketNotify* mNotifyQueueHead = nullptr;
  PacketNotify* mNotifyQueueTail = nullptr;

  // Events: the ordered send queue, the unordered send queue (guaranteed and
  // unguaranteed), ordered events received ahead of their turn (sorted by
  // sequence) and ordered events that arrived but wait for earlier ones to
  // be acknowledged (sorted by sequence).
  NetEventNote* mSendEventQueueHead = nullptr;
  NetEventNote* mSendEventQueueTail = nullptr;
  NetEventNote* mUnorderedSendEventQueueHead = nullptr;
  NetEventNote* mUnorderedSendEventQueueTail = nullptr;
  NetEventNote* mWaitSeqEvents = nullptr;
  NetEventNote* mNotifyEventList = nullptr;
  bool mSendingEvents = true;
  // Events posted and not yet delivered or given up; set past the bound
  // until the connection is dropped.
  U32 mPendingEvents = 0;
  bool mEventOverflow = false;
  const char* mSendFailure = nullptr;
  S32 mNextSendEventSeq = 0;
  S32 mNextRecvEventSeq = 0;
  S32 mLastAckedEventSeq = -1;

  std::unique_ptr<ConnectionStringTable> mStringTable;

  // Ghosting: server records, array and lookup hash; client slots.
  std::unique_ptr<GhostInfo[]> mGhostRefs;
  std::unique_ptr<GhostInfo*[]> mGhostArray;
  std::unique_ptr<GhostInfo*[]> mGhostLookupTable;
  U32 mGhostZeroUpdateIndex = 0;
  U32 mGhostFreeIndex = 0;
  std::unique_ptr<NetObject*[]> mLocalGhosts;
  S32 mGhostsActive = 0;
  bool mGhosting = false;
  bool mScoping = false;
  U32 mGhostingSequence = 0;
  SimObjectPtr<SimObject> mScopeObject;
  // Ghost-always objects waiting to register; an entry with no object marks
  // the end of the phase.
  struct GhostSave {
    NetObject* object;
    S32 ghostIndex;
  };
  std::vector<GhostSave> mGhostAlwaysSaveList;
  U32 mNumDownloadedFiles = 0;
  // Client download state: missing files, the names of the request still
  // being answered, the file being received.
  std::vector<std::string> mMissingFiles;
  std::vector<std::string> mOutstandingRequest;
  std::vector<U8> mDownloadBuffer;
  U32 mDownloadSize = 0;
  U32 mDownloadOffset = 0;
  bool mReceivingFile = false;
  // Server: message 1 of the current activation was taken.
  bool mReadyForGhosts = false;
  // Server: the file being sent.
  Stream* mCurrentUpload = nullptr;
  U32 mUploadChunksPending = 0;
  U32 mUploadSize = 0;
  U32 mUploadOffset = 0;
  char mLastFileErrorBuffer[256] = {};

  // Recording and playback.
  // Replaces its file when recording stops.
  std::unique_ptr<SafeFile> mRecordingStream;
  Stream* mPlaybackStream = nullptr;
  U32 mNextBlockType = 0;
  U32 mNextBlockSize = 0;
  U32 mProtocolVersion = 0;

  static NetConnection* mConnectionList;
  static NetConnection* mHashTable[HashTableSize];
  static SimObjectPtr<NetConnection> mLocalClientConnection;
  static char mErrorBuffer[256];
  static U32 mDelayToServer;
};
