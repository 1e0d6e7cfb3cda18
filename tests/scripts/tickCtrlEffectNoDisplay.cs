// "createEffectCanvas" with no display: false and no canvas; the script goes
// on.
function onExit() {}

echo("createEffectCanvas: " @ createEffectCanvas("Nowhere"));
echo("canvas: " @ isObject(Canvas));
echo("the script goes on");
quit();
