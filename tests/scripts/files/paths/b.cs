// Run by files/paths/a.cs as "./b.cs".
echo("b runs");
