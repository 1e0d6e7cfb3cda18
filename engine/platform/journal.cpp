#include "platform/journal.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/gameInterface.h"
#include "platform/logSink.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

namespace {

// A recording is written to a temporary file beside the journal (flushed
// after every event, so a run that crashes leaves it behind) and replaces the
// journal when recording stops or the program ends.
struct Recording {
  SafeFile file;
  ~Recording() { file.commit(); }
};
std::unique_ptr<Recording> gRecording;
// The journal played back.
std::unique_ptr<FileStream> gPlayback;
// The open one of the two; stays open until the program ends or another
// journal is opened.
Stream* gStream = nullptr;

void closeJournal() {
  gStream = nullptr;
  gRecording.reset();
  gPlayback.reset();
}
// Set when a recorded value could not be read: playback ends at the next step.
bool gPlaybackFailed = false;

U32 getMode() { return Game ? Game->getJournalMode() : GameInterface::JournalOff; }

// Playback is over: live input takes over, or with break set the program quits.
void endPlayback() {
  if (!Game) return;
  if (Game->isJournalBreakSet()) Game->setRunning(false);
  else Game->setJournalMode(GameInterface::JournalOff);
}

}  // namespace

namespace Journal {

bool record(const char* path, const char* shownName) {
  if (!Game) return false;
  closeJournal();
  gPlaybackFailed = false;
  Game->setJournalMode(GameInterface::JournalSave);
  if (!shownName) shownName = path ? path : "";
  // The mode stays at recording when the file cannot be opened; nothing is
  // written then.
  std::unique_ptr<Recording> recording(new Recording);
  if (!path || !*path || !strchr(path, '/') || !ResourceManager || !ResourceManager->isValidWriteFileName(path) ||
      !recording->file.open(path, "saveJournal")) {
    Log::errorf("saveJournal - cannot write the journal \"%s\".", shownName);
    return false;
  }
  // Typed lines and network payloads may hold passwords: owner only, as the
  // temporary file is from its creation.
  recording->file.setPrivate();
  gRecording = std::move(recording);
  gStream = &gRecording->file.stream();
  return true;
}

bool play(const char* path, bool breakAtEnd, const char* shownName) {
  if (!Game) return false;
  closeJournal();
  gPlayback.reset(new FileStream);
  gPlaybackFailed = false;
  Game->setJournalMode(GameInterface::JournalPlay);
  Game->setJournalBreak(breakAtEnd);
  if (!shownName) shownName = path ? path : "";
  // A journal that does not open ends playback at the first step.
  if (!path || !*path || !gPlayback->open(path, File::Read)) {
    Log::errorf("playJournal - cannot read the journal \"%s\".", shownName);
    gPlayback.reset();
    return false;
  }
  gStream = gPlayback.get();
  return true;
}

void stop() {
  closeJournal();
  gPlaybackFailed = false;
  if (Game) {
    Game->setJournalMode(GameInterface::JournalOff);
    Game->setJournalBreak(false);
  }
}

bool isRecording() { return getMode() == GameInterface::JournalSave; }
bool isPlaying() { return getMode() == GameInterface::JournalPlay; }

Stream* getStream() { return gStream; }

void writeEvent(const Event& event) {
  if (!isRecording() || !gStream) return;
  // Header field by field, then the payload as laid out in the record.
  gStream->write(event.type);
  gStream->write(event.size);
  if (event.size > sizeof(Event))
    gStream->write(U32(event.size - sizeof(Event)), reinterpret_cast<const U8*>(&event) + sizeof(Event));
  // Kept on disk at once, so a run that crashes leaves its journal behind.
  if (gRecording) static_cast<FileStream&>(*gStream).flush();
}

ReadResult readRecord(Stream& stream, U8* buffer) {
  U32 offset = stream.getPosition();
  U16 type = 0, size = 0;
  // Nothing at all left is the journal's end; a lone byte is not.
  if (offset >= stream.getStreamSize()) return ReadResult::End;
  if (!stream.read(&type) || !stream.read(&size)) {
    Log::errorf("Journal: damaged record at offset %u (cut short).", offset);
    return ReadResult::Damaged;
  }
  const EventSizeLimits& limits = getEventSizeLimits(type);
  if (type > LastEventType || size < limits.minSize || size > limits.maxSize || size > MaxRecordSize) {
    Log::errorf("Journal: damaged record at offset %u (type %u, size %u).", offset, unsigned(type), unsigned(size));
    return ReadResult::Damaged;
  }
  Event header{type, size};
  memcpy(buffer, &header, sizeof header);
  if (size > sizeof(Event) && !stream.read(U32(size - sizeof(Event)), buffer + sizeof(Event))) {
    Log::errorf("Journal: damaged record at offset %u (cut short).", offset);
    return ReadResult::Damaged;
  }
  if (!isEventRecordValid(*reinterpret_cast<const Event*>(buffer))) {
    Log::errorf("Journal: damaged record at offset %u (type %u, size %u).", offset, unsigned(type), unsigned(size));
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

void processPlayback() {
  if (!isPlaying()) return;
  if (!gStream || gPlaybackFailed) {
    endPlayback();
    return;
  }
  alignas(8) U8 buffer[MaxRecordSize];
  ReadResult result = readRecord(*gStream, buffer);
  if (result != ReadResult::Ok) {
    if (result == ReadResult::Damaged) Log::errorf("Journal: playback stopped.");
    endPlayback();
    return;
  }
  const Event& event = *reinterpret_cast<const Event*>(buffer);
  if (Game->isJournalBreakSet() && gStream->getPosition() == gStream->getStreamSize())
    PlatformAssert::debugBreak();
  Game->processEvent(event);
}

void writeU32(U32 value) {
  if (isRecording() && gStream) gStream->write(value);
}

bool readU32(U32& value) {
  U8 b[4];
  if (!read(4, b)) return false;
  value = U32(b[0]) | U32(b[1]) << 8 | U32(b[2]) << 16 | U32(b[3]) << 24;
  return true;
}

void write(U32 size, const void* data) {
  if (isRecording() && gStream && size) gStream->write(size, data);
}

bool read(U32 size, void* data) {
  if (!isPlaying()) return false;
  if (gStream && !gPlaybackFailed && gStream->read(size, data)) return true;
  if (!gPlaybackFailed)
    Log::errorf("Journal: a recorded value is missing at offset %u; playback stopped.",
                gStream ? gStream->getPosition() : 0u);
  gPlaybackFailed = true;
  return false;
}

}  // namespace Journal
