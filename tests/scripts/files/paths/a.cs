// Run by scriptPaths.cs from its subfolder.
echo("a runs: ", expandFilename("./x.cs"), " ", expandFilename("~/x.cs"));
echo("exec ./b.cs: ", exec("./b.cs"));
echo("isFile ./b.cs: ", isFile("./b.cs"), " ~/paths/b.cs: ", isFile("~/paths/b.cs"));
%file = new FileObject();
echo("open ~/paths/data.txt: ", %file.openForRead("~/paths/data.txt"));
echo("read: ", %file.readLine());
%file.delete();
