// Messages of the lowest layers (platform, core, math) reach the console and
// the log file with the same text as the console's own prints: a display
// device warning, resource-manager, zip-archive and string-unit errors and
// the math start-up lines (which the transcript compare leaves out of the
// console part, as for every run), then the log file read back.
function onExit() {}

setLogMode(2);
echo("-- printed");
setDisplayDevice("NoSuchDevice");
setModPaths("..");
%z = new ZipObject();
%z.openArchive("made.zip", "write");
%z.openFileForWrite("../escape.txt");
%z.closeArchive();
%z.delete();
echo(setWord("a b", 100000000, "x"));
mathInit("C");
setLogMode(0);

echo("-- the log file");
%f = new FileObject();
%f.openForRead("console.log");
// The first line is the dated header.
%f.readLine();
while (!%f.isEOF())
  echo("log: ", %f.readLine());
%f.close();
%f.delete();
quit();
