/*
 * Holds a whole text in mBuffer and scans it with one read position, building one token at a time
 * in mToken. advanceToken() does the scanning; regressToken() and findToken() set the position
 * first and then call it. Line numbers are not derived from the position during a scan but kept
 * beside it, so code that moves mPosition has to set mLine as well.
 */
#include "core/tokenizer.h"

#include <strings.h>

#include "core/fileStream.h"
#include "core/stream.h"
#include "core/wholeFile.h"
#include "platform/logSink.h"

Tokenizer::Tokenizer() { reset(); }

bool Tokenizer::openFile(const char* fileName) {
  FileStream file;
  if (!fileName || !file.open(fileName, File::Read)) {
    // A failed open also drops the text loaded before, so no tokens of the old file can be read
    // under the new name.
    mBuffer.clear();
    mFileName = fileName ? fileName : "";
    reset();
    return false;
  }
  return readAll(&file, fileName);
}

bool Tokenizer::openFile(Stream* stream) { return readAll(stream, "stream"); }

bool Tokenizer::readAll(Stream* stream, const char* name) {
  mBuffer.clear();
  mFileName = name;
  reset();
  if (!stream) return false;
  WholeFile::Text whole;
  if (WholeFile::read(*stream, whole, "Tokenizer::openFile", name) != WholeFile::Result::Ok) return false;
  mBuffer.assign(whole.c_str(), whole.c_str() + whole.size);
  return true;
}

void Tokenizer::reset() {
  mPosition = 0;
  mLine = 0;
  mStart = mStartLine = 0;
  mPrevStart = mPrevStartLine = 0;
  mToken.clear();
}

void Tokenizer::skipLineEnds() {
  const U32 size = U32(mBuffer.size());
  while (mPosition < size && atLineEnd(mPosition)) {
    // CR LF counts once, at its LF: a run of CR LF CR adds 2 lines.
    if (mBuffer[mPosition] == '\n' || mPosition + 1 >= size || mBuffer[mPosition + 1] != '\n') ++mLine;
    ++mPosition;
  }
}

// Counts from the start of the text with the same rule as skipLineEnds(), so a jump gives the line
// number that a scan would have reached.
U32 Tokenizer::lineAt(U32 pos) const {
  U32 line = 0;
  for (U32 i = 0; i < pos && i < mBuffer.size(); ++i)
    if (mBuffer[i] == '\n' || (mBuffer[i] == '\r' && (i + 1 >= mBuffer.size() || mBuffer[i + 1] != '\n'))) ++line;
  return line;
}

// Appends to mToken instead of replacing it, so a"b c"d is read as the single token ab cd. Two
// slashes inside the quotes are plain text, since the comment test never sees them.
void Tokenizer::readQuoted() {
  const U32 size = U32(mBuffer.size());
  const U32 quoteLine = mLine;
  ++mPosition;
  while (mPosition < size && mBuffer[mPosition] != '"' && !atLineEnd(mPosition)) mToken += mBuffer[mPosition++];
  if (mPosition >= size) {
    Log::errorf("End of file before quote closed.  Quote started: (%s: %d)", mFileName.c_str(), quoteLine + 1);
  } else if (atLineEnd(mPosition)) {
    // The quote ends here; the line end is left for the next scan.
    Log::errorf("End of line reached before end of quote.  Quote started: (%s: %d)", mFileName.c_str(),
                quoteLine + 1);
  } else {
    ++mPosition;
  }
}

bool Tokenizer::advanceToken(bool crossLines, bool assertAvailable) {
  mToken.clear();
  // Saved before mStart moves on, because regressToken() scans again from here.
  mPrevStart = mStart;
  mPrevStartLine = mStartLine;
  mStart = mPosition;
  mStartLine = mLine;

  const U32 size = U32(mBuffer.size());
  bool done = false;
  while (mPosition < size && !done) {
    char c = mBuffer[mPosition];
    if (c == ' ' || c == '\t') {
      ++mPosition;
      done = !mToken.empty();
    } else if (c == '\r' || c == '\n') {
      // The line end is not consumed when it stops the scan, so calls with crossLines false keep
      // stopping here until one may cross.
      if (!mToken.empty() || !crossLines) done = true;
      else skipLineEnds();
    } else if (c == '"') {
      readQuoted();
      // An unclosed quote ends the token where the quote was cut off.
      done = mPosition >= size || atLineEnd(mPosition);
    } else if (c == '/' && mPosition + 1 < size && mBuffer[mPosition + 1] == '/') {
      while (mPosition < size && !atLineEnd(mPosition)) ++mPosition;
      done = !mToken.empty();
    } else {
      mToken += c;
      ++mPosition;
    }
  }

  if (assertAvailable && mToken.empty())
    Log::errorf("Error parsing: %s at or around line: %d", mFileName.c_str(), mLine + 1);
  return !mToken.empty();
}

bool Tokenizer::regressToken(bool crossLines) {
  // Only one earlier start is remembered, which is enough for a single step back.
  mPosition = mPrevStart;
  mLine = mPrevStartLine;
  return advanceToken(crossLines, false);
}

bool Tokenizer::tokenICmp(const char* text) const { return text && strcasecmp(mToken.c_str(), text) == 0; }

bool Tokenizer::findToken(U32 start, const char* text) {
  if (start > mBuffer.size()) start = U32(mBuffer.size());
  // The saved starts move too, so a later regressToken() cannot return to a place from before the
  // jump.
  mPosition = mStart = mPrevStart = start;
  mLine = mStartLine = mPrevStartLine = lineAt(start);
  while (advanceToken(true, false))
    if (tokenICmp(text)) return true;
  return false;
}
