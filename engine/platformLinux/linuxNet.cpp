// Sockets on Linux: non-blocking BSD sockets polled from the main loop, a
// resolver thread per host-name lookup, and the engine's address text forms.
#include "platform/platformNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/peerLog.h"
#include "platform/journal.h"
#include "platform/gameInterface.h"
#include "platformLinux/linuxEvents.h"
#include "platformLinux/linuxNet.h"

namespace {

constexpr S32 kUdpBufferSize = 32768;
// What the datagram socket asks to be able to hold between two passes, so
// that a burst is not dropped by the system; it grants what its limit allows.
constexpr S32 kUdpReceiveBufferSize = 4 << 20;
// As many waiting connections as the system allows: a listener polled from
// the main loop must not turn away a burst of connects.
constexpr S32 kListenBacklog = SOMAXCONN;
// Per pass, so that a flood cannot hold the main loop.
constexpr U32 kMaxDatagramsPerPass = 1024;
constexpr U32 kMaxReceivesPerSocketPerPass = 64;
// Bytes a socket may hold queued for sending before sends are refused.
constexpr size_t kMaxQueuedSend = 16u << 20;
// How long stringToAddress waits for a host-name lookup.
constexpr U32 kBlockingLookupMs = 2000;
// A listener whose accept failed for lack of descriptors stays readable:
// it is left alone this long before the next try, so the loop does not spin.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);

enum class Watch {
  None,        // a plain socket: no events
  Accept,      // a listening socket: accepts
  Connecting,  // waiting for the connect to finish
  Connected,   // received bytes and the peer's close
  PeerClosed,  // the peer closed; nothing more to report
};

struct SocketEntry {
  int fd = -1;
  Watch watch = Watch::None;
  std::vector<U8> queue;  // accepted for sending, not yet taken by the system
  size_t queueStart = 0;
  // A plain socket whose owner's last accept or receive found nothing
  // waiting: the pacing wait may wake on it. One with bytes the owner leaves
  // unread (or a peer that closed) is not waited on, so it cannot keep
  // waking the loop.
  bool drained = false;
  // A plain socket in the edge set: while drained and no edge has come
  // since, an accept or receive is answered without asking the system.
  bool edges = false;
  // A listener out of descriptors is neither waited on nor accepted from
  // before this time.
  std::chrono::steady_clock::time_point acceptPausedUntil{};
};

std::unordered_map<NetSocket, SocketEntry> gSockets;
NetSocket gNextTag = 1;
// The sockets the processing step polls: watched ones, and plain ones with
// bytes queued for sending (a superset, pruned as they are looked at), so
// that thousands of idle plain sockets cost it nothing.
std::set<NetSocket> gPolled;

// Plain sockets (the remote console's and debugger's, thousands of them
// under attack) are watched by one edge-triggered set, so that a pass costs
// what arrived, not a system call per socket.
int gEdgeSet = -1;
bool gEdgeSetFailed = false;
// Some plain socket is not in the set: the pacing wait looks at each.
bool gSomeOutsideEdgeSet = false;
// On the coarse clock, read cheaply by every receive.
timespec gEdgesCollected{};
// Owners that poll outside the main loop's passes (the debugger held at a
// break) see edges at least this often.
constexpr long kEdgesStaleAfterNs = 1000000;

int gUdpSocket = -1;
S32 gBoundPort = 0;
int gLastErrno = 0;

// Host-name lookups run on their own threads; answers come back through this
// shared box and are matched to a pending lookup by id. A cancelled lookup's
// answer finds no pending record and is dropped.
struct LookupAnswer {
  U32 id;
  bool ok;
  U8 address[4];
};
struct LookupBox {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<LookupAnswer> answers;
};
std::shared_ptr<LookupBox> gLookups = std::make_shared<LookupBox>();
struct PendingLookup {
  U32 id;
  NetSocket tag;
  U16 port;  // host order
};
std::vector<PendingLookup> gPending;
U32 gNextLookupId = 1;

void watchEdges(NetSocket tag, SocketEntry& e) {
  if (gEdgeSet < 0 && !gEdgeSetFailed) {
    gEdgeSet = epoll_create1(EPOLL_CLOEXEC);
    gEdgeSetFailed = gEdgeSet < 0;
  }
  if (gEdgeSet >= 0) {
    epoll_event ev;
    memset(&ev, 0, sizeof ev);
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = U64(U32(tag));
    e.edges = epoll_ctl(gEdgeSet, EPOLL_CTL_ADD, e.fd, &ev) == 0;
  }
  if (!e.edges) gSomeOutsideEdgeSet = true;
}

// Every socket with an edge since the last look may have something waiting.
void collectEdges() {
  if (gEdgeSet < 0) return;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &gEdgesCollected);
  epoll_event events[256];
  for (;;) {
    const int n = epoll_wait(gEdgeSet, events, 256, 0);
    for (int i = 0; i < n; i++) {
      auto it = gSockets.find(NetSocket(U32(events[i].data.u64)));
      if (it != gSockets.end()) it->second.drained = false;
    }
    if (n < 256) return;
  }
}

// True when the socket is known to hold nothing (no system call needed).
bool knownEmpty(SocketEntry& e) {
  if (!e.edges || !e.drained) return false;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const long long sinceNs = (now.tv_sec - gEdgesCollected.tv_sec) * 1000000000LL + (now.tv_nsec - gEdgesCollected.tv_nsec);
  if (sinceNs >= kEdgesStaleAfterNs) collectEdges();
  if (!e.drained) return false;
  gLastErrno = EAGAIN;
  return true;
}

bool isOutOfDescriptors(int err) { return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM; }

bool isAcceptPaused(const SocketEntry& e, std::chrono::steady_clock::time_point now) {
  return now < e.acceptPausedUntil;
}

NetStatus statusFromErrno(int err) {
  gLastErrno = err;
  return (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS) ? NetWouldBlock : NetUnknownError;
}

SocketEntry* findEntry(NetSocket tag) {
  auto it = gSockets.find(tag);
  return it == gSockets.end() ? nullptr : &it->second;
}

NetSocket addEntry(int fd, Watch watch) {
  // Tags grow and are not reused while one is live, so an old tag never
  // names a new socket.
  while (gSockets.count(gNextTag) || gNextTag <= 0) gNextTag = gNextTag <= 0 ? 1 : gNextTag + 1;
  NetSocket tag = gNextTag++;
  SocketEntry& e = gSockets[tag];
  e.fd = fd;
  e.watch = watch;
  if (watch != Watch::None) gPolled.insert(tag);
  return tag;
}

void removeEntry(NetSocket tag) {
  auto it = gSockets.find(tag);
  if (it == gSockets.end()) return;
  if (it->second.fd >= 0) ::close(it->second.fd);
  gSockets.erase(it);
  gPolled.erase(tag);
}

void dropPendingLookup(NetSocket tag) {
  for (size_t i = 0; i < gPending.size(); ++i)
    if (gPending[i].tag == tag) {
      gPending.erase(gPending.begin() + long(i));
      return;
    }
}

void postNetEvent(const Event& event) {
  if (Game) Game->postEvent(event);
}

void postNotify(NetSocket tag, U32 state) {
  ConnectedNotifyEvent ev;
  ev.tag = U32(tag);
  ev.state = state;
  postNetEvent(ev);
}

void toSockAddr(const NetAddress& a, sockaddr_in& sa) {
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(a.port);
  memcpy(&sa.sin_addr.s_addr, a.netNum, 4);
}

void fromSockAddr(const sockaddr_in& sa, NetAddress& a) {
  memset(&a, 0, sizeof a);
  a.type = NetAddressIP;
  memcpy(a.netNum, &sa.sin_addr.s_addr, 4);
  a.port = ntohs(sa.sin_port);
}

bool setNonBlocking(int fd, bool nonBlocking) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

NetStatus bindFd(int fd, U16 port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  const char* bindAddress = Con::getVariable("$Pref::Net::BindAddress");
  if (bindAddress && *bindAddress) {
    in_addr parsed;
    if (inet_pton(AF_INET, bindAddress, &parsed) == 1) {
      sa.sin_addr = parsed;
      Con::printf("Binding server port to %s", bindAddress);
    } else {
      Con::warnf("inet_addr() failed for %s while binding!", bindAddress);
    }
  } else {
    Con::printf("Binding server port to default IP");
  }
  // A restarted server may take its port back at once.
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM) {
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return statusFromErrno(errno);
  return NetOK;
}

NetStatus setBufferSizeFd(int fd, S32 size) {
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) return statusFromErrno(errno);
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0) return statusFromErrno(errno);
  return NetOK;
}

void closeUdp() {
  if (gUdpSocket >= 0) ::close(gUdpSocket);
  gUdpSocket = -1;
}

// Sends what is queued; false when the connection failed.
bool flushQueue(SocketEntry& e) {
  while (e.queueStart < e.queue.size()) {
    ssize_t n = ::send(e.fd, e.queue.data() + e.queueStart, e.queue.size() - e.queueStart, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      gLastErrno = errno;
      return false;
    }
    e.queueStart += size_t(n);
  }
  e.queue.clear();
  e.queueStart = 0;
  return true;
}

// "host[:port]" after any "ip:" prefix; false (with a console error) when
// the text is too long or the port is not a number from 0 to 65535.
bool splitHostPort(const char* text, std::string& host, U16& port, const char* who) {
  if (strncasecmp(text, "ip:", 3) == 0) text += 3;
  if (strlen(text) > 255) {
    if (who) Con::errorf("%s - address too long.", who);
    return false;
  }
  const char* colon = strchr(text, ':');
  port = DefaultNetPort;
  if (!colon) {
    host = text;
    return true;
  }
  host.assign(text, size_t(colon - text));
  const char* p = colon + 1;
  char* end = nullptr;
  long value = strtol(p, &end, 10);
  if (end == p || *end != 0 || value < 0 || value > 65535) {
    if (who) Con::errorf("%s - bad port in \"%s\".", who, text);
    return false;
  }
  port = U16(value);
  return true;
}

// What each tagged socket waits for: accepts, the end of a connect, bytes
// received, room for queued bytes. Tags, when asked for, line up with fds.
void watchedSockets(std::vector<pollfd>& fds, std::vector<NetSocket>* tags) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = gPolled.begin(); it != gPolled.end();) {
    const NetSocket tag = *it;
    SocketEntry* found = findEntry(tag);
    const bool queued = found && found->queueStart < found->queue.size();
    if (!found || (!queued && (found->watch == Watch::None || found->watch == Watch::PeerClosed))) {
      it = gPolled.erase(it);
      continue;
    }
    ++it;
    SocketEntry& e = *found;
    short events = 0;
    switch (e.watch) {
      case Watch::Accept: events = isAcceptPaused(e, now) ? 0 : POLLIN; break;
      case Watch::Connecting: events = POLLOUT; break;
      case Watch::Connected: events = POLLIN; break;
      case Watch::None:
      case Watch::PeerClosed: break;
    }
    if (e.queueStart < e.queue.size() && e.watch != Watch::Connecting) events |= POLLOUT;
    if (!events) continue;
    fds.push_back(pollfd{e.fd, events, 0});
    if (tags) tags->push_back(tag);
  }
}

// Looks `host` up (IPv4) on a thread of its own; the answer lands in `box`.
void startLookup(const std::shared_ptr<LookupBox>& box, U32 id, const std::string& host) {
  std::thread([box, id, host] {
    LookupAnswer answer{id, false, {0, 0, 0, 0}};
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result) {
      const sockaddr_in* sa = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
      memcpy(answer.address, &sa->sin_addr.s_addr, 4);
      answer.ok = true;
    }
    if (result) freeaddrinfo(result);
    std::lock_guard<std::mutex> lock(box->mutex);
    box->answers.push_back(answer);
    box->done.notify_all();
    // The main loop may be waiting; the answer is handled on its next pass.
    LinuxEvents::wake();
  }).detach();
}

bool isBroadcastName(const std::string& host) { return strcasecmp(host.c_str(), "broadcast") == 0; }

// Connects an entry's socket; false (socket closed, entry gone) on failure.
bool connectEntry(NetSocket tag, const U8 address[4], U16 port) {
  SocketEntry* e = findEntry(tag);
  if (!e) return false;
  NetAddress a;
  memset(&a, 0, sizeof a);
  memcpy(a.netNum, address, 4);
  a.port = port;
  sockaddr_in sa;
  toSockAddr(a, sa);
  e->watch = Watch::Connecting;
  gPolled.insert(tag);
  if (::connect(e->fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || errno == EINPROGRESS) return true;
  Con::errorf("Connect error: %d", errno);
  gLastErrno = errno;
  removeEntry(tag);
  return false;
}

void finishLookups() {
  std::vector<LookupAnswer> answers;
  {
    std::lock_guard<std::mutex> lock(gLookups->mutex);
    answers.swap(gLookups->answers);
  }
  for (const LookupAnswer& answer : answers) {
    PendingLookup pending{0, InvalidSocket, 0};
    bool found = false;
    for (size_t i = 0; i < gPending.size(); ++i)
      if (gPending[i].id == answer.id) {
        pending = gPending[i];
        gPending.erase(gPending.begin() + long(i));
        found = true;
        break;
      }
    if (!found) continue;  // cancelled: the late answer is dropped
    if (!answer.ok) {
      removeEntry(pending.tag);
      postNotify(pending.tag, DNSFailed);
      continue;
    }
    if (connectEntry(pending.tag, answer.address, pending.port))
      postNotify(pending.tag, DNSResolved);
    else
      postNotify(pending.tag, ConnectFailed);
  }
}

void acceptAll(NetSocket listenTag) {
  for (;;) {
    SocketEntry* listener = findEntry(listenTag);
    if (!listener) return;
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    int fd = accept4(listener->fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      gLastErrno = errno;
      if (isOutOfDescriptors(errno)) listener->acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptBackoff;
      return;
    }
    ConnectedAcceptEvent ev;
    ev.portTag = U32(listenTag);
    ev.connectionTag = U32(addEntry(fd, Watch::Connected));
    fromSockAddr(sa, ev.address);
    postNetEvent(ev);
  }
}

// Received bytes become receive events; the peer's close a disconnect.
void receiveAll(NetSocket tag) {
  for (U32 i = 0; i < kMaxReceivesPerSocketPerPass; ++i) {
    SocketEntry* e = findEntry(tag);
    if (!e) return;
    ConnectedReceiveEvent ev;
    ssize_t n = ::recv(e->fd, ev.data, sizeof ev.data, 0);
    if (n > 0) {
      ev.tag = U32(tag);
      ev.size = U16(8 + n);
      postNetEvent(ev);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The peer closed, or the connection broke.
    e->watch = Watch::PeerClosed;
    postNotify(tag, Disconnected);
    return;
  }
}

void finishConnect(NetSocket tag) {
  SocketEntry* e = findEntry(tag);
  if (!e) return;
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(e->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err == 0) {
    e->watch = Watch::Connected;
    postNotify(tag, Connected);
  } else {
    // A socket whose connect failed is closed here; its owner learns of it
    // from the notification.
    gLastErrno = err;
    removeEntry(tag);
    postNotify(tag, ConnectFailed);
  }
}

// Waits (bounded) for lookup `id`'s answer on `box`.
bool waitForLookup(const std::shared_ptr<LookupBox>& box, U32 id, U8 address[4]) {
  std::unique_lock<std::mutex> lock(box->mutex);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBlockingLookupMs);
  for (;;) {
    for (const LookupAnswer& a : box->answers)
      if (a.id == id) {
        memcpy(address, a.address, 4);
        return a.ok;
      }
    if (box->done.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
}

}  // namespace

namespace Net {

bool init() {
  // Rooms of waiting connections are sized for an attacker, by what the
  // open-file limit allows: the soft limit goes as high as the hard one.
  rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= rl.rlim_max) return true;
  rlimit raised = rl;
  raised.rlim_cur = rl.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &raised) == 0 || rl.rlim_max != RLIM_INFINITY) return true;
  // No hard limit: the kernel's own ceiling.
  rlim_t ceiling = 1 << 20;
  if (FILE* f = fopen("/proc/sys/fs/nr_open", "r")) {
    unsigned long long n = 0;
    if (fscanf(f, "%llu", &n) == 1 && n > 0) ceiling = rlim_t(n);
    fclose(f);
  }
  raised.rlim_cur = ceiling;
  setrlimit(RLIMIT_NOFILE, &raised);
  return true;
}

U32 getDescriptorLimit() {
  rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
  return rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > 0x7FFFFFFF ? 0x7FFFFFFFu : U32(rl.rlim_cur);
}

void shutdown() {
  // Lookups still running answer into a box nobody reads any more.
  gPending.clear();
  gLookups = std::make_shared<LookupBox>();
  closeUdp();
  while (!gSockets.empty()) removeEntry(gSockets.begin()->first);
  if (gEdgeSet >= 0) ::close(gEdgeSet);
  gEdgeSet = -1;
  gEdgeSetFailed = false;
  gSomeOutsideEdgeSet = false;
}

bool openPort(S32 port) {
  closeUdp();
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    NetStatus error = bindFd(fd, U16(port));
    if (error == NetOK) error = setBufferSizeFd(fd, kUdpBufferSize);
    if (error == NetOK) {
      // Best effort: the system caps it, and the smaller buffer still works.
      S32 size = kUdpReceiveBufferSize;
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    if (error != NetOK) {
      ::close(fd);
      fd = -1;
      Con::errorf("Unable to initialize UDP - error %d", int(error));
    } else {
      int on = 1;
      if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !setNonBlocking(fd, true)) {
        NetStatus status = statusFromErrno(errno);
        ::close(fd);
        fd = -1;
        Con::errorf("Unable to initialize UDP - error %d", int(status));
      } else {
        Con::printf("UDP initialized on port %d", port);
      }
    }
  }
  gUdpSocket = fd;
  gBoundPort = port;
  return gUdpSocket >= 0;
}

void closePort() { closeUdp(); }

S32 getBoundPort() { return gBoundPort; }

void process() {
  if (gUdpSocket < 0) return;
  for (U32 i = 0; i < kMaxDatagramsPerPass; ++i) {
    PacketReceiveEvent ev;
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    // MSG_TRUNC: the result is the datagram's real length, so one larger
    // than a packet shows as such instead of arriving cut short.
    ssize_t n = recvfrom(gUdpSocket, ev.data, sizeof ev.data, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    fromSockAddr(sa, ev.sourceAddress);
    if (n > ssize_t(MaxPacketDataSize)) {
      char from[256];
      addressToString(&ev.sourceAddress, from);
      // Anyone can send datagrams to the open port.
      PeerLog::unconnectedf(from, PeerLog::Warning,
                            "Net::process - dropped a datagram of %d bytes from %s (larger than %u).", int(n), from,
                            unsigned(MaxPacketDataSize));
      continue;
    }
    if (n == 0) continue;
    // Our own broadcasts come back from ourselves.
    const NetAddress& from = ev.sourceAddress;
    if (from.netNum[0] == 127 && from.netNum[1] == 0 && from.netNum[2] == 0 && from.netNum[3] == 1 &&
        S32(from.port) == gBoundPort)
      continue;
    ev.size = U16(20 + n);
    postNetEvent(ev);
  }
}

void processSockets() {
  finishLookups();
  if (gSockets.empty()) return;
  collectEdges();
  std::vector<pollfd> fds;
  std::vector<NetSocket> tags;
  watchedSockets(fds, &tags);
  if (fds.empty() || poll(fds.data(), nfds_t(fds.size()), 0) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    short got = fds[i].revents;
    if (!got) continue;
    NetSocket tag = tags[i];
    SocketEntry* e = findEntry(tag);
    if (!e) continue;
    if (e->watch == Watch::Accept) {
      acceptAll(tag);
      continue;
    }
    if (e->watch == Watch::Connecting) {
      finishConnect(tag);
      continue;
    }
    if ((got & POLLOUT) && !flushQueue(*e)) {
      // The rest can never arrive; what the peer sent is still reported.
      e->queue.clear();
      e->queueStart = 0;
    }
    if (e->watch == Watch::Connected && (got & (POLLIN | POLLHUP | POLLERR))) receiveAll(tag);
  }
}

NetStatus sendto(const NetAddress* address, const U8* data, S32 length) {
  if (Journal::isPlaying()) return NetOK;
  if (!address || !data || length < 0) return NetUnknownError;
  // IPX is not available here.
  if (address->type != NetAddressIP || gUdpSocket < 0) return NetUnknownError;
  sockaddr_in sa;
  toSockAddr(*address, sa);
  if (::sendto(gUdpSocket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0)
    return statusFromErrno(errno);
  return NetOK;
}

NetSocket openListenPort(U16 port) {
  if (Journal::isPlaying()) {
    U32 tag = U32(InvalidSocket);
    Journal::readU32(tag);
    return NetSocket(tag);
  }
  NetSocket tag = InvalidSocket;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    if (bindFd(fd, port) == NetOK && ::listen(fd, kListenBacklog) == 0) {
      tag = addEntry(fd, Watch::Accept);
    } else {
      Con::errorf("Net::openListenPort - cannot listen on port %u: %s", unsigned(port), strerror(errno));
      ::close(fd);
    }
  } else {
    Con::errorf("Connect error: %d", errno);
  }
  if (Journal::isRecording()) Journal::writeU32(U32(tag));
  return tag;
}

NetSocket openConnectTo(const char* addressString) {
  if (!addressString || strncasecmp(addressString, "ipx:", 4) == 0) return InvalidSocket;
  std::string host;
  U16 port = 0;
  if (!splitHostPort(addressString, host, port, "Net::openConnectTo")) return InvalidSocket;
  if (isBroadcastName(host)) return InvalidSocket;
  if (Journal::isPlaying()) {
    U32 tag = U32(InvalidSocket);
    Journal::readU32(tag);
    return NetSocket(tag);
  }

  NetSocket tag = InvalidSocket;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Con::errorf("Connect error: %d", errno);
  } else {
    tag = addEntry(fd, Watch::None);
    in_addr dotted;
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
      U8 bytes[4];
      memcpy(bytes, &dotted.s_addr, 4);
      if (!connectEntry(tag, bytes, port)) tag = InvalidSocket;
    } else if (host.empty()) {
      Con::errorf("Net::openConnectTo - no host in \"%s\".", addressString);
      removeEntry(tag);
      tag = InvalidSocket;
    } else {
      U32 id = gNextLookupId++;
      gPending.insert(gPending.begin(), PendingLookup{id, tag, port});
      startLookup(gLookups, id, host);
    }
  }
  if (Journal::isRecording()) Journal::writeU32(U32(tag));
  return tag;
}

void closeConnectTo(NetSocket socket) {
  if (Journal::isPlaying()) return;
  dropPendingLookup(socket);
  closeSocket(socket);
}

NetStatus sendtoSocket(NetSocket socket, const U8* data, S32 length) {
  if (Journal::isPlaying()) {
    U32 status = NetUnknownError;
    Journal::readU32(status);
    return NetStatus(status);
  }
  NetStatus status = send(socket, data, length);
  if (Journal::isRecording()) Journal::writeU32(status);
  return status;
}

NetStatus send(NetSocket socket, const U8* data, S32 length) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  if (length < 0 || (!data && length > 0)) return NetUnknownError;
  if (length == 0) return NetOK;
  size_t queued = e->queue.size() - e->queueStart;
  if (queued + size_t(length) > kMaxQueuedSend) return NetWouldBlock;
  size_t sent = 0;
  if (queued == 0) {
    for (;;) {
      ssize_t n = ::send(e->fd, data, size_t(length), MSG_NOSIGNAL);
      if (n >= 0) {
        sent = size_t(n);
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return statusFromErrno(errno);
    }
  }
  // The rest goes out in order as the peer takes it.
  if (sent < size_t(length)) {
    if (e->queueStart > 0 && e->queueStart == e->queue.size()) {
      e->queue.clear();
      e->queueStart = 0;
    }
    e->queue.insert(e->queue.end(), data + sent, data + length);
    gPolled.insert(socket);
  }
  return NetOK;
}

NetStatus recv(NetSocket socket, U8* buffer, S32 bufferSize, S32& bytesRead) {
  bytesRead = -1;
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  if (!buffer || bufferSize < 0) return NetUnknownError;
  if (knownEmpty(*e)) return NetWouldBlock;
  ssize_t n;
  do {
    n = ::recv(e->fd, buffer, size_t(bufferSize), 0);
  } while (n < 0 && errno == EINTR);
  e->drained = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  if (n < 0) return statusFromErrno(errno);
  bytesRead = S32(n);
  return NetOK;
}

void lookForArrivals() { collectEdges(); }

NetSocket openSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    gLastErrno = errno;
    return InvalidSocket;
  }
  const NetSocket tag = addEntry(fd, Watch::None);
  watchEdges(tag, gSockets[tag]);
  return tag;
}

NetStatus closeSocket(NetSocket socket) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  dropPendingLookup(socket);
  // One last try at what is still queued; the system sends what it takes
  // after the close.
  flushQueue(*e);
  int fd = e->fd;
  e->fd = -1;
  gSockets.erase(socket);
  gPolled.erase(socket);
  if (::close(fd) != 0) return statusFromErrno(errno);
  return NetOK;
}

NetStatus connect(NetSocket socket, const NetAddress* address) {
  if (!address || address->type != NetAddressIP) return NetNotIPAddress;
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  sockaddr_in sa;
  toSockAddr(*address, sa);
  if (::connect(e->fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return statusFromErrno(errno);
  return NetOK;
}

NetStatus listen(NetSocket socket, S32 backlog) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  if (::listen(e->fd, backlog) != 0) return statusFromErrno(errno);
  return NetOK;
}

S32 getMaxListenBacklog() { return kListenBacklog; }

NetSocket accept(NetSocket acceptSocket, NetAddress* remoteAddress) {
  SocketEntry* e = findEntry(acceptSocket);
  if (!e) return InvalidSocket;
  const auto now = std::chrono::steady_clock::now();
  if (isAcceptPaused(*e, now)) {
    gLastErrno = EMFILE;
    return InvalidSocket;
  }
  if (knownEmpty(*e)) return InvalidSocket;
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  int fd = accept4(e->fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  e->drained = fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  if (fd < 0) {
    gLastErrno = errno;
    if (isOutOfDescriptors(errno)) e->acceptPausedUntil = now + kAcceptBackoff;
    return InvalidSocket;
  }
  if (remoteAddress) fromSockAddr(sa, *remoteAddress);
  const NetSocket tag = addEntry(fd, Watch::None);
  watchEdges(tag, gSockets[tag]);
  return tag;
}

NetStatus bind(NetSocket socket, U16 port) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  return bindFd(e->fd, port);
}

NetStatus setBufferSize(NetSocket socket, S32 bufferSize) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  return setBufferSizeFd(e->fd, bufferSize);
}

NetStatus setBroadcast(NetSocket socket, bool broadcastEnable) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  int on = broadcastEnable ? 1 : 0;
  if (setsockopt(e->fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return statusFromErrno(errno);
  return NetOK;
}

NetStatus setBlocking(NetSocket socket, bool blockingIO) {
  SocketEntry* e = findEntry(socket);
  if (!e) return NetNotASocket;
  if (!setNonBlocking(e->fd, !blockingIO)) return statusFromErrno(errno);
  return NetOK;
}

NetStatus getLastError() {
  return (gLastErrno == EAGAIN || gLastErrno == EWOULDBLOCK) ? NetWouldBlock : NetUnknownError;
}

U32 getQueuedSendBytes(NetSocket socket) {
  SocketEntry* e = findEntry(socket);
  return e ? U32(e->queue.size() - e->queueStart) : 0;
}

U32 getPendingLookupCount() { return U32(gPending.size()); }

bool compareAddresses(const NetAddress* a1, const NetAddress* a2) {
  if (!a1 || !a2) return false;
  if (a1->type != a2->type || memcmp(a1->netNum, a2->netNum, 4) != 0 || a1->port != a2->port) return false;
  return a1->type == NetAddressIP || memcmp(a1->nodeNum, a2->nodeNum, 6) == 0;
}

bool stringToAddress(const char* addressString, NetAddress* address, bool reportErrors) {
  if (!addressString || !address) return false;
  if (strncasecmp(addressString, "ipx:", 4) == 0) {
    const char* rest = addressString + 4;
    NetAddress a;
    memset(&a, 0, sizeof a);
    a.type = NetAddressIPX;
    a.port = DefaultNetPort;
    if (strncasecmp(rest, "broadcast", 9) == 0) {
      int port = DefaultNetPort;
      if (rest[9] == ':' && sscanf(rest + 9, ":%d", &port) != 1) return false;
      if (rest[9] != 0 && rest[9] != ':') return false;
      memset(a.nodeNum, 0xFF, 6);
      a.port = U16(port);
    } else {
      unsigned b[10];
      int port = DefaultNetPort;
      int n = sscanf(rest, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x:%d", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6],
                     &b[7], &b[8], &b[9], &port);
      if (n < 10) return false;
      for (int i = 0; i < 4; ++i) a.netNum[i] = U8(b[i]);
      for (int i = 0; i < 6; ++i) a.nodeNum[i] = U8(b[4 + i]);
      a.port = U16(port);
    }
    *address = a;
    return true;
  }

  std::string host;
  U16 port = 0;
  if (!splitHostPort(addressString, host, port, reportErrors ? "Net::stringToAddress" : nullptr)) return false;
  NetAddress a;
  memset(&a, 0, sizeof a);
  a.type = NetAddressIP;
  a.port = port;
  in_addr dotted;
  if (isBroadcastName(host)) {
    memset(a.netNum, 0xFF, 4);
  } else if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
    memcpy(a.netNum, &dotted.s_addr, 4);
  } else {
    if (host.empty()) return false;
    // The caller waits for the answer, but only so long.
    auto box = std::make_shared<LookupBox>();
    startLookup(box, 1, host);
    if (!waitForLookup(box, 1, a.netNum)) {
      if (reportErrors) Con::errorf("Net::stringToAddress - cannot resolve \"%s\".", host.c_str());
      return false;
    }
  }
  *address = a;
  return true;
}

void addressToString(const NetAddress* address, char out[256]) {
  if (!address) {
    out[0] = 0;
    return;
  }
  const NetAddress& a = *address;
  if (a.type == NetAddressIPX) {
    snprintf(out, 256, "IPX:%.2X%.2X%.2X%.2X:%.2X%.2X%.2X%.2X%.2X%.2X:%d", a.netNum[0], a.netNum[1], a.netNum[2],
             a.netNum[3], a.nodeNum[0], a.nodeNum[1], a.nodeNum[2], a.nodeNum[3], a.nodeNum[4], a.nodeNum[5],
             int(a.port));
  } else if (a.netNum[0] == 255 && a.netNum[1] == 255 && a.netNum[2] == 255 && a.netNum[3] == 255) {
    snprintf(out, 256, "IP:Broadcast:%d", int(a.port));
  } else {
    snprintf(out, 256, "IP:%d.%d.%d.%d:%d", a.netNum[0], a.netNum[1], a.netNum[2], a.netNum[3], int(a.port));
  }
}

}  // namespace Net

// (port) Opens the UDP port; true when it is open.
ConsoleFunction(setNetPort, bool, 1, 1, "") { return Net::openPort(atoi(argv[1])); }

// () Closes the UDP port.
ConsoleFunction(closeNetPort, void, 0, 0, "") { Net::closePort(); }

namespace LinuxNet {
void addWaitDescriptors(std::vector<pollfd>& fds) {
  if (gUdpSocket >= 0) fds.push_back(pollfd{gUdpSocket, POLLIN, 0});
  watchedSockets(fds, nullptr);
  // Plain sockets (the remote console's) are read by their owners each pass:
  // the edge set wakes the wait for those in it.
  if (gEdgeSet >= 0) fds.push_back(pollfd{gEdgeSet, POLLIN, 0});
  if (gSomeOutsideEdgeSet)
    for (auto& [tag, e] : gSockets)
      if (e.watch == Watch::None && e.drained && !e.edges) fds.push_back(pollfd{e.fd, POLLIN, 0});
}
}  // namespace LinuxNet
