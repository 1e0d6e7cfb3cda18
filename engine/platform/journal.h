#pragma once
// The journal: a file that records everything non-deterministic that enters
// the program (platform events and the few values taken from outside), so
// that a run can be replayed.
//
// File layout: no header. Each dispatched platform event is written as its
// record (type u16, size u16, payload), immediately followed by the values
// that arose while it was being handled (seeds, socket tags, send results,
// journaled scripts), each in its own fixed-width form. Values that arise
// before the first event follow the start of recording directly. Playback
// hands one record per main-loop pass to the application and the same code
// reads the values back during its dispatch, so they are always read while
// the event they belong to is handled.
#include "platform/event.h"
#include "platform/types.h"

class Stream;

namespace Journal {

// Largest record playback accepts (a packet record is the largest the
// program writes).
constexpr U32 MaxRecordSize = 3076;

// Starts recording into the file (saveJournal); `shownName` is the name an
// error gives (the script's own, before expansion), by default `path`.
bool record(const char* path, const char* shownName = nullptr);
// Starts playback of the file (playJournal); with breakAtEnd the program
// quits when the journal runs out.
bool play(const char* path, bool breakAtEnd, const char* shownName = nullptr);
// Closes the journal stream and sets the mode back to none.
void stop();

bool isRecording();
bool isPlaying();

// Writes one dispatched record (recording only).
void writeEvent(const Event& event);
// Main-loop step: replays one record (playback only).
void processPlayback();

// Values: in recording they are written; in playback the recorded one is
// read. A read that fails (the journal ran out or is damaged) gives false,
// prints an error and ends playback at the next step.
void writeU32(U32 value);
bool readU32(U32& value);
void write(U32 size, const void* data);
bool read(U32 size, void* data);
// The stream itself, for strings and booleans (null when none is open).
Stream* getStream();

// Reads one record from `stream` into `buffer` (MaxRecordSize bytes). Ok:
// a whole, valid record; End: the stream ended before the record began;
// Damaged: a partial record, a type the program does not know or a size its
// kind does not allow (an error is printed naming the offset).
enum class ReadResult { Ok, End, Damaged };
ReadResult readRecord(Stream& stream, U8* buffer);

}  // namespace Journal
