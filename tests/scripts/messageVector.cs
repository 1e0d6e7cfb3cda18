// The message vector from script: every method, the edges of its positions,
// the error lines of its bad calls, and the dump file (CRLF lines, escaped
// texts, tags) written and refused by the write rule.
function onExit() {}

function show(%v) {
  %s = %v.getNumLines() @ ":";
  for (%i = 0; %i < %v.getNumLines(); %i++) %s = %s SPC "[" @ %v.getLineTag(%i) @ "]" @ %v.getLineText(%i);
  echo(%s);
}

new MessageVector(Chat);
echo("-- pushes and pops");
Chat.pushBackLine("b", 2);
Chat.pushFrontLine("a");
Chat.pushBackLine("c", 3);
show(Chat);
echo("popBack ", Chat.popBackLine(), "; popFront ", Chat.popFrontLine());
show(Chat);
echo("popBack ", Chat.popBackLine());
echo("empty popBack ", Chat.popBackLine());
echo("empty popFront ", Chat.popFrontLine());

echo("-- insert and delete by position");
echo("insert at 0: ", Chat.insertLine(0, "x", 1));
echo("insert at count: ", Chat.insertLine(1, "z"));
echo("insert one past: ", Chat.insertLine(3, "past", 9));
echo("insert at -1: ", Chat.insertLine(-1, "neg", 9));
echo("insert in the middle: ", Chat.insertLine(1, "y", 4));
show(Chat);
echo("delete at count: ", Chat.deleteLine(3));
echo("delete at -1: ", Chat.deleteLine(-1));
echo("delete 1: ", Chat.deleteLine(1));
show(Chat);

echo("-- lookups");
Chat.pushBackLine("tagged", 4);
Chat.pushBackLine("tagged again", 4);
echo("text by tag 4: ", Chat.getLineTextByTag(4), "; index ", Chat.getLineIndexByTag(4));
echo("text by tag 42: [", Chat.getLineTextByTag(42), "]; index ", Chat.getLineIndexByTag(42));
echo("getLineText(-1): [", Chat.getLineText(-1), "]");
echo("getLineText(99): [", Chat.getLineText(99), "]");
echo("getLineTag(-1): ", Chat.getLineTag(-1));
Chat.clear();
echo("after clear: ", Chat.getNumLines());
Chat.clear();
echo("clear on empty: ", Chat.getNumLines());

echo("-- dump");
Chat.pushBackLine("hello \"you\"\tthere", 5);
Chat.pushBackLine("back\\slash \c3red", 7);
Chat.dump("dump.txt");
%f = new FileObject();
%f.openForRead("dump.txt");
while (!%f.isEOF()) echo("| ", %f.readLine());
%f.delete();
Chat.dump("dumpHeader.txt", "a header");
%f = new FileObject();
%f.openForRead("dumpHeader.txt");
echo("first line with a header: ", %f.readLine());
%f.delete();
echo("-- a dump outside the writable folders");
Chat.dump("/tmp/../etc/corvexDumpRefused.txt");
echo("written: ", isFile("/etc/corvexDumpRefused.txt"));
Chat.dump("../corvexDumpRefused.txt");
echo("written: ", isFile("../corvexDumpRefused.txt"));
Chat.delete();
echo("done");
quit();
