// Script paths as the real program reads them: "./" against the running
// script's folder, "~/" against its mod folder (a root script's is the game
// folder); and the bare usage line.
function onExit() {}

echo("-- a script in a subfolder");
exec("files/paths/a.cs");
echo("from the root: ", expandFilename("./x.cs"), " ", expandFilename("~/x.cs"));
// A writer from the root: the file lands in the game folder, not in a folder
// named "~", and reads back by the same name.
new c2dSceneGraph(Saved);
echo("saveScene ~/saved.dat: ", Saved.saveScene("~/saved.dat"), ", in the game folder ", isFile("saved.dat"),
     ", a folder named ~ ", isDirectory("~"));
echo("loadScene ~/saved.dat: ", Saved.loadScene("~/saved.dat"));
Saved.delete();

echo("-- a wrong argument count");
isFile();
quit();
