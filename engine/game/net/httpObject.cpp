/*
 * Sends one HTTP request over a TCP connection and turns the answer into body lines. get and post
 * both go through start, which checks and builds the request before it touches the current
 * connection, then connects; onConnected sends it. Received bytes enter through onReceive, which
 * keeps body reads inside the current chunk, and the lines split from them reach onLine, where
 * mParseState moves from status line to headers to body. With chunked coding the state alternates
 * between chunk size and body until a size of zero ends the answer.
 */
#include "game/net/httpObject.h"

#include <array>
#include <cstring>
#include <strings.h>

#include "console/console.h"

IMPLEMENT_CONOBJECT(HTTPObject);

namespace {

// True for the bytes a URL carries as "%XX".
const std::array<bool, 256>& escapeTable() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    // Covering the control bytes below space means a CR or LF in a path or query cannot end the
    // request line early.
    for (U32 c = 0; c < 256; ++c) t[c] = c <= 32 || c >= 0x80;
    for (const char* p = "\"#$%&'+-_~"; *p; ++p) t[U8(*p)] = true;
    return t;
  }();
  return table;
}

// Bytes listed in kept pass through even when the table marks them, so a query's existing escapes
// survive. The text "a%20b c" becomes "a%2520b%20c" as a path but "a%20b%20c" as a query. Null
// gives an empty string.
std::string escapeWith(const char* text, const char* kept) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::array<bool, 256>& table = escapeTable();
  std::string out;
  for (const U8* p = reinterpret_cast<const U8*>(text ? text : ""); *p; ++p) {
    if (!table[*p] || strchr(kept, *p)) {
      out += char(*p);
    } else {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 15];
    }
  }
  return out;
}

// The value of one chunk-size character, or -1 for the one that ends it.
S32 chunkDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

HTTPObject::HTTPObject() = default;
HTTPObject::~HTTPObject() = default;

std::string HTTPObject::escapePath(const char* path) { return escapeWith(path, ""); }
std::string HTTPObject::escapeQuery(const char* query) { return escapeWith(query, "&+%"); }

std::string HTTPObject::hostOf(const char* address) {
  if (strncasecmp(address, "ip:", 3) == 0) address += 3;
  const char* colon = strchr(address, ':');
  return colon ? std::string(address, size_t(colon - address)) : std::string(address);
}

void HTTPObject::clearTexts() {
  mAddress.clear();
  mPath.clear();
  mQuery.clear();
  mHasQuery = false;
  mPostText.clear();
  mRequest.clear();
}

//-----------------------------------------------------------------------------
// Requests

bool HTTPObject::start(const char* method, const char* address, const char* path, const char* query,
                       const char* postText) {
  const char* who = postText ? "post" : "get";
  // The address becomes the Host header: a byte that could end the line
  // or the header's word would let it carry headers of its own.
  for (const U8* p = reinterpret_cast<const U8*>(address); *p; ++p)
    if (*p < 33 || *p == 127) {
      Con::errorf("HTTPObject::%s - %s: the address holds a space or control byte; nothing was sent.", who,
                  describe().c_str());
      return false;
    }
  if (!*address) {
    Con::errorf("HTTPObject::%s - %s: no address.", who, describe().c_str());
    return false;
  }
  // Built in a local string, so a refusal leaves a request already under way, and its texts, as
  // they were.
  std::string request = method;
  request += ' ';
  request += escapePath(path);
  if (query) {
    request += '?';
    request += escapeQuery(query);
  }
  request += " HTTP/1.1\r\nHost: ";
  request += hostOf(address);
  request += "\r\nConnection: close\r\n";
  if (postText) {
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: ";
    request += std::to_string(strlen(postText));
    request += "\r\n";
  }
  request += "\r\n";
  // Only the head is measured, and 8191 bytes is the most that passes. The post text is added
  // afterwards and has no limit here.
  if (request.size() >= MaxRequestHead) {
    Con::errorf("HTTPObject::%s - %s: the request would be %u bytes, more than %u; nothing was sent.", who,
                describe().c_str(), unsigned(request.size()), unsigned(MaxRequestHead - 1));
    return false;
  }
  if (postText) request += postText;

  // Order matters: clearTexts also empties mRequest, so it must run before the new request is
  // stored, and connect comes last, when the texts and parser state are ready for its callbacks.
  disconnect();
  clearTexts();
  mSavedLine.clear();
  mAddress = address;
  mPath = path;
  mHasQuery = query != nullptr;
  if (query) mQuery = query;
  if (postText) mPostText = postText;
  mRequest = std::move(request);
  mParseState = StatusLine;
  mChunked = false;
  mChunkRemaining = 0;
  connect(address);
  return true;
}

bool HTTPObject::get(const char* address, const char* path, const char* query) {
  return start("GET", address, path, query, nullptr);
}

bool HTTPObject::post(const char* address, const char* path, const char* query, const char* postText) {
  // start takes a null post text to mean a request without a body, so null becomes an empty string
  // here and goes out with a Content-Length of 0.
  return start("POST", address, path, query && *query ? query : nullptr, postText ? postText : "");
}

//-----------------------------------------------------------------------------
// Connection

void HTTPObject::onConnected() {
  mParseState = StatusLine;
  mChunked = false;
  mChunkRemaining = 0;
  mSavedLine.clear();
  const NetSocket tag = mTag;
  SimObjectPtr<HTTPObject> alive(this);
  Parent::onConnected();
  // The script's onConnected may have deleted, closed or reconnected us.
  if (!alive || mTag != tag || mRequest.empty()) return;
  send(reinterpret_cast<const U8*>(mRequest.data()), U32(mRequest.size()), "onConnected");
}

void HTTPObject::onConnectFailed() {
  // Cleared before the parent's handling, so that a new request started from there keeps its
  // texts; onDisconnect uses the same order.
  clearTexts();
  Parent::onConnectFailed();
}

void HTTPObject::onDisconnect() {
  clearTexts();
  Parent::onDisconnect();
}

//-----------------------------------------------------------------------------
// The answer

U32 HTTPObject::receiveLimited(const U8* bytes, U32 n) { return splitLine(bytes, n); }

// Returns how many bytes were used, which can be fewer than were given, so the rest can be read
// under a new state. Without chunked coding the body has no counted end here; it lasts as long as
// data comes in.
U32 HTTPObject::onReceive(const U8* bytes, U32 length) {
  if (mParseState == Done) return length;
  if (mParseState == Body && mChunked && mChunkRemaining == 0) mParseState = ChunkSize;
  if (mParseState != Body) return splitLine(bytes, length);

  const NetSocket tag = mTag;
  SimObjectPtr<HTTPObject> alive(this);
  if (mChunked && length >= mChunkRemaining) {
    // Only the chunk's own bytes are offered: with 10 left in the chunk and 25 received, the
    // splitter sees 10, and the next size line is not taken for body text.
    U32 consumed = receiveLimited(bytes, mChunkRemaining);
    // Delivering a line can delete the object or change its connection, after which the members
    // must not be touched or belong to another answer.
    if (!alive || mTag != tag) return consumed;
    mChunkRemaining -= consumed;
    if (mChunkRemaining == 0) {
      // The chunk ended inside a line: its start waits for the next chunk.
      mSavedLine = std::move(mLine);
      mLine.clear();
      mParseState = ChunkSize;
    }
    return consumed;
  }
  U32 consumed = splitLine(bytes, length);
  // Here length is below mChunkRemaining, so the subtraction cannot reach zero or wrap.
  if (alive && mTag == tag && mChunked) mChunkRemaining -= consumed;
  return consumed;
}

void HTTPObject::onLine(const char* line) {
  switch (mParseState) {
    case StatusLine:
      // The status code is not examined, so the body of an error answer is delivered like any
      // other.
      mParseState = Headers;
      return;
    case Headers:
      if (strcasecmp(line, "transfer-encoding: chunked") == 0)
        mChunked = true;
      else if (!*line)
        mParseState = mChunked ? ChunkSize : Body;
      return;
    case ChunkSize: {
      if (!*line) return;  // the line end after a chunk's data
      U64 size = 0;
      // Reading stops at the first character that is no digit, such as the semicolon before an
      // extension: "1A;x" gives 1, then 1 * 16 + 10 = 26. Testing the limit after each digit keeps
      // the 64-bit sum from overflowing.
      for (const char* p = line; chunkDigit(*p) >= 0; ++p) {
        size = size * 16 + U64(chunkDigit(*p));
        if (size > 0xFFFFFFFFull) {
          Con::warnf("HTTPObject: %s received a chunk size that does not fit 32 bits; the answer ends there.",
                     describe().c_str());
          mParseState = Done;
          mSavedLine.clear();
          return;
        }
      }
      // Puts back the line start parked at the chunk boundary, so the next chunk's bytes continue
      // it: "hel" and then "lo" become one line "hello".
      mLine = std::move(mSavedLine);
      mSavedLine.clear();
      if (size != 0) {
        mChunkRemaining = U32(size);
        mParseState = Body;
        return;
      }
      mParseState = Done;
      if (mLine.empty()) return;
      // The body may end without a line end, so what is left goes out as a last line. It is
      // swapped out first, leaving mLine empty during delivery.
      PartialLine last;
      std::swap(last, mLine);
      deliverLine(std::move(last.bytes), last.dropped != 0);
      return;
    }
    default:
      Parent::onLine(line);
      return;
  }
}
