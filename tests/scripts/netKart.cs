// Networked karts and ducks in the real program: binding by script, the
// whole-id check and its error, getNetKartID through binding, clearing and
// deletion, and setKarts with a bound kart.
function onExit() {}

new c2dSceneGraph(Track);
new c2dStaticSprite(Car) { scenegraph = Track; Position = "1 2"; Size = "1 1"; };
new NetKart(Kart);
new NetDuck(Duck);
echo("classes: ", Kart.getClassName(), " ", Duck.getClassName());

echo("-- karts");
echo("before setKart: ", getNetKartID(3));
Kart.setKart(3);
echo("after setKart 3: ", getNetKartID(3), " kart 0: ", getNetKartID(0));
Kart.setKart(8);
Kart.setKart(257);
Kart.setKart(-1);
echo("after refusals: ", getNetKartID(3), " kart 1: ", getNetKartID(1));
setKarts("", "", "", Car, "", "", "", "");
echo("sprite swapped: ", getNetKartID(3));

echo("-- ducks");
Duck.setKart(15);
Duck.setKart(16);
echo("a duck binds no kart: ", getNetKartID(7));

echo("-- clearing");
Kart.clearKart();
echo("after clearKart: ", getNetKartID(3));
Kart.delete();
echo("after delete: ", getNetKartID(3));
setKarts(Car, "", "", Car, "", "", "", "");
echo("done");
quit();
