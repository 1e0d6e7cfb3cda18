// Run by exec.cs: counts its runs and defines a function.
$Lib::runs++;
echo("lib run ", $Lib::runs);
function libTwice(%v) { return %v * 2; }
