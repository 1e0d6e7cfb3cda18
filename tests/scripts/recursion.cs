// Runaway recursion is stopped with an error and the script goes on; deep
// but bounded recursion still works.
function onExit() {}
function down(%n) { return down(%n + 1); }
function depth(%n) { if (%n <= 0) return 0; return 1 + depth(%n - 1); }

echo("start");
echo("[", down(0), "]");
echo("survived");
echo("depth 500: ", depth(500));
quit();
