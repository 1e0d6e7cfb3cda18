// Float variables read as integers, beyond the integers and not a number,
// in a local, a global and a field: the lowest integer, as before.
function reads() {
  %big = 1e10 * 1;
  %low = -1e10 * 1;
  %nan = 0 / 0;
  %half = -1.5 * 1;
  %edge = 2147483520 * 1;
  echo("locals " @ (%big | 0) SPC (%low | 0) SPC (%nan | 0) SPC (%half | 0) SPC (%edge | 0));
  echo("shifts " @ (%big >> 1) SPC (%half << 1) SPC (%nan % 7));
  $gBig = %big;
  $gNan = %nan;
  echo("globals " @ ($gBig | 0) SPC ($gNan | 0));
  %o = new ScriptObject();
  %o.f = %big;
  echo("field " @ (%o.f | 0) SPC %o.f);
  %o.delete();
  echo("texts " @ %big SPC %low SPC %half SPC %edge);
}
function onExit() {}
reads();
quit();
