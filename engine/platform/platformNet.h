#pragma once
// Sockets and network addresses: one UDP datagram port for the engine's
// connection protocol, non-blocking TCP sockets for the script TCP objects,
// the remote console and debugger, and the text forms of NetAddress.
//
// Sockets are known by tags from the layer's own table, never by system
// descriptors, so a closed tag cannot name a descriptor that was reused. TCP
// activity (accepts, received bytes, connection states, name lookups) is
// found by the platform's processing step and posted as platform events.
#include "platform/event.h"
#include "platform/types.h"

// Result of the socket operations.
enum NetStatus : U32 {
  NetOK = 0,
  NetNotIPAddress = 1,  // connect to an address that is not IP
  NetWouldBlock = 3,
  NetNotASocket = 4,   // the tag names no socket
  NetUnknownError = 5,
};

enum NetAddressType : U32 {
  NetAddressIP = 0,
  NetAddressIPX = 1,
};

typedef S32 NetSocket;
constexpr NetSocket InvalidSocket = -1;
constexpr U16 DefaultNetPort = 28000;

namespace Net {

// Library start-up (the open-file limit raised as far as the system allows)
// and shutdown.
bool init();
void shutdown();
// Descriptors the process may hold open at once.
U32 getDescriptorLimit();

// (Re)opens the UDP port; true when a datagram socket is open afterwards.
bool openPort(S32 port);
void closePort();
// The port last given to openPort.
S32 getBoundPort();

// Receives every waiting datagram and posts one PacketReceiveEvent each.
void process();
// TCP: accepts, received bytes, connection states and finished name lookups
// become platform events. Never waits.
void processSockets();

// One datagram on the UDP port. Nothing is sent during journal playback.
NetStatus sendto(const NetAddress* address, const U8* data, S32 length);

// A listening TCP socket (journaled).
NetSocket openListenPort(U16 port);
// An outgoing TCP connection to "host:port" (journaled). A host name is
// looked up off the main thread; the outcome arrives as a notify event.
NetSocket openConnectTo(const char* addressString);
// Cancels a pending lookup for the tag, else closes the socket.
void closeConnectTo(NetSocket socket);

// Sends on a TCP socket (journaled). What the system does not take at once
// is queued and sent in order by processSockets; NetWouldBlock only when the
// queue is full, and then nothing of the data was taken.
NetStatus sendtoSocket(NetSocket socket, const U8* data, S32 length);
// The same send without the journal.
NetStatus send(NetSocket socket, const U8* data, S32 length);
// One receive; bytesRead is -1 when it failed and 0 when the peer closed.
// A socket that had nothing at its last receive or accept is not asked
// again until something has arrived since (see lookForArrivals).
NetStatus recv(NetSocket socket, U8* buffer, S32 bufferSize, S32& bytesRead);
// Learns which sockets from openSocket and accept have had bytes, connects
// or a close arrive since the last look (processSockets looks too, and a
// receive or accept looks when the last look is over a millisecond old).
// An owner about to read many calls it first, so that whatever arrived
// before is seen now.
void lookForArrivals();

NetSocket openSocket();
NetStatus closeSocket(NetSocket socket);
NetStatus connect(NetSocket socket, const NetAddress* address);
NetStatus listen(NetSocket socket, S32 backlog);
// As many waiting connections as the system allows (what openListenPort uses).
S32 getMaxListenBacklog();
// -1 when none is waiting or the accept failed; one that failed for lack of
// descriptors pauses the listener for a moment (-1 meanwhile).
NetSocket accept(NetSocket acceptSocket, NetAddress* remoteAddress);
// Binds to the port on $Pref::Net::BindAddress, or on any address.
NetStatus bind(NetSocket socket, U16 port);
NetStatus setBufferSize(NetSocket socket, S32 bufferSize);
NetStatus setBroadcast(NetSocket socket, bool broadcastEnable);
NetStatus setBlocking(NetSocket socket, bool blockingIO);
NetStatus getLastError();

// Bytes accepted by send but not yet taken by the system (tests, diagnostics).
U32 getQueuedSendBytes(NetSocket socket);
// Name lookups started and not yet finished or cancelled.
U32 getPendingLookupCount();

bool compareAddresses(const NetAddress* a1, const NetAddress* a2);
// Parses "ip:host:port", "host:port", "broadcast" and the "ipx:" forms. A
// host name is looked up with a bounded wait. A caller that reports the
// failure itself passes reportErrors false.
bool stringToAddress(const char* addressString, NetAddress* address, bool reportErrors = true);
// "IP:a.b.c.d:port", "IP:Broadcast:port" or the IPX form; `out` holds 256 bytes.
void addressToString(const NetAddress* address, char out[256]);

}  // namespace Net
