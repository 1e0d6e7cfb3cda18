// Run by exec.cs: runs another file from inside a script file.
echo("caller runs lib: ", exec("files/lib.cs"));
