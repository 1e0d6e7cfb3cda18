// openal-config: openalNone.alsoft
// No OpenAL device at all: opening fails and the run goes on.
function onExit() {}

echo("open ", OpenALInitDriver());
OpenALShutdownDriver();
echo("still running");
quit();
