// openal-config: openalWave.alsoft
// OpenAL on its wave backend, which writes what it plays to a file: opening
// succeeds, and closing the device completes the file.
function onExit() {}

echo("open ", OpenALInitDriver());
OpenALShutdownDriver();
echo("written ", isFile("played.wav"));
quit();
