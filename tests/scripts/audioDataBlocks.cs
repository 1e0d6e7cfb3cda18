// The audio data blocks: defaults, the checks a description makes when it is
// added, references between blocks by name or id, and a network profile
// that names a local description.
function onExit() {}

function show(%obj, %fields)
{
   %line = %obj.getName() @ ":";
   for (%i = 0; %i < getWordCount(%fields); %i++)
   {
      %f = getWord(%fields, %i);
      %line = %line SPC %f @ "=" @ %obj.getFieldValue(%f);
   }
   echo(%line);
}

// ---- defaults
new AudioDescription(PlainDesc);
show(PlainDesc, "volume isLooping isStreaming is3D referenceDistance maxDistance coneInsideAngle coneOutsideAngle");
show(PlainDesc, "coneOutsideVolume coneVector environmentLevel loopCount minLoopGap maxLoopGap type");
new AudioEnvironment(PlainEnv);
show(PlainEnv, "useRoom room roomHF reflections reverb roomRolloffFactor decayTime decayHFRatio reflectionsDelay");
show(PlainEnv, "reverbDelay roomVolume effectVolume damping environmentSize environmentDiffusion airAbsorption flags");
new AudioSampleEnvironment(PlainSample);
show(PlainSample, "direct directHF room obstruction obstructionLFRatio occlusion occlusionLFRatio");
show(PlainSample, "occlusionRoomRatio roomRolloff airAbsorption outsideVolumeHF flags");
new AudioProfile(PlainProfile);
show(PlainProfile, "filename description environment preload");

// Room presets by name, without regard to case.
new AudioEnvironment(Arena) { room = "arena"; };
new AudioEnvironment(Psycho) { room = "PSYCHOTIC"; };
show(Arena, "room");
show(Psycho, "room");

// ---- the checks of a description when it is added: what is set, then what
// it holds.
function check(%name, %set, %fields)
{
   eval("new AudioDescription(" @ %name @ ") {" @ %set @ "};");
   show(%name, %fields);
}
check(Loud, "volume = 1.5;", "volume");
check(Quiet, "volume = -0.5;", "volume");
check(HighChannel, "type = 40;", "type");
check(NegChannel, "type = -1;", "type");
check(Channel31, "type = 31;", "type");
check(Gaps, "minLoopGap = 500; maxLoopGap = 100;", "minLoopGap maxLoopGap");
check(NegGap, "minLoopGap = -20; maxLoopGap = -50;", "minLoopGap maxLoopGap");
check(Loops, "loopCount = -7;", "loopCount");
check(Near, "is3D = true; referenceDistance = 10; maxDistance = 5;", "referenceDistance maxDistance");
check(NegRef, "is3D = true; referenceDistance = -3; maxDistance = 0;", "referenceDistance maxDistance");
check(Cone, "is3D = true; coneInsideAngle = 400; coneOutsideAngle = 90;", "coneInsideAngle coneOutsideAngle");
check(Cone2, "is3D = true; coneInsideAngle = -10; coneOutsideAngle = 500;", "coneInsideAngle coneOutsideAngle");
check(ConeVol, "is3D = true; coneOutsideVolume = 3; environmentLevel = -2;", "coneOutsideVolume environmentLevel");
check(Vec, "is3D = true; coneVector = \"3 0 4\";", "coneVector");
check(ZeroVec, "is3D = true; coneVector = \"0 0 0\";", "coneVector");
check(Flat, "referenceDistance = 10; maxDistance = 5; coneInsideAngle = 400; coneVector = \"0 0 0\"; environmentLevel = 7;",
      "referenceDistance maxDistance coneInsideAngle coneVector environmentLevel");

// ---- references: by name or id, answered as the id
new AudioSampleEnvironment(Muffled) { occlusion = 0.5; };
new AudioProfile(Click) { filename = "click.wav"; description = Loud; environment = Muffled; };
echo("Click refers to ", Click.description $= Loud.getId(), " ", Click.environment $= Muffled.getId());
Click.description = Quiet.getId();
echo("by id ", Click.description $= Quiet.getId());
Click.description = "";
echo("cleared '", Click.description, "'");

// Objects of another class, or none, stay unset with a message.
Click.description = Muffled;
echo("after a sample environment '", Click.description, "'");
Click.environment = PlainDesc;
echo("after a description '", Click.environment, "'");
Click.description = NoSuchThing;
echo("after an unknown name '", Click.description, "'");

// A deleted block reads as none.
new AudioDescription(Doomed);
Click.description = Doomed;
Doomed.delete();
echo("after its delete '", Click.description, "'");

// GUI profiles name their button sounds the same way.
new GuiControlProfile(ClickyProfile) { soundButtonDown = Click; soundButtonOver = "Loud"; };
echo("gui ", ClickyProfile.soundButtonDown $= Click.getId(), " '", ClickyProfile.soundButtonOver, "'");
new AudioProfile(Gone);
ClickyProfile.soundButtonOver = Gone;
Gone.delete();
echo("gui after delete '", ClickyProfile.soundButtonOver, "'");

// ---- network data blocks
datablock AudioDescription(NetDesc) { volume = 0.5; };
datablock AudioProfile(NetProfile) { description = NetDesc; filename = "net.wav"; };
echo("network profile with a network description: ", isObject(NetProfile));
datablock AudioProfile(BadNetProfile) { description = PlainDesc; };
echo("network profile with a local description: ", isObject(BadNetProfile));
new AudioProfile(LocalProfile) { description = PlainDesc; };
echo("local profile with a local description: ", isObject(LocalProfile));

// A preload without OpenAL, or of a missing file, leaves the profile usable.
new AudioProfile(Early) { filename = "missing.wav"; description = PlainDesc; preload = true; };
echo("preloaded without OpenAL: ", isObject(Early));
quit();
