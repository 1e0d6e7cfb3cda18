#pragma once
// A minimal HTTP/1.1 client for scripts on top of TCPObject: it connects,
// sends one request once the connection is up, skips the answer's status
// line and headers, undoes chunked transfer coding and hands the body to the
// script line by line through onLine.
#include <string>

#include "game/net/tcpObject.h"

class HTTPObject : public TCPObject {
  typedef TCPObject Parent;

 public:
  enum ParseState : S32 { StatusLine = 0, Headers = 1, ChunkSize = 2, Body = 3, Done = 4 };
  // The request before its body (request line and headers) must fit this.
  static constexpr U32 MaxRequestHead = 8192;

  HTTPObject();
  ~HTTPObject() override;
  DECLARE_CONOBJECT(HTTPObject);

  U32 onReceive(const U8* bytes, U32 length) override;
  void onLine(const char* line) override;
  void onConnected() override;
  void onConnectFailed() override;
  void onDisconnect() override;
  // The line splitting over the first n bytes only.
  virtual U32 receiveLimited(const U8* bytes, U32 n);

  // A GET of path (with the query when one is given) from address; false
  // (with a console error, nothing connected) when the address or the
  // request is refused.
  bool get(const char* address, const char* path, const char* query);
  // A POST of the form text; an empty query is none.
  bool post(const char* address, const char* path, const char* query, const char* postText);

  S32 getParseState() const { return mParseState; }

  // The "%XX" escapes of a path; in a query "&", "+" and "%" are kept.
  static std::string escapePath(const char* path);
  static std::string escapeQuery(const char* query);
  // The Host header's text for an address: up to its first colon, after
  // any "IP:" prefix.
  static std::string hostOf(const char* address);

 private:
  // Builds the request and connects; method is "GET" or "POST".
  bool start(const char* method, const char* address, const char* path, const char* query, const char* postText);
  void clearTexts();

  S32 mParseState = StatusLine;
  bool mChunked = false;
  U32 mChunkRemaining = 0;
  std::string mAddress;
  std::string mPath;
  std::string mQuery;
  bool mHasQuery = false;
  std::string mPostText;
  // The whole request, built by get or post, sent from onConnected.
  std::string mRequest;
  // A body line that a chunk boundary cut, parked while the next chunk
  // size line is read.
  PartialLine mSavedLine;
};
