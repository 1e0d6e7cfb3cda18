// Runaway recursion is stopped with an error that abandons the run; the
// program goes on (the next scheduled call runs) and bounded recursion works.
function onExit() {}
function down(%n) { return down(%n + 1); }
function depth(%n) { if (%n <= 0) return 0; return 1 + depth(%n - 1); }
function afterwards() {
  echo("survived");
  echo("depth 500: ", depth(500));
  quit();
}

echo("depth 500: ", depth(500));
schedule(1, 0, afterwards);
down(0);
echo("not reached: the run was abandoned");
