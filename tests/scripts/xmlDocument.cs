// The XML document: a shipped file walked with the cursor, a document built,
// saved and read back, attributes, comments, text and data nodes, errors.
function onExit() {}

function dumpElement(%doc, %depth) {
  %pad = getSubStr("            ", 0, %depth * 2);
  %line = %pad @ %doc.elementValue();
  for (%a = %doc.firstAttribute(); %a !$= ""; %a = %doc.nextAttribute())
    %line = %line SPC %a @ "=[" @ %doc.attribute(%a) @ "]";
  if (%doc.getText() !$= "") %line = %line @ " text=[" @ %doc.getText() @ "]";
  if (%doc.getData() !$= "") %line = %line @ " data=[" @ %doc.getData() @ "]";
  echo(%line);
  if (%doc.pushChildElement(0)) {
    dumpElement(%doc, %depth + 1);
    while (%doc.nextSiblingElement(""))
      dumpElement(%doc, %depth + 1);
    %doc.popElement();
  }
}

echo("-- a shipped file");
%doc = new SimXMLDocument();
echo(%doc.loadFile("files/levels.xml"), " [", %doc.getErrorDesc(), "]");
echo(%doc.readComment(1), "|", %doc.readComment(0), "|", %doc.readComment(2), "|");
echo(%doc.pushFirstChildElement("cups"));
dumpElement(%doc, 0);
echo(%doc.pushFirstChildElement("cup"), " ", %doc.attribute("name"));
echo(%doc.attributeS32("laps") + 1, " ", %doc.attributeExists("laps"), " ", %doc.attributeExists("Laps"));
echo(%doc.pushFirstChildElement("track"), " ", %doc.attributeF32("time") * 2);
echo(%doc.lastAttribute(), " ", %doc.prevAttribute(), " ", %doc.prevAttribute(), "[", %doc.nextAttribute(), "]");
%n = 0;
while (%doc.nextSiblingElement("track")) %n++;
echo(%n, " more tracks; top [", %doc.elementValue(), "]");
%doc.popElement();
echo(%doc.nextSiblingElement("cup"), " ", %doc.attribute("name"), " ", %doc.readComment(0));
%doc.popElement();
%doc.popElement();
%doc.popElement();
echo("empty stack [", %doc.elementValue(), "] ", %doc.pushChildElement(1), " ", %doc.pushChildElement(0));
%doc.delete();

echo("-- building and saving");
%doc = new SimXMLDocument();
%doc.addHeader();
%doc.addComment(" Saved garage ");
%doc.pushNewElement("garage");
%doc.setAttribute("owner", "Pip \"Fast\" Lark");
%doc.setAttribute("slots", 4);
%doc.pushNewElement("kart");
%doc.setAttribute("name", "Red <1> & co");
%doc.addText("fast & light");
%doc.addNewElement("kart");
%doc.setAttribute("name", "Blue");
%doc.addData("raw <stuff> & more");
%doc.addNewElement("empty");
%doc.popElement();
%doc.pushNewElement("mixed");
%doc.addText("lead");
%doc.pushNewElement("inner");
%doc.popElement();
%doc.popElement();
%doc.setAttribute("slots", 5);
%doc.popElement();
%doc.addNewElement("second");
echo("stack size after second: ", %doc.elementValue());
echo(%doc.saveFile("garage.xml"));
%file = new FileObject();
%file.openForRead("garage.xml");
while (!%file.isEOF()) echo("| ", %file.readLine());
%file.delete();
%doc.delete();

echo("-- reading it back");
%doc = new SimXMLDocument();
echo(%doc.loadFile("garage.xml"), " [", %doc.getErrorDesc(), "]");
echo(%doc.readComment(1));
%doc.pushFirstChildElement("garage");
dumpElement(%doc, 0);
%doc.pushChildElement(1);
echo("data stays data: [", %doc.getData(), "] [", %doc.getText(), "]");
%doc.popElement();
%doc.pushFirstChildElement("kart");
%doc.removeText();
echo("text removed: [", %doc.getText(), "]");
%doc.delete();

echo("-- object attributes");
new ScriptObject(Probe) { internalName = "tab\tand \"quote\""; };
%doc = new SimXMLDocument();
%doc.pushNewElement("object");
%doc.setObjectAttributes(Probe);
%doc.setObjectAttributes(NoSuchObject);
echo("Name=[", %doc.attribute("Name"), "]");
for (%ok = %doc.pushFirstChildElement("Property"); %ok; %ok = %doc.nextSiblingElement("Property"))
  dumpElement(%doc, 0);
%doc.delete();
Probe.delete();
// Every tab becomes two characters: well past any fixed buffer.
for (%i = 0; %i < 700; %i++) %tabs = %tabs @ "\t";
new ScriptObject(Wide) { internalName = %tabs; };
%doc = new SimXMLDocument();
%doc.pushNewElement("object");
%doc.setObjectAttributes(Wide);
%doc.pushChildElement(1);
echo(%doc.attribute("name"), " ", strlen(%doc.attribute("data")));
%doc.delete();
Wide.delete();

echo("-- errors");
%doc = new SimXMLDocument();
echo(%doc.parse("<a><b></a>"), " [", %doc.getErrorDesc(), "]");
%doc.clearError();
echo("cleared [", %doc.getErrorDesc(), "]");
echo(%doc.loadFile("files/no-such.xml"), " [", %doc.getErrorDesc(), "]");
echo(%doc.parse("<a x='1'><b/><c>t</c></a>"), " [", %doc.getErrorDesc(), "]");
echo(%doc.pushFirstChildElement("a"), %doc.pushFirstChildElement("zzz"), " ", %doc.elementValue());
echo(%doc.nextSiblingElement("a"), " [", %doc.elementValue(), "] ", %doc.pushChildElement(0), " ", %doc.attribute("x"));
%doc.popElement();
%deep = "";
for (%i = 0; %i < 300; %i++) %deep = %deep @ "<d>";
echo(%doc.parse(%deep), " [", %doc.getErrorDesc(), "] ", %doc.pushFirstChildElement(""));
for (%i = 0; %i < 258; %i++) %doc.pushNewElement("n");
echo("deepest built: ", %doc.pushChildElement(0));
%doc.delete();
quit();
