// Sockets on loopback (127.0.0.1 only) against python3 peers: datagrams in
// and out, TCP both ways, partial sends, oversized datagrams, name lookups
// answered through the platform's processing, and the address text forms.
// Every wait is bounded. These run under the "net" label (CORVEX_NET_TESTS).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/bitStream.h"
#include "platformLinux/linuxEvents.h"
#include "nullGame.h"
#include "platform/platformNet.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// Keeps a copy of every posted record.
struct NetGame : NullGame {
  // Holds the raw bytes of each event in posting order until take() removes it, so an empty list
  // means that no event of any type is waiting.
  std::vector<std::vector<U8>> posted;
  void postEvent(const Event& e) override {
    const U8* p = reinterpret_cast<const U8*>(&e);
    // Events differ in length, so e.size decides how much is copied. The copy is needed because
    // the reference is only good for the duration of the call.
    posted.emplace_back(p, p + e.size);
  }
  // Removes and returns the events of one type in the order they were posted, leaving the others
  // in place. T must be the struct that belongs to the type number, because the copy below trusts
  // the recorded size to fit in it.
  template <typename T>
  std::vector<T> take(U16 type) {
    std::vector<T> out;
    for (auto it = posted.begin(); it != posted.end();) {
      if (reinterpret_cast<const Event*>(it->data())->type == type) {
        T t;
        // Copies only the recorded bytes; when an event was posted shorter than T, the tail of t
        // stays as it was constructed.
        memcpy(static_cast<void*>(&t), it->data(), it->size());
        out.push_back(t);
        it = posted.erase(it);
      } else {
        ++it;
      }
    }
    return out;
  }
};

// A python3 peer with its own process; killed when the test ends.
class Peer {
 public:
  explicit Peer(const std::string& program) {
    int fds[2];
    // When the pipe fails, mPid stays -1 and mOut stays null, so line() returns "" and the
    // destructor does nothing.
    if (pipe(fds) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      // The child's standard output becomes the pipe's write end, so whatever the program prints
      // reaches line().
      dup2(fds[1], 1);
      close(fds[0]);
      execlp("python3", "python3", "-c", program.c_str(), (char*)nullptr);
      // Reached only if python3 could not be started. _exit leaves without running the exit
      // handlers and stdio buffers copied from the test process; the parent then sees the pipe end
      // and reads "".
      _exit(127);
    }
    // The parent must give up its copy of the write end, or fgets would never see the end of the
    // output after the child exits.
    close(fds[1]);
    mOut = fdopen(fds[0], "r");
  }
  ~Peer() {
    // The test for a positive id matters: kill with -1 would signal every process the user may
    // signal. The kill comes before waitpid so that a peer still blocked in accept or recv cannot
    // hold up the test.
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mOut) fclose(mOut);
  }
  // One line the peer printed (it flushes each); "" at its end.
  std::string line() {
    char buf[4096];
    // Blocks until a whole line or the end of output. The alarm in the peer's prelude bounds this
    // wait, since it ends the process and so closes the pipe.
    if (!mOut || !fgets(buf, sizeof buf, mOut)) return "";
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  int wait() {
    int status = 0;
    waitpid(mPid, &status, 0);
    // Once reaped, the id may be given to another process, so it is cleared to keep the destructor
    // from signalling it.
    mPid = -1;
    // Gives the exit code, or -1 when a signal ended the peer, as the prelude's alarm does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t mPid = -1;
  FILE* mOut = nullptr;
};

// Every python peer gives up after a minute (ample on a loaded machine).
const char* const kPeerPrelude =
    "import socket, sys, signal, time\n"
    "signal.alarm(60)\n"
    "def say(x):\n"
    "    print(x, flush=True)\n";

// The fixture shares its name with the platform's Net, so code in these tests must write ::Net::
// to reach the socket functions; a plain Net would name this class.
class Net : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running at all, so no socket is opened without
    // the variable.
    if (!getenv("CORVEX_NET_TESTS")) GTEST_SKIP() << "loopback socket tests run under the net label";
    Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
  }
  void TearDown() override {
    ::Net::shutdown();
    Con::setVariable("$Pref::Net::BindAddress", "");
  }
  // Runs the socket and datagram steps until `done` or a minute passes.
  bool pump(const std::function<bool()>& done) {
    // A steady clock keeps the deadline right if the system time is changed during a run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      ::Net::process();
      ::Net::processSockets();
      // Asked after both steps, so it sees what this very pass posted. The callbacks usually drain
      // game through take(), and therefore must store what they want to keep outside the lambda.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static U16 freePort(int type) { return corvex::test::freeLoopbackPort(type); }
  static NetAddress loopback(U16 port) {
    // Starts zeroed, so setting the first and last bytes is enough for 127.0.0.1. The port is in
    // host byte order; a caller holding a sockaddr_in converts it with ntohs first.
    NetAddress a{};
    a.type = NetAddressIP;
    a.netNum[0] = 127;
    a.netNum[3] = 1;
    a.port = port;
    return a;
  }
  ConsoleCapture console;
  NetGame game;
};

}  // namespace

TEST_F(Net, DatagramsTravelBothWaysAndOversizedOnesAreDropped) {
  U16 port = freePort(SOCK_DGRAM);
  // The port must be open before the peer starts, because the peer sends at once and a datagram to
  // a closed port is lost.
  ASSERT_TRUE(::Net::openPort(port));
  Peer peer(std::string(kPeerPrelude) +
            "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
            "s.bind(('127.0.0.1', 0))\n"
            "say(s.getsockname()[1])\n"
            "dest = ('127.0.0.1', " + std::to_string(port) + ")\n"
            "s.sendto(b'x' * 2000, dest)\n"
            "s.sendto(b'hello engine', dest)\n"
            "data, src = s.recvfrom(4096)\n"
            "say(data.decode())\n");
  U16 peerPort = U16(atoi(peer.line().c_str()));
  // atoi gives 0 for the empty line of a peer that failed to start, so that failure stops the test
  // here.
  ASSERT_NE(peerPort, 0);

  std::vector<PacketReceiveEvent> packets;
  ASSERT_TRUE(pump([&] {
    for (auto& p : game.take<PacketReceiveEvent>(PacketReceiveEventType)) packets.push_back(p);
    return !packets.empty();
  }));
  ASSERT_EQ(packets.size(), 1u);  // the 2000-byte datagram never arrives as a packet
  // Built from a pointer and a length, since packet data carries no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(packets[0].data), packets[0].dataSize()), "hello engine");
  char from[256];
  ::Net::addressToString(&packets[0].sourceAddress, from);
  EXPECT_EQ(std::string(from), "IP:127.0.0.1:" + std::to_string(peerPort));
  bool warned = false;
  // The peer sends the large datagram ahead of the small one, so its warning is expected to be in
  // the log by the time the small one has been taken.
  for (auto& l : console.lines()) warned |= l.find("dropped a datagram of 2000 bytes") != std::string::npos;
  EXPECT_TRUE(warned);

  NetAddress back = loopback(peerPort);
  const char reply[] = "hello peer";
  // strlen leaves out the terminating zero, so the peer decodes exactly the ten characters
  // compared below.
  EXPECT_EQ(::Net::sendto(&back, reinterpret_cast<const U8*>(reply), S32(strlen(reply))), NetOK);
  EXPECT_EQ(peer.line(), "hello peer");
}

// The main loop's idle wait ends when a datagram arrives, and the next pass
// hands it over.
TEST_F(Net, DatagramEndsTheIdleWait) {
  U16 port = freePort(SOCK_DGRAM);
  ASSERT_TRUE(::Net::openPort(port));
  auto start = std::chrono::steady_clock::now();
  std::thread sender([port] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, "ping", 4, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    close(s);
  });
  // The limit is 20 seconds, in milliseconds, and the sender acts after about 50. Staying under 10
  // seconds therefore shows that the datagram ended the wait and not the limit.
  LinuxEvents::waitForInput(20000);
  auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the first ASSERT that follows, because an ASSERT returns from the test and
  // destroying a thread that is still joinable terminates the program.
  sender.join();
  EXPECT_LT(waited, std::chrono::seconds(10));
  ::Net::process();
  // A single processing pass must be enough here, which is why this test does not use pump().
  auto packets = game.take<PacketReceiveEvent>(PacketReceiveEventType);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].dataSize(), 4u);
}

TEST_F(Net, PacketStreamIsSentAsOneDatagram) {
  ASSERT_TRUE(::Net::openPort(freePort(SOCK_DGRAM)));
  int peer = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname then reads back which it was.
  ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  getsockname(peer, reinterpret_cast<sockaddr*>(&sa), &len);
  // A five second limit makes recv return -1 if nothing comes, and the length check then fails
  // instead of the test hanging.
  timeval limit{5, 0};
  setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

  BitStream* out = BitStream::getPacketStream();
  // 0x2a5 is 677 and fits in 10 bits, whose largest value is 1023. With the flag, 11 bits precede
  // the string, so it does not begin on a byte boundary.
  out->writeInt(0x2a5, 10);
  out->writeFlag(true);
  out->writeString("hello");  // ends mid-byte: the last byte goes too
  // Read before sending. The comparison with the received length shows that this count includes
  // the last, partly filled byte.
  const U32 bytes = out->getPosition();
  NetAddress dest = loopback(ntohs(sa.sin_port));
  EXPECT_EQ(BitStream::sendPacketStream(&dest), NetOK);

  U8 got[1600];
  ssize_t n = recv(peer, got, sizeof got, 0);
  close(peer);
  ASSERT_EQ(n, ssize_t(bytes));
  BitStream in(got, S32(n));
  // The reads must repeat the writes in the same order and widths: 10 bits, one flag, then the
  // string.
  EXPECT_EQ(in.readInt(10), 0x2a5);
  EXPECT_TRUE(in.readFlag());
  char text[256];
  in.readString(text);
  EXPECT_STREQ(text, "hello");
}

TEST_F(Net, DatagramsFromOurOwnPortAreDropped) {
  U16 port = freePort(SOCK_DGRAM);
  ASSERT_TRUE(::Net::openPort(port));
  NetAddress self = loopback(port);
  const U8 data[] = {1, 2, 3};
  // The send itself succeeds; the datagram is discarded on the receiving side.
  EXPECT_EQ(::Net::sendto(&self, data, 3), NetOK);
  // A second socket's datagram shows that receipt works meanwhile.
  int other = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(other, "ab", 2, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  std::vector<PacketReceiveEvent> packets;
  ASSERT_TRUE(pump([&] {
    for (auto& p : game.take<PacketReceiveEvent>(PacketReceiveEventType)) packets.push_back(p);
    return !packets.empty();
  }));
  close(other);
  ASSERT_EQ(packets.size(), 1u);
  // The lengths tell the two apart: three bytes from our own port, two from the other socket. Ours
  // was sent first, so it would have turned up by now had it been let through.
  EXPECT_EQ(packets[0].dataSize(), 2u);
}

TEST_F(Net, TcpConnectSendAndReceiveBothWays) {
  U16 port = freePort(SOCK_STREAM);
  Peer peer(std::string(kPeerPrelude) +
            "l = socket.socket()\n"
            "l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
            "l.bind(('127.0.0.1', " + std::to_string(port) + "))\n"
            "l.listen(1)\n"
            "say('ready')\n"
            "c, _ = l.accept()\n"
            "c.sendall(b'from peer')\n"
            "got = b''\n"
            "while len(got) < 11:\n"
            "    got += c.recv(100)\n"
            "say(got.decode())\n"
            "c.close()\n");
  // The peer prints this after listen(), so the connection below cannot be refused for coming too
  // early.
  ASSERT_EQ(peer.line(), "ready");
  NetSocket tag = ::Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
  ASSERT_NE(tag, InvalidSocket);

  std::vector<U32> states;
  std::string received;
  ASSERT_TRUE(pump([&] {
    for (auto& n : game.take<ConnectedNotifyEvent>(ConnectedNotifyEventType)) {
      EXPECT_EQ(n.tag, U32(tag));
      states.push_back(n.state);
      if (n.state == Connected) {
        const char msg[] = "from engine";
        // Sends as soon as the connection is reported. The 11 is the length of "from engine"
        // without its terminator, and the peer reads until it has that many bytes.
        EXPECT_EQ(::Net::sendtoSocket(tag, reinterpret_cast<const U8*>(msg), 11), NetOK);
      }
    }
    // TCP keeps no message boundaries, so the bytes may come in several events and are joined
    // before they are compared.
    for (auto& r : game.take<ConnectedReceiveEvent>(ConnectedReceiveEventType))
      received.append(reinterpret_cast<char*>(r.data), r.dataSize());
    // The peer closes only after it has read all 11 bytes, so a final Disconnected means that both
    // directions have finished.
    return !states.empty() && states.back() == Disconnected;
  }));
  // Connected, then the peer's bytes, then its close.
  EXPECT_EQ(states, (std::vector<U32>{Connected, Disconnected}));
  EXPECT_EQ(received, "from peer");
  EXPECT_EQ(peer.line(), "from engine");
  // The peer's close leaves the tag open, and the owner still has to close it. A failed connection
  // differs: there the tag is already gone.
  EXPECT_EQ(::Net::closeSocket(tag), NetOK);
  EXPECT_EQ(::Net::closeSocket(tag), NetNotASocket);  // a closed tag names nothing
}

TEST_F(Net, TcpAcceptSendAndReceive) {
  U16 port = freePort(SOCK_STREAM);
  NetSocket listener = ::Net::openListenPort(port);
  ASSERT_NE(listener, InvalidSocket);
  Peer peer(std::string(kPeerPrelude) +
            "c = socket.create_connection(('127.0.0.1', " + std::to_string(port) + "))\n"
            "c.sendall(b'ping')\n"
            "say(c.recv(100).decode())\n");
  ConnectedAcceptEvent accepted;
  std::string received;
  bool sent = false;
  ASSERT_TRUE(pump([&] {
    // Accepts are taken before data, so the connection's tag is known even when both events arrive
    // in one pass and the reply below needs it.
    for (auto& a : game.take<ConnectedAcceptEvent>(ConnectedAcceptEventType)) accepted = a;
    for (auto& r : game.take<ConnectedReceiveEvent>(ConnectedReceiveEventType))
      received.append(reinterpret_cast<char*>(r.data), r.dataSize());
    // Waits for all four bytes, since "ping" could arrive in pieces.
    if (received == "ping" && !sent) {
      sent = true;
      EXPECT_EQ(::Net::send(NetSocket(accepted.connectionTag), reinterpret_cast<const U8*>("pong"), 4), NetOK);
    }
    return sent;
  }));
  EXPECT_EQ(accepted.portTag, U32(listener));
  // Each accepted connection has a tag of its own, and the listener keeps its tag for further
  // ones.
  EXPECT_NE(accepted.connectionTag, U32(listener));
  char from[256];
  ::Net::addressToString(&accepted.address, from);
  // rfind with position 0 is a test for the prefix. The peer's own port was picked by the system,
  // so it is not compared.
  EXPECT_EQ(std::string(from).rfind("IP:127.0.0.1:", 0), 0u) << from;
  EXPECT_EQ(peer.line(), "pong");
}

// Plain sockets (the remote console's, by the thousand) are asked again only
// once something has arrived: what comes after a receive or accept that
// found nothing is seen after a look, or a little later without one, and it
// ends the idle wait.
TEST_F(Net, PlainSocketsSeeWhatArrivesAfterTheyFoundNothing) {
  U16 port = freePort(SOCK_STREAM);
  NetSocket listener = ::Net::openSocket();
  ASSERT_NE(listener, InvalidSocket);
  ASSERT_EQ(::Net::bind(listener, port), NetOK);
  ASSERT_EQ(::Net::listen(listener, 8), NetOK);
  ASSERT_EQ(::Net::setBlocking(listener, false), NetOK);
  // This empty accept sets up the case under test: the listener has now been asked and found
  // nothing.
  EXPECT_EQ(::Net::accept(listener, nullptr), InvalidSocket);

  int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A blocking connect returns once the system has completed the handshake, so the connection is
  // already waiting before anyone accepts it.
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ::Net::lookForArrivals();
  NetSocket s = ::Net::accept(listener, nullptr);
  ASSERT_NE(s, InvalidSocket);
  ASSERT_EQ(::Net::setBlocking(s, false), NetOK);
  U8 buf[16];
  S32 got = 0;
  EXPECT_EQ(::Net::recv(s, buf, sizeof buf, got), NetWouldBlock);

  // After a look, at once.
  ASSERT_EQ(send(client, "ab", 2, 0), 2);
  ::Net::lookForArrivals();
  ASSERT_EQ(::Net::recv(s, buf, sizeof buf, got), NetOK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size_t(got)), "ab");
  // Receiving again until nothing is left returns the socket to the state of having found nothing,
  // from which the next stage starts.
  EXPECT_EQ(::Net::recv(s, buf, sizeof buf, got), NetWouldBlock);

  // Without one, soon; and it ends the idle wait.
  std::thread sender([client] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    send(client, "cd", 2, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  LinuxEvents::waitForInput(20000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  sender.join();
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Deliberately makes no call to look for arrivals: recv alone has to notice the data within five
  // seconds. The bytes are appended because they may come one at a time.
  while (text != "cd" && std::chrono::steady_clock::now() < deadline) {
    if (::Net::recv(s, buf, sizeof buf, got) == NetOK) text.append(reinterpret_cast<char*>(buf), size_t(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(text, "cd");

  // The peer's close, after a look.
  EXPECT_EQ(::Net::recv(s, buf, sizeof buf, got), NetWouldBlock);
  close(client);
  ::Net::lookForArrivals();
  // The end of the stream is reported as success with a length of 0, unlike NetWouldBlock, which
  // means that more may still come.
  EXPECT_EQ(::Net::recv(s, buf, sizeof buf, got), NetOK);
  EXPECT_EQ(got, 0);
  ::Net::closeSocket(s);
  ::Net::closeSocket(listener);
}

TEST_F(Net, LargeSendCompletesThroughPartialWrites) {
  U16 port = freePort(SOCK_STREAM);
  // The peer reads nothing until told, so the system buffers fill and most
  // of the send must wait in the queue.
  Peer peer(std::string(kPeerPrelude) +
            "import hashlib\n"
            "l = socket.socket()\n"
            "l.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)\n"
            "l.bind(('127.0.0.1', " + std::to_string(port) + "))\n"
            "l.listen(1)\n"
            "say('ready')\n"
            "c, _ = l.accept()\n"
            "time.sleep(0.3)\n"
            "h = hashlib.sha256(); n = 0\n"
            "while True:\n"
            "    d = c.recv(65536)\n"
            "    if not d: break\n"
            "    h.update(d); n += len(d)\n"
            "say('%d %s' % (n, h.hexdigest()))\n");
  ASSERT_EQ(peer.line(), "ready");
  NetSocket tag = ::Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
  // Any first notification ends this wait. For a numeric address there is no lookup, so no
  // DNSResolved comes ahead of it.
  ASSERT_TRUE(pump([&] { return !game.take<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty(); }));

  // 4u << 20 is 4194304 bytes, sent in one call against a peer that asks for a 4096-byte receive
  // buffer and sleeps before it reads.
  std::vector<U8> data(4u << 20);
  // Only bits 13 to 20 of the product survive, so overflow at 32 bits or more cannot change a byte
  // and python's unbounded integers agree. For i = 1 the product shifted by 13 is 324027, whose
  // low byte is 187.
  for (size_t i = 0; i < data.size(); ++i) data[i] = U8((i * 2654435761u) >> 13);
  // NetOK here means that the data was accepted, not that it was sent; the rest leaves during
  // later socket steps.
  ASSERT_EQ(::Net::sendtoSocket(tag, data.data(), S32(data.size())), NetOK);
  EXPECT_GT(::Net::getQueuedSendBytes(tag), 0u);  // the system took only part
  // An empty queue means that the system holds all the remaining bytes, and it still delivers them
  // after the close below.
  ASSERT_TRUE(pump([&] { return ::Net::getQueuedSendBytes(tag) == 0; }));
  // The close is what lets the peer finish: it reads until the end of the stream and only then
  // prints its count and hash.
  EXPECT_EQ(::Net::closeSocket(tag), NetOK);

  std::string digest;
  // A separate python3 builds the same bytes from the same formula and prints length and hash in
  // the peer's format, so one string comparison covers lost, repeated, reordered and altered data.
  runCommand("python3 -c \"import hashlib,sys; d=bytes(((i*2654435761)>>13)&255 for i in range(4<<20)); "
             "print(len(d), hashlib.sha256(d).hexdigest())\"",
             &digest);
  while (!digest.empty() && digest.back() == '\n') digest.pop_back();
  EXPECT_EQ(peer.line(), digest);
}

TEST_F(Net, RefusedConnectionReportsFailure) {
  U16 port = freePort(SOCK_STREAM);  // nobody listens there
  NetSocket tag = ::Net::openConnectTo(("IP:127.0.0.1:" + std::to_string(port)).c_str());
  if (tag == InvalidSocket) return;  // refused at once: also a failure, reported by the -1
  std::vector<U32> states;
  // When the refusal is not known at once, it shows up during the socket steps, so they have to
  // run before the failure is posted.
  ASSERT_TRUE(pump([&] {
    for (auto& n : game.take<ConnectedNotifyEvent>(ConnectedNotifyEventType)) states.push_back(n.state);
    return !states.empty();
  }));
  EXPECT_EQ(states, std::vector<U32>{ConnectFailed});
  EXPECT_EQ(::Net::closeSocket(tag), NetNotASocket);  // this layer already closed it
}

TEST_F(Net, LookupOfLocalhostIsAnsweredThroughProcessing) {
  U16 port = freePort(SOCK_STREAM);
  Peer peer(std::string(kPeerPrelude) +
            "l = socket.socket()\n"
            "l.bind(('127.0.0.1', " + std::to_string(port) + "))\n"
            "l.listen(1)\n"
            "say('ready')\n"
            "c, _ = l.accept()\n"
            "say('accepted')\n");
  ASSERT_EQ(peer.line(), "ready");
  NetSocket tag = ::Net::openConnectTo(("localhost:" + std::to_string(port)).c_str());
  ASSERT_NE(tag, InvalidSocket);
  // Nothing is posted before the processing step hands the answer over.
  EXPECT_TRUE(game.posted.empty());
  // The tag is valid while the name is still being looked up, so a caller can hold it or cancel it
  // before any address is known.
  EXPECT_EQ(::Net::getPendingLookupCount(), 1u);
  std::vector<U32> states;
  ASSERT_TRUE(pump([&] {
    for (auto& n : game.take<ConnectedNotifyEvent>(ConnectedNotifyEventType)) states.push_back(n.state);
    return states.size() >= 2;
  }));
  // One tag passes through both states in this order. A numeric address skips the first, as the
  // earlier connection test shows.
  EXPECT_EQ(states, (std::vector<U32>{DNSResolved, Connected}));
  EXPECT_EQ(peer.line(), "accepted");
}

TEST_F(Net, CancelledLookupsAnswerIsIgnored) {
  NetSocket tag = ::Net::openConnectTo("localhost:9");
  ASSERT_NE(tag, InvalidSocket);
  ::Net::closeConnectTo(tag);
  // Cancelling removes the pending entry at once, without waiting for the resolver.
  EXPECT_EQ(::Net::getPendingLookupCount(), 0u);
  // Give the resolver time to answer; its answer must post nothing.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Runs for a fixed time instead of using pump(), because success here means that nothing happens
  // and there is no event to wait for.
  while (std::chrono::steady_clock::now() < until) {
    ::Net::processSockets();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(game.posted.empty());
  // The cancel also released the tag, so there is nothing left to close.
  EXPECT_EQ(::Net::closeSocket(tag), NetNotASocket);
}

TEST_F(Net, BadAddressesAndTagsGiveNeutralResults) {
  // These are refused before any connection starts: an IPX address, a broadcast address, a port
  // that is not a number and a name of 300 characters.
  EXPECT_EQ(::Net::openConnectTo("ipx:00000000:000000000000"), InvalidSocket);
  EXPECT_EQ(::Net::openConnectTo("BROADCAST:4000"), InvalidSocket);
  EXPECT_EQ(::Net::openConnectTo("127.0.0.1:notaport"), InvalidSocket);
  EXPECT_EQ(::Net::openConnectTo(std::string(300, 'a').c_str()), InvalidSocket);
  EXPECT_EQ(::Net::closeSocket(-1), NetNotASocket);
  EXPECT_EQ(::Net::closeSocket(12345), NetNotASocket);
  EXPECT_EQ(::Net::send(12345, reinterpret_cast<const U8*>("x"), 1), NetNotASocket);
  S32 got = 0;
  U8 buf[4];
  EXPECT_EQ(::Net::recv(12345, buf, 4, got), NetNotASocket);
  // A failed receive overwrites the length with -1, so it cannot be mistaken for the 0 that marks
  // the end of a stream.
  EXPECT_EQ(got, -1);
  NetAddress ipx{};
  ipx.type = NetAddressIPX;
  // The address type is checked even though the socket itself is valid, so this error differs from
  // that for an unknown tag.
  EXPECT_EQ(::Net::connect(::Net::openSocket(), &ipx), NetNotIPAddress);
  EXPECT_NE(::Net::sendto(&ipx, buf, 1), NetOK);  // IPX cannot send here
}

TEST_F(Net, BindAddressPreference) {
  U16 port = freePort(SOCK_DGRAM);
  // The whole log is compared at the end, so lines from the setup must not be in it.
  console.clear();
  ASSERT_TRUE(::Net::openPort(port));
  Con::setVariable("$Pref::Net::BindAddress", "not-an-address");
  // An address that cannot be parsed is reported but does not stop the port from opening. The same
  // port is also opened three times with no shutdown between, and each call has to succeed.
  ASSERT_TRUE(::Net::openPort(port));
  Con::setVariable("$Pref::Net::BindAddress", "");
  ASSERT_TRUE(::Net::openPort(port));
  std::vector<std::string> expect = {
      "0 Binding server port to 127.0.0.1",
      "0 UDP initialized on port " + std::to_string(port),
      "1 inet_addr() failed for not-an-address while binding!",
      "0 UDP initialized on port " + std::to_string(port),
      "0 Binding server port to default IP",
      "0 UDP initialized on port " + std::to_string(port),
  };
  // Compares the complete log in order, so an extra or missing message fails too.
  EXPECT_EQ(console.lines(), expect);
}

// Uses no fixture, so it also runs where the socket tests are skipped.
TEST(NetAddressText, ParsesAndPrintsEachForm) {
  ConsoleCapture console;
  struct Case {
    const char* text;
    bool ok;
    const char* printed;  // the form printed back
  };
  // The prefix may be in either case or left out, and a missing port becomes 28000. A port that is
  // present must be valid: 70000 is above 65535, and a colon with nothing after it is refused, not
  // given the default.
  const Case cases[] = {
      {"IP:192.168.0.5:4000", true, "IP:192.168.0.5:4000"},
      {"ip:10.0.0.1", true, "IP:10.0.0.1:28000"},
      {"192.168.0.5:4000", true, "IP:192.168.0.5:4000"},
      {"broadcast", true, "IP:Broadcast:28000"},
      {"Broadcast:5000", true, "IP:Broadcast:5000"},
      {"localhost:7", true, "IP:127.0.0.1:7"},
      {"ipx:broadcast", true, "IPX:00000000:FFFFFFFFFFFF:28000"},
      {"IPX:broadcast:1234", true, "IPX:00000000:FFFFFFFFFFFF:1234"},
      {"ipx:0a0b0c0d:010203040506:99", true, "IPX:0A0B0C0D:010203040506:99"},
      {"ipx:0a0b0c0d:010203040506", true, "IPX:0A0B0C0D:010203040506:28000"},
      {"ipx:nonsense", false, ""},
      {"10.0.0.1:70000", false, ""},
      {"10.0.0.1:", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // A fresh, zeroed address for each case keeps one result from leaking into the next.
    NetAddress a{};
    EXPECT_EQ(::Net::stringToAddress(c.text, &a), c.ok) << c.text;
    if (!c.ok) continue;
    char out[256];
    ::Net::addressToString(&a, out);
    EXPECT_STREQ(out, c.printed) << c.text;
  }
  NetAddress a{}, b{};
  ASSERT_TRUE(::Net::stringToAddress("IP:192.168.0.5:4000", &a));
  EXPECT_EQ(a.type, 0u);
  // The bytes are stored in the order they are written, so 192 is first and 5 is last.
  EXPECT_EQ(a.netNum[0], 192);
  EXPECT_EQ(a.netNum[3], 5);
  EXPECT_EQ(a.port, 4000);
  // The copy differs from a in the node byte alone, and later in the port as well, so each
  // comparison tests one difference that decides the result.
  b = a;
  b.nodeNum[0] = 7;  // IP addresses ignore the node bytes
  EXPECT_TRUE(::Net::compareAddresses(&a, &b));
  b.port = 4001;
  EXPECT_FALSE(::Net::compareAddresses(&a, &b));
}
