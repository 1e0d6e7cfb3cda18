function onExit() {}
// The UDP port from script: the bind address preference, a port the system
// picks (0), a bad preference and closing.
$Pref::Net::BindAddress = "127.0.0.1";
echo(setNetPort(0));
$Pref::Net::BindAddress = "not an address";
echo(setNetPort(0));
closeNetPort();
$Pref::Net::BindAddress = "";
echo(setNetPort(0));
closeNetPort();
// A journal that does not exist ends playback at once; the run goes on.
playJournal("missing.jrn");
schedule(50, 0, quit);
