// File walks: a loose folder and a mounted archive that hold the same file
// give every match once, as many as getFileCount counts; a walk ends cleanly
// when the file it stands on is forgotten.
function onExit() {}

function walk(%pattern) {
  %n = 0;
  for (%f = findFirstFile(%pattern); %f !$= ""; %f = findNextFile(%pattern)) {
    echo("  ", %f);
    %n++;
  }
  return %n;
}

function walkMulti(%patterns) {
  %n = 0;
  for (%f = findFirstFileMultiExpr(%patterns); %f !$= ""; %f = findNextFileMultiExpr(%patterns)) {
    echo("  ", %f);
    %n++;
  }
  return %n;
}

echo("-- folder and archive (files/walk.zip holds ov/a.txt)");
addResPath("files/walk");
addResPath("files");
echo("count ", getFileCount("files/walk/ov/*"));
echo("walked ", walk("files/walk/ov/*"));
%both = "files/walk/ov/a.txt" TAB "files/walk/ov/b*";
echo("count ", getFileCountMultiExpr(%both));
echo("walked ", walkMulti(%both));

echo("-- another file forgotten mid-walk");
echo("first ", findFirstFile("files/walk/ov/*"));
removeResPath("*/files/walk/ov/b.txt");
echo("next ", findNextFile("files/walk/ov/*"));
echo("next [", findNextFile("files/walk/ov/*"), "]");

echo("-- the current file forgotten mid-walk");
echo("first ", findFirstFile("files/walk/ov/*"));
removeResPath("*/files/walk/ov/a.txt");
echo("next [", findNextFile("files/walk/ov/*"), "]");
echo("again [", findNextFile("files/walk/ov/*"), "]");
echo("count ", getFileCount("files/walk/ov/*"));

echo("-- mod paths drop the current file");
echo("first ", findFirstFile("fileWalk*.cs"));
setModPaths("files");
echo("next [", findNextFile("fileWalk*.cs"), "]");
echo("count ", getFileCount("fileWalk*.cs"), " ", getFileCount("files/walk/ov/*"));
echo("walked ", walk("files/walk/ov/*"));
quit();
