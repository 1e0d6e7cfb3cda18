// Script paths as the real program reads them: "./" against the running
// script's folder, "~/" against its mod folder; and the bare usage line.
function onExit() {}

echo("-- a script in a subfolder");
exec("files/paths/a.cs");
echo("from the root: ", expandFilename("./x.cs"), " ", expandFilename("~/x.cs"));

echo("-- a wrong argument count");
isFile();
quit();
