// Zip archives: scripts and files inside a mounted archive, and the zip
// object writing, reading, listing and extracting.
function onExit() {}

echo("-- a script inside a mounted archive");
echo("exec: ", exec("files/zipmount/scripts/hello.cs"));
echo(zipHello("skidlark"));
echo("isFile: ", isFile("files/zipmount/data/readme.txt"));
%f = new FileObject();
echo("openForRead: ", %f.openForRead("files/zipmount/data/readme.txt"));
while (!%f.isEOF())
  echo("line: ", %f.readLine());
%f.close();
%f.delete();
echo("missing entry: ", isFile("files/zipmount/data/nothing.txt"));

echo("-- writing an archive");
%z = new ZipObject();
echo("openArchive write: ", %z.openArchive("made.zip", "write"));
echo("addFile: ", %z.addFile("files/hello5.txt", "a.txt"));
%s = %z.openFileForWrite("dir/b.txt");
%s.writeLine("written by a script");
%z.closeFile(%s);
echo("unsafe entry name: ", %z.openFileForWrite("../escape.txt"));
%z.closeArchive();

echo("-- reading it back");
echo("openArchive read: ", %z.openArchive("made.zip"));
%n = %z.getFileEntryCount();
for (%i = 0; %i < %n; %i++)
  echo("entry: ", %z.getFileEntry(%i));
%r = %z.openFileForRead("dir/b.txt");
echo("read: ", %r.readLine());
%z.closeFile(%r);
echo("extractFile: ", %z.extractFile("a.txt", "extracted/a.txt"));
%e = new FileObject();
%e.openForRead("extracted/a.txt");
echo("extracted: ", %e.readLine());
%e.delete();
echo("write while reading: ", %z.openFileForWrite("c.txt"));
echo("out of range: [", %z.getFileEntry(%n), "]");
echo("addFile without replace: ", %z.addFile("files/hello5.txt", "a.txt", false));
%z.closeArchive();

echo("-- read-write");
echo("openArchive readwrite: ", %z.openArchive("made.zip", "readwrite"));
echo("deleteFile: ", %z.deleteFile("a.txt"));
echo("addFile without replace: ", %z.addFile("files/hello5.txt", "dir/b.txt", false));
%z.closeArchive();
%z.openArchive("made.zip");
echo("count after: ", %z.getFileEntryCount(), " ", getField(%z.getFileEntry(0), 0));
%z.closeArchive();

echo("-- no archive and hostile archives");
echo("count: ", %z.getFileEntryCount(), " entry: [", %z.getFileEntry(0), "]");
echo("extractFile: ", %z.extractFile("a.txt", "x.txt"));
echo("write outside the game: ", %z.openArchive("/tmp/skidlark-zip-outside.zip", "write"));
echo("hostile: ", %z.openArchive("files/hostile.bin"));
echo("hostile count: ", %z.getFileEntryCount(), " ", getField(%z.getFileEntry(0), 0));
%z.closeArchive();
// What cannot be read whole is never rewritten.
%crc = getFileCRC("files/hostile.bin");
echo("hostile readwrite: ", %z.openArchive("files/hostile.bin", "readwrite"));
%z.closeArchive();
echo("hostile unchanged: ", getFileCRC("files/hostile.bin") $= %crc);

echo("-- an archive holding a stored archive, with a comment");
echo("openArchive: ", %z.openArchive("files/bundle.zip"));
for (%i = 0; %i < %z.getFileEntryCount(); %i++)
  echo("entry: ", getField(%z.getFileEntry(%i), 0));
%z.closeArchive();

echo("-- a name held twice, written");
echo("openArchive readwrite: ", %z.openArchive("files/twice.zip", "readwrite"));
%s = %z.openFileForWrite("same.txt");
%s.writeLine("written");
%z.closeFile(%s);
%z.closeArchive();
%z.openArchive("files/twice.zip");
for (%i = 0; %i < %z.getFileEntryCount(); %i++)
  echo("entry: ", getField(%z.getFileEntry(%i), 0));
%r = %z.openFileForRead("same.txt");
echo("read: ", %r.readLine());
%z.closeFile(%r);
%z.closeArchive();
%z.delete();
quit();
