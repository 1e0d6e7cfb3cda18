// "createCanvas" with no display: false, no canvas, and the script decides
// what follows; the canvas methods have nothing to act on.
function onExit() {}

echo("createCanvas: " @ createCanvas("Nowhere"));
echo("canvas: " @ isObject(Canvas));
setCanvasTitle("Still nowhere");
echo("the script goes on");
quit();
