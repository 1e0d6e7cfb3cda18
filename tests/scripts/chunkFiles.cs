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
echo(saveChunkFile(Root, "saved/tree.chunk"));
echo(isFile("saved/tree.chunk"), " ", fileSize("saved/tree.chunk"));
echo(saveChunkFile(NoSuchChunk, "x.chunk"));
echo(saveChunkFile(Stray, "x.chunk"));
echo(saveChunkFile(Root, "/tmp/outside.chunk"));
echo(loadChunkFile("saved/tree.chunk"));
echo(loadChunkFile("missing.chunk"));
Root.delete();
quit();
