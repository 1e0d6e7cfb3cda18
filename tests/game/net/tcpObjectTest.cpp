// The TCP and HTTP script objects fed receive events given as byte strings:
// the line splitting, the HTTP answer parser, the line bound, callbacks that
// delete their object, tag adoption and the request checks. Real sockets are
// exercised by run-tcp-test against the real program.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simTestUtil.h"
#include "game/net/httpObject.h"
#include "game/net/tcpObject.h"

namespace tcpObjectTest {

using corvex::test::SimTest;

std::vector<std::string>& recorded() {
  static std::vector<std::string> lines;
  return lines;
}

// (text) What the test scripts' callbacks saw, in order.
ConsoleFunction(tcpObjectTestRecord, void, 1, 1, "") { recorded().push_back(argv[1]); }

// Gives an object a socket tag without a socket, as an accept would.
template <class T>
struct Fed : T {
  void attach(NetSocket tag) { this->attachSocket(tag, TCPObject::StateConnected); }
};

constexpr NetSocket kFakeTag = 0x7FFF0001;  // no platform socket has it

class TCPObjectFeed : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    recorded().clear();
    Con::evaluate(
        "function Probe::onLine(%this, %l) { tcpObjectTestRecord(%l); if (%l $= \"stop\") %this.delete();"
        " if (%l $= \"close\") %this.disconnect(); }"
        "function Probe::onDisconnect(%this) { tcpObjectTestRecord(\"<disconnect>\"); }"
        "function HProbe::onLine(%this, %l) { tcpObjectTestRecord(%l); if (%l $= \"stop\") %this.delete(); }"
        "function HProbe::onDisconnect(%this) { tcpObjectTestRecord(\"<disconnect>\"); }");
  }

  template <class T>
  T* makeFed(const char* name, NetSocket tag = kFakeTag) {
    auto* obj = new Fed<T>;
    EXPECT_TRUE(obj->registerObjectNamed(name));
    obj->attach(tag);
    return obj;
  }

  // One receive event per string; events longer than a packet are split.
  static void feed(NetSocket tag, const std::vector<std::string>& events) {
    for (const std::string& bytes : events) {
      size_t at = 0;
      do {
        ConnectedReceiveEvent ev;
        size_t n = std::min(bytes.size() - at, sizeof ev.data);
        ev.tag = U32(tag);
        memcpy(ev.data, bytes.data() + at, n);
        ev.size = U16(8 + n);
        TCPObject::processConnectedReceiveEvent(ev);
        at += n;
      } while (at < bytes.size());
    }
  }
  static void notify(NetSocket tag, U32 state) {
    ConnectedNotifyEvent ev;
    ev.tag = U32(tag);
    ev.state = state;
    TCPObject::processConnectedNotifyEvent(ev);
  }
};

std::string bytes(const char* text, size_t n) { return std::string(text, n); }

struct FeedCase {
  const char* name;
  std::vector<std::string> events;
  std::vector<std::string> lines;  // then "<disconnect>" from the notification
};

// The edge cases of both objects, each fed and then disconnected.
TEST_F(TCPObjectFeed, EdgeCasesOfLineSplittingAndAnswerParsing) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
  const std::string chunkedHead = head + "Transfer-Encoding: chunked\r\n\r\n";
  const std::vector<FeedCase> tcp = {
      {"line joined across events", {"ab\r\ncd", "e\n"}, {"ab", "cde"}},
      {"event ending on a line feed", {"abc\n"}, {"abc"}},
      {"two line feeds", {"\n\n"}, {"", ""}},
      {"zero byte ends a line", {bytes("a\0b\n", 4)}, {"a", "b"}},
      {"partial line before disconnect", {"xyz"}, {"xyz"}},
      {"one trailing CR goes", {"a\r\r\nb\rc\n"}, {"a\r", "b\rc"}},
      {"CR and LF in different events", {"a\r", "\n", "\r\n"}, {"a", ""}},
      {"partial line keeps its CR", {"ab\r"}, {"ab\r"}},
      {"empty event", {"", "q\n"}, {"q"}},
  };
  const std::vector<FeedCase> http = {
      {"plain body", {head + "\r\nline1\r\nline2\nlast"}, {"line1", "line2", "last"}},
      {"answer cut everywhere", {"HTTP/1.0 2", "00 OK\r", "\n\r", "\nbo", "dy\n", "end"}, {"body", "end"}},
      {"chunk boundary inside a line",
       {chunkedHead + "5\r\nhello\r\n", "7\r\n wor\nld\r\n0\r\n\r\n"},
       {"hello wor", "ld"}},
      {"size with extension", {chunkedHead + "1A;ext=1\r\nabcdefghijklmnopqrstuvwxy\n\r\n3\r\nzz\n\r\n0\r\n\r\n"},
       {"abcdefghijklmnopqrstuvwxy", "zz"}},
      {"header in mixed case", {head + "TrAnSfEr-EnCoDiNg: cHuNkEd\r\n\r\n3\r\nab\n\r\n0\r\n\r\n"}, {"ab"}},
      {"two spaces: not chunked", {head + "Transfer-Encoding:  chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
       {"5", "hello", "0", ""}},
      {"header with more text: not chunked", {head + "Transfer-Encoding: chunked, gzip\r\n\r\n2\r\nab\r\n"},
       {"2", "ab"}},
      {"CR and LF in different chunks", {chunkedHead + "3\r\nab\r\r\n4\r\n\ncd\n\r\n0\r\n\r\n"}, {"ab", "cd"}},
      {"last chunk hands over the rest", {chunkedHead + "5\r\nab\ncd\r\n0\r\n\r\ntrailer\r\n"}, {"ab", "cd"}},
      {"size past 32 bits ends the answer", {chunkedHead + "100000010\r\n0123456789abcdef\r\n0\r\n\r\n"}, {}},
  };
  auto run = [&](const FeedCase& c, bool isHttp) {
    SCOPED_TRACE(c.name);
    recorded().clear();
    TCPObject* obj = isHttp ? static_cast<TCPObject*>(makeFed<HTTPObject>("HProbe")) : makeFed<TCPObject>("Probe");
    feed(kFakeTag, c.events);
    notify(kFakeTag, Disconnected);
    std::vector<std::string> want = c.lines;
    want.push_back("<disconnect>");
    EXPECT_EQ(recorded(), want);
    obj->deleteObject();
  };
  for (const FeedCase& c : tcp) run(c, false);
  for (const FeedCase& c : http) run(c, true);
  EXPECT_EQ(linesWith("does not fit 32 bits").size(), 1u);
  EXPECT_EQ(linesWith("HProbe").size(), 1u);
}

// A line past 64 KiB arrives cut, with one warning naming the object, and
// the rest of it is dropped; in a chunked body the dropped bytes still
// count against the chunk.
TEST_F(TCPObjectFeed, LongLinesAreCutAtTheBound) {
  const std::string longLine(70000, 'x');
  const std::string atBound(TCPObject::MaxLineLength, 'y');
  TCPObject* tcp = makeFed<TCPObject>("Probe");
  feed(kFakeTag, {longLine + "\nnext\n" + atBound + "\r\n" + longLine.substr(0, 100)});
  EXPECT_EQ(linesWith("longer than 65536").size(), 1u);
  EXPECT_EQ(linesWith("TCPObject: a line received by Probe (").size(), 1u);
  feed(kFakeTag, {longLine + "\r\n"});
  ASSERT_EQ(recorded().size(), 4u);
  EXPECT_EQ(recorded()[0], longLine.substr(0, TCPObject::MaxLineLength));
  EXPECT_EQ(recorded()[1], "next");
  EXPECT_EQ(recorded()[2], atBound);  // its CR was the one byte past the bound
  EXPECT_EQ(recorded()[3].size(), size_t(TCPObject::MaxLineLength));
  tcp->deleteObject();

  recorded().clear();
  capture.clear();
  HTTPObject* http = makeFed<HTTPObject>("HProbe");
  char size[16];
  snprintf(size, sizeof size, "%X", unsigned(longLine.size() + 1));
  feed(kFakeTag, {"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + longLine +
                  "\n\r\n3\r\nok\n\r\n0\r\n\r\n"});
  ASSERT_EQ(recorded().size(), 2u);
  EXPECT_EQ(recorded()[0].size(), size_t(TCPObject::MaxLineLength));
  EXPECT_EQ(recorded()[1], "ok");
  EXPECT_EQ(linesWith("HTTPObject: a line received by HProbe (").size(), 1u);
  http->deleteObject();
}

// A callback that deletes or disconnects its object stops the feed; the
// rest of the event is dropped.
TEST_F(TCPObjectFeed, CallbackThatEndsItsObjectStopsTheFeed) {
  makeFed<TCPObject>("Probe");
  feed(kFakeTag, {"a\nstop\nafter1\nafter2\n"});
  EXPECT_EQ(recorded(), (std::vector<std::string>{"a", "stop"}));
  EXPECT_EQ(TCPObject::find(kFakeTag), nullptr);
  feed(kFakeTag, {"late\n"});
  EXPECT_EQ(linesWith("Got bad connected receive event.").size(), 1u);

  recorded().clear();
  TCPObject* obj = makeFed<TCPObject>("Probe");
  feed(kFakeTag, {"close\nafter\n"});
  EXPECT_EQ(recorded(), (std::vector<std::string>{"close"}));
  EXPECT_EQ(obj->getTag(), InvalidSocket);
  obj->deleteObject();

  // In a chunked body the parser goes on after the line it delivered.
  recorded().clear();
  makeFed<HTTPObject>("HProbe");
  feed(kFakeTag, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nstop\nmore\r\n0\r\n\r\n"});
  EXPECT_EQ(recorded(), (std::vector<std::string>{"stop"}));
  EXPECT_EQ(TCPObject::find(kFakeTag), nullptr);
}

// A plain split of a whole stream: lines end at LF or a zero byte, lose one
// trailing CR and are cut at the bound; the rest is the partial last line.
struct PlainSplit {
  std::vector<std::string> lines;
  std::string rest;
};
PlainSplit plainSplit(const std::string& stream) {
  PlainSplit out;
  std::string cur;
  for (char c : stream) {
    if (c == '\n' || c == 0) {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.lines.push_back(cur.substr(0, TCPObject::MaxLineLength));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.rest = cur.substr(0, TCPObject::MaxLineLength);
  return out;
}

std::string randomText(std::mt19937& rng, size_t n) {
  static const char kAlphabet[] = "abc \r\n\r\n\0xyz";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kAlphabet[rng() % (sizeof kAlphabet - 1)];
  if (rng() % 8 == 0) s.insert(rng() % (s.size() + 1), std::string(66000 + rng() % 200, 'L'));
  return s;
}

std::vector<std::string> cutRandomly(std::mt19937& rng, const std::string& stream) {
  std::vector<std::string> events;
  for (size_t at = 0; at < stream.size();) {
    size_t n = 1 + rng() % (rng() % 4 == 0 ? 3 : 1500);
    events.push_back(stream.substr(at, n));
    at += n;
  }
  return events;
}

// A random stream cut into events at random places delivers the lines of a
// plain split of the whole stream, for TCP and for a chunked HTTP body with
// random chunk sizes and extensions.
TEST_F(TCPObjectFeed, RandomCutsDeliverThePlainSplit) {
  std::mt19937 rng(78);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const std::string body = randomText(rng, 1 + rng() % 3000);
    PlainSplit want = plainSplit(body);

    recorded().clear();
    TCPObject* tcp = makeFed<TCPObject>("Probe");
    feed(kFakeTag, cutRandomly(rng, body));
    notify(kFakeTag, Disconnected);
    std::vector<std::string> expected = want.lines;
    if (!want.rest.empty()) expected.push_back(want.rest);
    expected.push_back("<disconnect>");
    EXPECT_EQ(recorded(), expected);
    tcp->deleteObject();

    std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nX-Other: 1\r\n\r\n";
    for (size_t at = 0; at < body.size();) {
      size_t n = std::min(body.size() - at, size_t(1 + rng() % 700));
      char size[32];
      snprintf(size, sizeof size, rng() % 2 ? "%zx" : "%zX", n);
      answer += size;
      if (rng() % 3 == 0) answer += ";name=value";
      answer += "\r\n" + body.substr(at, n) + "\r\n";
      at += n;
    }
    answer += "0\r\n\r\n";
    recorded().clear();
    HTTPObject* http = makeFed<HTTPObject>("HProbe");
    feed(kFakeTag, cutRandomly(rng, answer));
    EXPECT_EQ(http->getParseState(), HTTPObject::Done);
    notify(kFakeTag, Disconnected);
    EXPECT_EQ(recorded(), expected);
    http->deleteObject();
  }
}

// Creation takes a tag only from an accept on a listener, once, and only
// while onConnectRequest runs; an accept nobody takes is not adoptable later.
TEST_F(TCPObjectFeed, CreationAdoptsOnlyAcceptedTags) {
  TCPObject* listener = makeFed<TCPObject>("Listener", kFakeTag);
  Con::evaluate(
      "function Listener::onConnectRequest(%this, %addr, %tag) {"
      "  tcpObjectTestRecord(%addr);"
      "  if (!$adopt) return;"
      "  $first = new TCPObject(Adopted, %tag);"
      "  $second = new TCPObject(Twice, %tag);"
      "}");
  const NetSocket accepted = kFakeTag + 1;
  ConnectedAcceptEvent ev;
  ev.portTag = U32(kFakeTag);
  ev.connectionTag = U32(accepted);
  ev.address.netNum[0] = 127;
  ev.address.netNum[3] = 1;
  ev.address.port = 4567;

  Con::setBoolVariable("$adopt", true);
  TCPObject::processConnectedAcceptEvent(ev);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"IP:127.0.0.1:4567"}));
  TCPObject* adopted = TCPObject::find(accepted);
  ASSERT_NE(adopted, nullptr);
  EXPECT_STREQ(adopted->getName(), "Adopted");
  EXPECT_EQ(adopted->getGroup(), Sim::getTCPGroup());
  EXPECT_EQ(Sim::findObject("Twice"), nullptr);

  Con::setBoolVariable("$adopt", false);
  ev.connectionTag = U32(accepted + 1);
  TCPObject::processConnectedAcceptEvent(ev);
  EXPECT_EQ(TCPObject::find(accepted + 1), nullptr);

  capture.clear();
  auto quoted = [](NetSocket tag) { return "\"" + std::to_string(tag) + "\""; };
  const std::string owned = quoted(accepted);
  for (const std::string& args : {owned, quoted(accepted + 1), quoted(kFakeTag), std::string("12345"),
                                  std::string("-1"), std::string("\"1x\""), owned + ", 1"}) {
    SCOPED_TRACE(args);
    Con::evaluate(("$made = new TCPObject(Refused, " + args + ");").c_str());
    EXPECT_EQ(Sim::findObject("Refused"), nullptr);
  }
  EXPECT_EQ(linesWith("TCPObject::processArguments").size(), 7u);
  adopted->deleteObject();
  listener->deleteObject();
}

// Bad arguments and a socket-less object: console errors naming the object;
// an address the network layer refuses also raises onConnectFailed.
TEST_F(TCPObjectFeed, BadArgumentsReportTheObject) {
  auto* obj = make<TCPObject>("Sock");
  Con::evaluate("function Sock::onConnectFailed(%this) { tcpObjectTestRecord(\"failed\"); }");
  for (const char* port : {"0", "65536", "abc", "80x", ""}) {
    capture.clear();
    call(obj, "listen", port);
    EXPECT_EQ(linesWith("TCPObject::listen - Sock (").size(), 1u) << port;
    EXPECT_EQ(obj->getTag(), InvalidSocket);
  }
  capture.clear();
  call(obj, "send", "text");
  EXPECT_EQ(linesWith("TCPObject::send - Sock (").size(), 1u);
  capture.clear();
  call(obj, "connect", "127.0.0.1:99999");
  EXPECT_EQ(linesWith("TCPObject::connect - Sock (").size(), 1u);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"failed"}));
  EXPECT_EQ(obj->getTag(), InvalidSocket);
}

// An address that could carry a header of its own, or a request that would
// not fit, is refused before anything connects.
TEST_F(TCPObjectFeed, HttpRefusesUnsafeAddressesAndOversizedRequests) {
  auto* web = make<HTTPObject>("Web");
  const std::string longPath = "/" + std::string(8200, 'p');
  const std::string escapedLong = "/" + std::string(3000, ' ');  // 3 bytes each once escaped
  struct Refusal {
    const char* address;
    std::string path;
  } refusals[] = {{"127.0.0.1:80\r\nX-Injected: 1", "/"},
                  {"127.0.0.1:80\n", "/"},
                  {"exa mple:80", "/"},
                  {"host\x7f", "/"},
                  {"", "/"},
                  {"127.0.0.1:80", longPath},
                  {"127.0.0.1:80", escapedLong}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.address);
    capture.clear();
    call(web, "get", r.address, r.path.c_str());
    EXPECT_EQ(linesWith("HTTPObject::get - Web (").size(), 1u);
    EXPECT_EQ(web->getTag(), InvalidSocket);
  }
  capture.clear();
  call(web, "post", "a\rb", "/", "", "x=1");
  EXPECT_EQ(linesWith("HTTPObject::post - Web (").size(), 1u);
  EXPECT_EQ(HTTPObject::hostOf("IP:127.0.0.1:8080"), "127.0.0.1");
  EXPECT_EQ(HTTPObject::hostOf("example.com:80"), "example.com");
  EXPECT_EQ(HTTPObject::hostOf("example.com"), "example.com");
}

TEST(TCPObjectEncode, URLEncodeString) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"AZaz09", "AZaz09"},
      {":/.?=_-$(){}~&", ":/.?=_-$(){}~&"},
      {"a b  c", "a+b++c"},
      {"\xc3\xa9", "%C3%A9"},
      {"+%#\"'@!*,;<>[]\\^`|", "%2B%25%23%22%27%40%21%2A%2C%3B%3C%3E%5B%5D%5C%5E%60%7C"},
      {"\t\r\n\x7f", "%09%0D%0A%7F"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TCPObject::URLEncodeString(c.in), c.out) << c.in;
}

}  // namespace tcpObjectTest
