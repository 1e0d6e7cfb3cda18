// Skidlark HD example project: sounds.
// Opens OpenAL, describes the game's sounds and gives the race scripts their
// sound functions. Without a sound device the game runs silently.

// Opened before the profiles, so that those marked preload load at once.
$Audio::available = OpenALInitDriver();
if (!$Audio::available)
   echo("No sound: OpenAL could not be opened, the game runs silently.");

// Channels: music on one of its own, so that its volume can be set apart.
$Audio::MusicChannel = 1;
$Audio::EffectsChannel = 2;

new AudioDescription(AudioMusicLoop)
{
   volume = 0.6;
   isLooping = true;
   isStreaming = true;
   type = $Audio::MusicChannel;
};

new AudioDescription(AudioEffectLoop)
{
   volume = 0.8;
   isLooping = true;
   type = $Audio::EffectsChannel;
};

new AudioDescription(AudioEffect)
{
   volume = 1.0;
   type = $Audio::EffectsChannel;
};

new AudioProfile(MusicSound)
{
   filename = "sounds/music.ogg";
   description = AudioMusicLoop;
};

new AudioProfile(EngineSound)
{
   filename = "sounds/engine.wav";
   description = AudioEffectLoop;
   preload = true;
};

new AudioProfile(SkidSound)
{
   filename = "sounds/skid.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(CountdownLowSound)
{
   filename = "sounds/beepLow.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(CountdownHighSound)
{
   filename = "sounds/beepHigh.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(PickupSound)
{
   filename = "sounds/pickup.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(BoostSound)
{
   filename = "sounds/boost.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(BumpSound)
{
   filename = "sounds/bump.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(LapSound)
{
   filename = "sounds/lap.wav";
   description = AudioEffect;
   preload = true;
};

new AudioProfile(FinishSound)
{
   filename = "sounds/finish.wav";
   description = AudioEffect;
   preload = true;
};

$Audio::music = 0;
$Audio::engine = 0;

function startMusic()
{
   if ($Audio::available && !$Audio::music)
      $Audio::music = alxPlay(MusicSound);
}

function stopMusic()
{
   if ($Audio::music)
      alxStop($Audio::music);
   $Audio::music = 0;
}

// The race scripts call these, each guarded by isFunction.

// Steps 3, 2 and 1 sound low; 0 (go) sounds high.
function playCountdownBeep(%step)
{
   if (!$Audio::available)
      return;
   alxPlay(%step > 0 ? CountdownLowSound : CountdownHighSound);
}

function startEngineSound()
{
   if ($Audio::available && !$Audio::engine)
      $Audio::engine = alxPlay(EngineSound);
}

// The engine's pitch follows the kart's speed (world units a second): idle
// at 0.6, twice the recorded pitch at 28.
function setEngineSpeed(%speed)
{
   if (!$Audio::engine)
      return;
   %pitch = 0.6 + %speed / 20;
   if (%pitch > 2.5)
      %pitch = 2.5;
   if (%pitch < 0.5)
      %pitch = 0.5;
   alxSourcef($Audio::engine, "AL_PITCH", %pitch);
}

function stopEngineSound()
{
   if ($Audio::engine)
      alxStop($Audio::engine);
   $Audio::engine = 0;
}

function playSkidSound()
{
   playRaceSound(SkidSound);
}

// Kart 0's race events. $Audio::trace (tests) prints each one.
function playRaceSound(%profile)
{
   if ($Audio::trace)
      echo("Sound: " @ %profile.getName());
   if ($Audio::available)
      alxPlay(%profile);
}

function playPickupSound() { playRaceSound(PickupSound); }
function playBoostSound() { playRaceSound(BoostSound); }
function playBumpSound() { playRaceSound(BumpSound); }
function playLapSound() { playRaceSound(LapSound); }
function playFinishSound() { playRaceSound(FinishSound); }
