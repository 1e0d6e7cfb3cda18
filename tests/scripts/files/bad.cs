// Run by exec.cs: a script that does not compile.
$Bad::ran = 1;
%x = 1 +;
