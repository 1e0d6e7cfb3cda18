// The filter curve control from script: the default identity, setValue with
// one text and with several arguments, refused counts and an over-long
// text leaving the curve, values out of 0..1 or not finite, and controlPoints
// writes refused or applied.
function onExit() {}

new GuiFilterCtrl(Curve);
echo("-- defaults: ", Curve.controlPoints, " points [", Curve.getValue(), "]");

echo("-- setValue");
Curve.setValue("0 1 0");
echo("  one text: ", Curve.controlPoints, " [", Curve.getValue(), "]");
Curve.setValue(0, 0.5, 1);
echo("  three arguments: ", Curve.controlPoints, " [", Curve.getValue(), "]");
Curve.setValue("0 0.5 1");
echo("  the same as one text: [", Curve.getValue(), "]");
Curve.setValue("0.25");
Curve.setValue("");
Curve.setValue(1);
%long = "";
for (%i = 0; %i < 300; %i++) %long = %long @ "0.5 ";
Curve.setValue(%long);
echo("  after refusals: ", Curve.controlPoints, " [", Curve.getValue(), "]");
Curve.setValue("nan 2 -1 inf 9.6e31 -3.4e38");
echo("  held to 0..1, not finite reads 0: [", Curve.getValue(), "]");
Curve.filter = "0.5 1e30 nan -7";
echo("  the field the same: [", Curve.filter, "]");

echo("-- controlPoints");
Curve.controlPoints = 1;
echo("  1 refused: ", Curve.controlPoints);
Curve.controlPoints = 100000;
echo("  100000 refused: ", Curve.controlPoints);
Curve.controlPoints = 3;
Curve.identity();
echo("  3 and identity: [", Curve.getValue(), "]");
Curve.delete();
quit();
