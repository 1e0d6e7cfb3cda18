// The audio script functions: their argument counts, the OpenAL names each
// takes, their messages and neutral results, and sounds on OpenAL's null
// device.
function onExit() {}

// ---- argument counts (counting the function's name): one call below the
// least and one above the most.
function callWith(%fn, %count)
{
   %args = "";
   for (%i = 1; %i < %count; %i++)
      %args = %args @ (%i > 1 ? ", " : "") @ "\"1\"";
   eval(%fn @ "(" @ %args @ ");");
}
%table = "OpenALInitDriver 1 1|OpenALRegisterExtensions 1 1|OpenALShutdownDriver 1 1|alxCreateSource 2 6|" @
         "alxPlay 2 5|alxStop 2 2|alxStopAll 1 1|alxIsPlaying 2 5|alxSourcef 4 4|alxSource3f 3 6|alxSourcei 4 4|" @
         "alxGetSourcef 3 3|alxGetSource3f 3 3|alxGetSourcei 3 3|alxListenerf 3 3|alListener3f 3 5|" @
         "alxGetListenerf 2 2|alGetListener3f 2 2|alGetListeneri 2 2|alGetString 2 2|alxGetWaveLen 2 2|" @
         "alxGetChannelVolume 2 2|alxSetChannelVolume 3 3|alxGetStreamPosition 2 2|alxGetStreamDuration 2 2";
for (%row = 0; %row < getFieldCount(strreplace(%table, "|", "\t")); %row++)
{
   %r = getField(strreplace(%table, "|", "\t"), %row);
   %fn = getWord(%r, 0);
   echo("-- ", %fn, " takes ", getWord(%r, 1), " to ", getWord(%r, 2));
   if (getWord(%r, 1) > 1)
      callWith(%fn, getWord(%r, 1) - 1);
   callWith(%fn, getWord(%r, 2) + 1);
}

// ---- the OpenAL names each function takes; refused ones print their
// function's message.
%names = "AL_GAIN AL_GAIN_LINEAR AL_PITCH AL_REFERENCE_DISTANCE AL_MAX_DISTANCE AL_CONE_OUTER_GAIN AL_POSITION " @
         "AL_DIRECTION AL_VELOCITY AL_ORIENTATION AL_CONE_INNER_ANGLE AL_CONE_OUTER_ANGLE AL_LOOPING AL_VENDOR " @
         "AL_VERSION AL_RENDERER AL_EXTENSIONS AL_NOTHING";
%calls = "alxSourcef(0, %n, 1)|alxSource3f(0, %n, \"1 2 3\")|alxSourcei(0, %n, 1)|alxGetSourcef(0, %n)|" @
         "alxGetSource3f(0, %n)|alxGetSourcei(0, %n)|alxListenerf(%n, 1)|alListener3f(%n, \"0 0 0\")|" @
         "alxGetListenerf(%n)|alGetListener3f(%n)|alGetListeneri(%n)|alGetString(%n)";
for (%c = 0; %c < getFieldCount(strreplace(%calls, "|", "\t")); %c++)
{
   %call = getField(strreplace(%calls, "|", "\t"), %c);
   echo("-- ", %call);
   for (%i = 0; %i < getWordCount(%names); %i++)
      eval(strreplace(%call, "%n", "\"" @ getWord(%names, %i) @ "\"") @ ";");
}

// ---- neutral results and messages before OpenAL is open
echo("version before opening '", alGetString("AL_VERSION"), "'");
echo("lower-case name: ", alxGetSourcef(0, "al_gain"));
alxSourcef(0, "AL_POSITION", 1);
alxSource3f(0, "AL_POSITION", 1, 2);
alListener3f("AL_POSITION", 1, 2);
echo("refused 3f '", alxGetSource3f(0, "AL_PITCH"), "' '", alGetListener3f("AL_PITCH"), "'");
echo("play '0': ", alxPlay("0"));
echo("play an unknown profile: ", alxPlay(NoSuchProfile, "1 2 3"));
echo("create from nothing: ", alxCreateSource(NoSuchProfile));
echo("channel -1: ", alxSetChannelVolume(-1, 1), " ", alxGetChannelVolume(-1));
echo("channel 32: ", alxSetChannelVolume(32, 1), " ", alxGetChannelVolume(32));
echo("channel 31: ", alxSetChannelVolume(31, 0.5), " ", alxGetChannelVolume(31));
echo("stream of 0: ", alxGetStreamPosition(0), " ", alxGetStreamDuration(0));
echo("is 0 playing: ", alxIsPlaying(0));
alxStop(0);
echo("wave length without OpenAL: ", alxGetWaveLen("files/sound/tone1s.wav"));

// ---- on the null device
echo("open ", OpenALInitDriver());
echo("version '", alGetString("AL_VERSION") !$= "", "'");
echo("listener linear gain ", alxGetListenerf("AL_GAIN_LINEAR"));
alxListenerf("AL_GAIN_LINEAR", 0.5);
echo("listener linear gain ", alxGetListenerf("AL_GAIN_LINEAR"));
alListener3f("AL_POSITION", "1 2 3");
echo("listener at '", alGetListener3f("AL_POSITION"), "'");
alListener3f("AL_POSITION", 0, 0, 0);
echo("wave length ", alxGetWaveLen("files/sound/tone1s.wav"), " ms, of a missing file ",
     alxGetWaveLen("files/sound/missing.wav"), ", of a damaged one ", alxGetWaveLen("files/sound/damaged.ogg"));

new AudioDescription(Spatial) { is3D = true; referenceDistance = 5; maxDistance = 50; };
new AudioProfile(Beep) { filename = "files/sound/tone1s.wav"; description = Spatial; };
%h = alxCreateSource(Beep, 1, 2, 3);
echo("created ", %h != 0, " playing ", alxIsPlaying(%h));
echo("at '", alxGetSource3f(%h, "AL_POSITION"), "'");
alxSource3f(%h, "AL_POSITION", 1e30, -2.5, 0);
echo("far '", alxGetSource3f(%h, "AL_POSITION"), "'");
alxSourcef(%h, "al_pitch", 1.5);
echo("pitch ", alxGetSourcef(%h, "AL_PITCH"));
alxSourcei(%h, "AL_CONE_INNER_ANGLE", 90);
echo("cone ", alxGetSourcei(%h, "AL_CONE_INNER_ANGLE"));
echo("play it ", alxPlay(%h) == %h, " playing ", alxIsPlaying(%h));
alxStop(%h);
echo("stopped ", alxIsPlaying(%h));
%h = alxPlay(Beep, "4 5 6");
echo("played at '", alxGetSource3f(%h, "AL_POSITION"), "'");
%h = alxPlay(Beep, 7, 8, 9);
echo("played at '", alxGetSource3f(%h, "AL_POSITION"), "'");
echo("by description ", alxCreateSource(Spatial, "files/sound/tone1s.wav", 1, 1, 1) != 0);
echo("by description without a file ", alxCreateSource(Spatial));
alxStopAll();

// Streams: an Ogg file knows its length, a WAV stream does not.
new AudioDescription(Streamed) { isStreaming = true; };
%ogg = alxCreateSource(Streamed, "files/sound/tone1s.ogg");
echo("ogg stream ", %ogg != 0, " duration ", alxGetStreamDuration(%ogg), " position ", alxGetStreamPosition(%ogg));
%wav = alxCreateSource(Streamed, "files/sound/tone1s.wav");
echo("wav stream ", %wav != 0);
echo("wav duration ", alxGetStreamDuration(%wav), " position ", alxGetStreamPosition(%wav));
echo("damaged stream ", alxCreateSource(Streamed, "files/sound/damaged.ogg"));
echo("unknown kind ", alxCreateSource(Streamed, "files/sound/tone1s.mp3"));
alxStopAll();
OpenALShutdownDriver();
quit();
