// Chunk files from script: a tree saved, bad roots and paths refused, and
// loading through the resource manager failing while no chunk map exists.
function onExit() {}

new SimChunk(Root) {
  new TextChunk(Greeting) { textData = "Hello"; };
  new SimChunk() {
    new TextChunk() { textData = "deeper down"; };
  };
  new ScriptObject(Stray);
};
echo(Root.getCount(), " ", Greeting.textData);
echo(saveChunkFile(Root, "saved.chunk"));
echo(isFile("saved.chunk"), " ", fileSize("saved.chunk"));
echo(saveChunkFile(NoSuchChunk, "x.chunk"));
echo(saveChunkFile(Stray, "x.chunk"));
echo(saveChunkFile(Root, "/tmp/outside.chunk"));
echo(loadChunkFile("saved.chunk"));
echo(loadChunkFile("missing.chunk"));
Root.delete();
quit();
