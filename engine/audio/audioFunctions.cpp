// The audio script functions and the table of OpenAL parameter names that
// scripts use ("AL_GAIN", "AL_POSITION", ...).
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "audio/audioFunctions.h"
#include "audio/openAL.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/resManager.h"
#include "math/mMatrix.h"

// ---- the AL enum-name table

namespace {

// One row ties the name a script writes to its OpenAL value. The flags say which objects take it
// (Source, Listener, Context), whether it can be read or written, and the shape of its value; the
// Context rows carry no shape, since they are read as text.
struct ALEnumRow {
  const char* name;
  ALenum value;
  U32 flags;
};

using namespace AudioEnumFlags;

// The flags decide which script functions accept a name, so a wrong flag here sends a value
// through the wrong OpenAL call. AL_ORIENTATION carries Float6 and not Float3, which is why
// alListener3f refuses it.
const ALEnumRow kALEnums[] = {
    {"AL_GAIN", AL_GAIN, Source | Listener | Get | Set | Float},
    {"AL_GAIN_LINEAR", AL_GAIN_LINEAR, Source | Listener | Get | Set | Float},
    {"AL_PITCH", AL_PITCH, Source | Get | Set | Float},
    {"AL_REFERENCE_DISTANCE", AL_REFERENCE_DISTANCE, Source | Get | Set | Float},
    {"AL_MAX_DISTANCE", AL_MAX_DISTANCE, Source | Get | Set | Float},
    {"AL_CONE_OUTER_GAIN", AL_CONE_OUTER_GAIN, Source | Get | Set | Float},
    {"AL_POSITION", AL_POSITION, Source | Listener | Get | Set | Float3},
    {"AL_DIRECTION", AL_DIRECTION, Source | Get | Set | Float3},
    {"AL_VELOCITY", AL_VELOCITY, Source | Listener | Get | Set | Float3},
    {"AL_ORIENTATION", AL_ORIENTATION, Listener | Set | Float6},
    {"AL_CONE_INNER_ANGLE", AL_CONE_INNER_ANGLE, Source | Get | Set | Int},
    {"AL_CONE_OUTER_ANGLE", AL_CONE_OUTER_ANGLE, Source | Get | Set | Int},
    {"AL_LOOPING", AL_LOOPING, Source | Get | Set | Int},
    {"AL_VENDOR", AL_VENDOR, Context | Get},
    {"AL_VERSION", AL_VERSION, Context | Get},
    {"AL_RENDERER", AL_RENDERER, Context | Get},
    {"AL_EXTENSIONS", AL_EXTENSIONS, Context | Get},
};

}  // namespace

// Finds a name, ignoring case, among the rows that carry every bit of the mask; extra bits in the
// row do no harm. "al_gain" with Source | Set | Float gives AL_GAIN, while "AL_PITCH" with
// Listener | Set | Float gives -1 because its row lacks Listener. Callers must test for -1 before
// passing the result on.
ALenum alxLookupEnum(const char* name, U32 mask) {
  if (!name) return -1;
  for (const ALEnumRow& row : kALEnums)
    if ((row.flags & mask) == mask && strcasecmp(row.name, name) == 0) return row.value;
  return -1;
}

// ---- argument reading

namespace {

// Sound files are made into buffers by AudioBuffer::find, never by loading.
ResourceInstance* constructNothing(Stream&) { return nullptr; }

// Handles are printed as signed integers (the looping bit is the sign):
// either form reads back to the same bits.
AudioHandle handleArg(const char* text) { return AudioHandle(U64(std::strtoll(text ? text : "", nullptr, 10))); }

// Reads the leading decimal digits and ignores the rest: "45.9" gives 45, and text with no leading
// number gives 0, as does null.
S32 intArg(const char* text) { return S32(std::strtol(text ? text : "", nullptr, 10)); }

F32 floatArg(const char* text) { return F32(std::atof(text ? text : "")); }

// "x y z"; missing numbers are 0.
void vectorArg(const char* text, F32& x, F32& y, F32& z) {
  // sscanf leaves the outputs it does not reach untouched, so they are cleared first: "1 2" gives
  // 1, 2, 0. Only blanks may separate the numbers; "1,2,3" stops at the comma and gives 1, 0, 0.
  x = y = z = 0.0f;
  if (text) std::sscanf(text, "%g %g %g", &x, &y, &z);
}

// The position goes into elements 3, 7 and 11, the last entry of each of the first three rows of
// four; the other elements stay as the constructor set them.
Matrix4F transformAt(F32 x, F32 y, F32 z) {
  Matrix4F m(true);
  m.m[3] = x;
  m.m[7] = y;
  m.m[11] = z;
  return m;
}

// Three values as "%7.3f" each, joined by blanks, however large they are.
const char* vectorText(F32 x, F32 y, F32 z) {
  // A first pass with no buffer only measures. Each value takes at least 7 characters, so 1, 2, 3
  // needs 23 with the two blanks, and 24 bytes with the terminator that snprintf leaves out of its
  // count.
  int n = std::snprintf(nullptr, 0, "%7.3f %7.3f %7.3f", x, y, z);
  if (n < 0) return "0 0 0";
  char* buffer = Con::getReturnBuffer(U32(n) + 1);
  std::snprintf(buffer, size_t(n) + 1, "%7.3f %7.3f %7.3f", x, y, z);
  return buffer;
}

}  // namespace

// ---- opening and closing

// Opens OpenAL on the default device; the first success registers the sound
// file extensions with the resource manager.
ConsoleFunction(OpenALInitDriver, bool, 0, 0, "") {
  // Kept across calls, so closing the driver and opening it again does not register the extensions
  // twice.
  static bool registered = false;
  if (!OpenALInit()) return false;
  // Without a resource manager the flag stays false, and a later successful call registers the
  // extensions then.
  if (!registered && ResourceManager) {
    ResourceManager->registerExtension(".wav", constructNothing);
    ResourceManager->registerExtension(".ogg", constructNothing);
    registered = true;
  }
  return true;
}

// Callable from scripts but does nothing; the extensions are registered by OpenALInitDriver.
ConsoleFunction(OpenALRegisterExtensions, void, 0, 0, "") {}

ConsoleFunction(OpenALShutdownDriver, void, 0, 0, "") { OpenALShutdownDriver(); }

// ---- sounds

// (profile [, x, y, z]) or (description, file name [, x, y, z]): a sound made
// and not started; 0 when none could be made.
ConsoleFunction(alxCreateSource, S32, 1, 5, "") {
  AudioProfile* profile = nullptr;
  // The first argument is tried as a profile, then as a description, and that decides what the
  // remaining arguments mean. argv[0] is not an argument, so argc is one more than the number the
  // script passed.
  if (Sim::findObject(argv[1], profile)) {
    // With a profile alone no transform is passed at all, which differs from passing one at 0, 0,
    // 0. Once x is given, missing y and z become 0.
    if (argc == 2) return S32(alxCreateSourceFromProfile(profile));
    Matrix4F m = transformAt(floatArg(argv[2]), argc > 3 ? floatArg(argv[3]) : 0.0f,
                             argc > 4 ? floatArg(argv[4]) : 0.0f);
    return S32(alxCreateSourceFromProfile(profile, &m));
  }
  AudioDescription* description = nullptr;
  if (Sim::findObject(argv[1], description)) {
    if (argc <= 3) return S32(alxCreateSource(description, argc == 3 ? argv[2] : ""));
    // The file name takes argv[2], so the coordinates sit one place later than in the profile
    // form.
    Matrix4F m = transformAt(floatArg(argv[3]), argc > 4 ? floatArg(argv[4]) : 0.0f,
                             argc > 5 ? floatArg(argv[5]) : 0.0f);
    return S32(alxCreateSource(description, argv[2], &m));
  }
  Con::printf("Unable to locate audio profile/description '%s'", argv[1]);
  return 0;
}

// (handle) starts a created sound; (profile [, "x y z" | x, y, z]) plays a
// profile at a position. A lone number is always taken as a handle.
ConsoleFunction(alxPlay, S32, 1, 4, "") {
  // A name that starts with digits also reads as a number: "3dHum" becomes handle 3 and is never
  // looked up as a profile.
  if (argc == 2) {
    AudioHandle handle = handleArg(argv[1]);
    if (handle != NULL_AUDIOHANDLE) return S32(alxPlayHandle(handle));
  }
  AudioProfile* profile = nullptr;
  if (!Sim::findObject(argv[1], profile)) {
    Con::printf("Unable to locate audio profile '%s'", argv[1]);
    return 0;
  }
  // Only one vector string or exactly three numbers set the position. With two numbers argc is 4,
  // neither branch runs and the position stays 0, 0, 0. Unlike alxCreateSource, a transform is
  // passed in every case.
  F32 x = 0.0f, y = 0.0f, z = 0.0f;
  if (argc == 3)
    vectorArg(argv[2], x, y, z);
  else if (argc == 5) {
    x = floatArg(argv[2]);
    y = floatArg(argv[3]);
    z = floatArg(argv[4]);
  }
  Matrix4F m = transformAt(x, y, z);
  return S32(alxPlayProfile(profile, &m));
}

ConsoleFunction(alxStop, void, 1, 1, "") {
  AudioHandle handle = handleArg(argv[1]);
  if (handle != NULL_AUDIOHANDLE) alxStop(handle);
}

ConsoleFunction(alxStopAll, void, 0, 0, "") { alxStopAll(); }

// Up to four arguments are accepted, but only the first is read.
ConsoleFunction(alxIsPlaying, bool, 1, 4, "") {
  AudioHandle handle = handleArg(argv[1]);
  return handle != NULL_AUDIOHANDLE && alxIsPlaying(handle);
}

// ---- source parameters

ConsoleFunction(alxSourcef, void, 3, 3, "") {
  // The mask also checks the type: "AL_LOOPING" is an Int row and is refused here, and must go
  // through alxSourcei.
  ALenum e = alxLookupEnum(argv[2], Source | Set | Float);
  if (e == -1) {
    Con::errorf("cAudio_alxSourcef: invalid enum name '%s'", argv[2]);
    return;
  }
  alxSourcef(handleArg(argv[1]), e, floatArg(argv[3]));
}

ConsoleFunction(alxSource3f, void, 2, 5, "") {
  ALenum e = alxLookupEnum(argv[2], Source | Set | Float3);
  if (e == -1) {
    Con::errorf("cAudio_alxSource3f: invalid enum name '%s'", argv[2]);
    return;
  }
  F32 x = 0.0f, y = 0.0f, z = 0.0f;
  // The name takes argv[2], so argc is 4 for one "x y z" string and 6 for three separate numbers.
  // Two numbers give 5 and are reported as an error, not filled up with zeros.
  if (argc == 4) {
    vectorArg(argv[3], x, y, z);
  } else if (argc == 6) {
    x = floatArg(argv[3]);
    y = floatArg(argv[4]);
    z = floatArg(argv[5]);
  } else {
    Con::errorf("cAudio_alxSource3f: wrong number of args");
    return;
  }
  alxSource3f(handleArg(argv[1]), e, x, y, z);
}

ConsoleFunction(alxSourcei, void, 3, 3, "") {
  ALenum e = alxLookupEnum(argv[2], Source | Set | Int);
  if (e == -1) {
    Con::errorf("cAudio_alxSourcei: invalid enum name '%s'", argv[2]);
    return;
  }
  alxSourcei(handleArg(argv[1]), e, intArg(argv[3]));
}

ConsoleFunction(alxGetSourcef, F32, 2, 2, "") {
  ALenum e = alxLookupEnum(argv[2], Source | Get | Float);
  if (e == -1) {
    // The 0 returned below could also be a real value; only this message tells a script that the
    // name was refused.
    Con::errorf("cAudio_alxGetSourcef: invalid enum name '%s'", argv[2]);
    return 0.0f;
  }
  return alxGetSourcef(handleArg(argv[1]), e);
}

ConsoleFunction(alxGetSource3f, const char*, 2, 2, "") {
  ALenum e = alxLookupEnum(argv[2], Source | Get | Float3);
  if (e == -1) {
    Con::errorf("cAudio_alxGetSource3f: invalid enum name '%s'", argv[2]);
    return "0 0 0";
  }
  // Cleared first, so the text still holds defined numbers if the call writes nothing. The result
  // is rounded to three decimals: 0.0004 comes back as 0.000.
  F32 x = 0.0f, y = 0.0f, z = 0.0f;
  alxGetSource3f(handleArg(argv[1]), e, &x, &y, &z);
  return vectorText(x, y, z);
}

ConsoleFunction(alxGetSourcei, S32, 2, 2, "") {
  ALenum e = alxLookupEnum(argv[2], Source | Get | Int);
  if (e == -1) {
    Con::errorf("cAudio_alxGetSourcei: invalid enum name '%s'", argv[2]);
    return 0;
  }
  return alxGetSourcei(handleArg(argv[1]), e);
}

// ---- the listener

ConsoleFunction(alxListenerf, void, 2, 2, "") {
  // Only AL_GAIN and AL_GAIN_LINEAR pass this mask.
  ALenum e = alxLookupEnum(argv[1], Listener | Set | Float);
  if (e == -1) {
    Con::errorf("alxListenerf: invalid enum name '%s'", argv[1]);
    return;
  }
  alxListenerf(e, floatArg(argv[2]));
}

ConsoleFunction(alListener3f, void, 2, 4, "") {
  ALenum e = alxLookupEnum(argv[1], Listener | Set | Float3);
  if (e == -1) {
    Con::errorf("alListener3f: invalid enum name '%s'", argv[1]);
    return;
  }
  F32 x = 0.0f, y = 0.0f, z = 0.0f;
  // The listener has no handle argument, so the counts are one lower than in alxSource3f: 3 for a
  // vector string, 5 for three numbers.
  if (argc == 3) {
    vectorArg(argv[2], x, y, z);
  } else if (argc == 5) {
    x = floatArg(argv[2]);
    y = floatArg(argv[3]);
    z = floatArg(argv[4]);
  } else {
    Con::errorf("alListener3f: wrong number of arguments");
    return;
  }
  alListener3f(e, x, y, z);
}

ConsoleFunction(alxGetListenerf, F32, 1, 1, "") {
  ALenum e = alxLookupEnum(argv[1], Listener | Get | Float);
  if (e == -1) {
    Con::errorf("alxGetListenerf: invalid enum name '%s'", argv[1]);
    return 0.0f;
  }
  return alxGetListenerf(e);
}

ConsoleFunction(alGetListener3f, const char*, 1, 1, "") {
  ALenum e = alxLookupEnum(argv[1], Listener | Get | Float3);
  if (e == -1) {
    Con::errorf("alGetListener3f: invalid enum name '%s'", argv[1]);
    return "0 0 0";
  }
  F32 x = 0.0f, y = 0.0f, z = 0.0f;
  alGetListener3f(e, &x, &y, &z);
  return vectorText(x, y, z);
}

// No row carries this mask: every name is refused.
ConsoleFunction(alGetListeneri, S32, 1, 1, "") {
  ALenum e = alxLookupEnum(argv[1], Listener | Get | Int);
  if (e == -1) {
    Con::errorf("alGetListeneri: invalid enum name '%s'", argv[1]);
    return 0;
  }
  ALint value = 0;
  alGetListeneri(e, &value);
  return value;
}

ConsoleFunction(alGetString, const char*, 1, 1, "") {
  ALenum e = alxLookupEnum(argv[1], Context | Get);
  if (e == -1) {
    Con::errorf("alGetString: invalid enum name '%s'", argv[1]);
    return "";
  }
  const ALchar* text = alGetString(e);
  // OpenAL returns null when it cannot answer, for example for lack of a current context; strlen
  // must not see that.
  if (!text) return "";
  size_t n = strlen(text) + 1;
  // The text belongs to OpenAL, so the script gets a copy, terminator included, in the console's
  // return buffer.
  char* buffer = Con::getReturnBuffer(U32(n));
  memcpy(buffer, text, n);
  return buffer;
}

// ---- files, channels, streams

// The length of a sound file in milliseconds; 0 when it cannot be loaded.
ConsoleFunction(alxGetWaveLen, S32, 1, 1, "") {
  // This local reference holds the buffer until the function returns, so the OpenAL name taken
  // from it stays usable while its length is read.
  Resource<AudioBuffer> buffer = AudioBuffer::find(argv[1]);
  if (!buffer) return 0;
  ALuint name = buffer->getALBuffer();
  return name ? S32(alxGetWaveLen(name)) : 0;
}

ConsoleFunction(alxGetChannelVolume, F32, 1, 1, "") {
  S32 channel = intArg(argv[1]);
  // The channel count itself is already out of range. Text without a leading number reads as 0 and
  // so passes as channel 0.
  if (channel < 0 || channel >= S32(Audio::NumChannels)) {
    Con::errorf("alxGetChannelVolume: invalid channel '%d'", channel);
    return 0.0f;
  }
  return alxGetChannelVolume(channel);
}

ConsoleFunction(alxSetChannelVolume, bool, 2, 2, "") {
  S32 channel = intArg(argv[1]);
  // Checked before the volume is touched, so false with this message means nothing was changed.
  if (channel < 0 || channel >= S32(Audio::NumChannels)) {
    Con::errorf("alxSetChannelVolume: channel '%d' out of range [0, %d]", channel, S32(Audio::NumChannels));
    return false;
  }
  return alxSetChannelVolume(channel, floatArg(argv[2]));
}

ConsoleFunction(alxGetStreamPosition, F32, 1, 1, "") {
  AudioHandle handle = handleArg(argv[1]);
  // A null handle gives -1, which a script can tell from a stream standing at position 0.
  return handle == NULL_AUDIOHANDLE ? -1.0f : alxGetStreamPosition(handle);
}

ConsoleFunction(alxGetStreamDuration, F32, 1, 1, "") {
  AudioHandle handle = handleArg(argv[1]);
  return handle == NULL_AUDIOHANDLE ? -1.0f : alxGetStreamDuration(handle);
}
