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

echo("-- a view attached from script");
$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(ViewProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(NoFontProfile) { fontType = ""; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "ViewProfile"; extent = "640 480"; };
TestCanvas.add(Main);
new GuiMessageVectorCtrl(View) { profile = "ViewProfile"; extent = "300 10"; };
Main.add(View);
echo("attach to a profile: ", View.attach(ViewProfile));
echo("attach to nothing: ", View.attach(NoSuchVector));
echo("attach: ", View.attach(Chat), "; height ", View.getExtent());
echo("attach again: ", View.attach(Chat));
View.detach();
View.detach();
new GuiMessageVectorCtrl(Fontless) { profile = "NoFontProfile"; };
Main.add(Fontless);
echo("without a font: the control is left out, exists ", isObject(Fontless));
echo("-- a view deleted while attached, then the vector");
View.attach(Chat);
View.delete();
Chat.pushBackLine("after the view", 1);
Chat.delete();
Main.delete();
echo("done");
quit();
