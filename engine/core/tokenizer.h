#pragma once
// Splits a whole text into whitespace-separated tokens. "//" starts a comment
// to the end of the line; double quotes group a token that may hold blanks.
#include <string>
#include <vector>

#include "platform/types.h"

class Stream;

class Tokenizer {
 public:
  Tokenizer();

  // Reads the whole file; false when it cannot be opened or read.
  bool openFile(const char* fileName);
  // Reads the rest of the stream, from its position to its size.
  bool openFile(Stream* stream);

  // Reads the next token. With crossLines false, a line end stops the scan
  // (the token is then empty). With assertAvailable, an empty token is
  // reported as a parse error. True when a token was read.
  bool advanceToken(bool crossLines, bool assertAvailable = false);
  // Reads the token before the current one again.
  bool regressToken(bool crossLines);

  bool tokenAvailable() const { return !mToken.empty(); }
  const char* getToken() const { return mToken.c_str(); }
  bool tokenICmp(const char* text) const;

  // From position `start`, advances token by token (across lines) until a
  // token equals the text, ignoring case. False when the text ends first.
  bool findToken(const char* text) { return findToken(0, text); }
  bool findToken(U32 start, const char* text);

  void reset();
  bool endOfFile() const { return mPosition >= mBuffer.size(); }
  // Line of the read position, counted from 0.
  U32 getCurrentLine() const { return mLine; }
  const char* getFileName() const { return mFileName.c_str(); }

 private:
  // Reads the rest of the stream (bounded) as the text of the named file.
  bool readAll(Stream* stream, const char* name);
  bool atLineEnd(U32 pos) const { return mBuffer[pos] == '\r' || mBuffer[pos] == '\n'; }
  // Consumes a run of CR and LF characters, counting each line end in it
  // (CR LF, LF or a lone CR).
  void skipLineEnds();
  void readQuoted();
  U32 lineAt(U32 pos) const;

  std::string mFileName;
  std::vector<char> mBuffer;
  U32 mPosition = 0;
  U32 mLine = 0;
  U32 mStart = 0;  // where the scan for the current token began
  U32 mStartLine = 0;
  U32 mPrevStart = 0;
  U32 mPrevStartLine = 0;
  std::string mToken;
};
