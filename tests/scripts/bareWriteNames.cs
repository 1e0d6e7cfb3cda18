// Writers that go through the resource manager refuse a bare file name (one
// without a folder) and write nothing; with a folder they write.
function onExit() {}

function written(%name) { return fileSize(%name) >= 0; }

new SimChunk(SoloChunk);
echo("chunk: ", saveChunkFile(SoloChunk, "bare.chunk"), " ", written("bare.chunk"));
echo("chunk in a folder: ", saveChunkFile(SoloChunk, "out/solo.chunk"), " ", written("out/solo.chunk"));

new ActionMap(BareMap);
BareMap.bind(keyboard, "a", "doThing");
BareMap.save("bareMap.cs");
BareMap.save("bareMap.cs", true);
echo("input map: ", written("bareMap.cs"));
BareMap.save("out/map.cs");
echo("input map in a folder: ", written("out/map.cs"));

$Bare::value = 1;
export("$Bare::*", "bareVars.cs");
echo("export: ", written("bareVars.cs"));
export("$Bare::*", "out/vars.cs");
echo("export in a folder: ", written("out/vars.cs"));

new ScriptObject(BareObject);
echo("object file: ", saveObject(BareObject, "bare.obj"), " ", written("bare.obj"));
echo("object file in a folder: ", saveObject(BareObject, "out/object.obj"), " ", written("out/object.obj"));

populateFontCacheString("DejaVu Sans", 14, "Ab");
exportCachedFont("DejaVu Sans", 14, "strip.png", 1, 0);
echo("font strip: ", written("strip.png"));
exportCachedFont("DejaVu Sans", 14, "out/strip.png", 1, 0);
echo("font strip in a folder: ", written("out/strip.png"));

quit();
