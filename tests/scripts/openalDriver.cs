// OpenAL opens on the device the configuration gives (here the null device,
// which plays nothing), closes, and opens again; the run ends normally.
function onExit() {}

echo("open ", OpenALInitDriver());
OpenALRegisterExtensions();
OpenALShutdownDriver();
OpenALShutdownDriver();
echo("again ", OpenALInitDriver());
OpenALShutdownDriver();
quit();
