// The inspector's groups and rows: "General" for the ungrouped fields (left
// out when there are none), one group for begin-group records differing in
// case, array rows writing their own elements, a refresh that keeps the rows,
// the caption column's layout, inspect off the canvas, bad objects, and the
// names the inspected object may take.
exec("./lib/common.cs");

new GuiInspector(Insp) { extent = "204 400"; };
Content.add(Insp);
new InspectorTestThing(Thing) { thingLabel = "hello"; thingCount = 3; };
Thing.frame[0] = 10;
Thing.frame[1] = 11;
Thing.frame[2] = 12;

echo("-- a thing: General, the class's groups (Looks once), Dynamic Fields");
Insp.inspect(Thing);
echo("target is Thing: ", Insp.getInspectObject() == Thing.getId());
dumpInspector(Insp);

echo("-- array rows write their own elements");
rowOf(Insp, "GuiTextEditCtrl", "frame1").apply("21");
rowOf(Insp, "GuiTextEditCtrl", "frame2").apply("22");
echo("frame: ", Thing.frame[0], " ", Thing.frame[1], " ", Thing.frame[2]);

echo("-- re-inspecting refreshes the values and keeps the rows");
%countRow = rowOf(Insp, "GuiTextEditCtrl", "thingCount");
%rowsBefore = Insp.getObject(0).getObject(0).getCount();
Thing.thingCount = 9;
Thing.frame[0] = 30;
Insp.inspect(Thing);
echo("same row: ", rowOf(Insp, "GuiTextEditCtrl", "thingCount") == %countRow,
     "; rows ", Insp.getObject(0).getObject(0).getCount() == %rowsBefore);
echo("count shows ", editOf(Insp, "GuiTextEditCtrl", "thingCount").getText(),
     ", frame0 shows ", editOf(Insp, "GuiTextEditCtrl", "frame0").getText());

echo("-- a 200-pixel row: caption column 100, editor at 101 with width 95");
echo("row extent ", %countRow.getExtent(), "; editor ", %countRow.getObject(0).getPosition(),
     " ", %countRow.getObject(0).getExtent());

echo("-- in a scroll control: the scroll's width less its bar and 4");
new GuiScrollCtrl(Scroll) { extent = "300 200"; vScrollBar = "alwaysOn";
  new GuiInspector(Scrolled) { extent = "100 100"; };
};
Content.add(Scroll);
Scroll.resize(0, 0, 250, 200);
echo("scroll ", Scroll.getExtent(), "; inspector width ", getWord(Scrolled.getExtent(), 0));

echo("-- every field grouped: no General");
new InspectorTestGrouped(Grouped) { groupedSize = 4; };
Insp.inspect(Grouped);
dumpInspector(Insp);

echo("-- inspect off the canvas does nothing");
new GuiInspector(Loose) { extent = "204 400"; };
Loose.inspect(Thing);
echo("target \"", Loose.getInspectObject(), "\", groups ", Loose.getCount());

echo("-- objects that do not exist clear the inspector");
Insp.inspect(Thing);
Insp.inspect(NoSuchObject);
echo("after a bad name: \"", Insp.getInspectObject(), "\", groups ", Insp.getCount());
Insp.inspect(Thing);
Insp.inspect(987654);
echo("after a bad id: \"", Insp.getInspectObject(), "\", groups ", Insp.getCount());
Insp.inspect(0);
echo("after 0: \"", Insp.getInspectObject(), "\"");

echo("-- setName takes plain names only");
Insp.setName("Fresh");
echo("without a target nothing is named: ", isObject(Fresh));
Insp.inspect(Thing);
%id = Thing.getId();
Insp.setName("Renamed");
echo("named: ", %id == Renamed.getId());
Insp.setName("x;quit();//");
Insp.setName("9lives");
Insp.setName("a b");
echo("still: ", %id.getName());
Insp.setName("");
echo("no name: \"", %id.getName(), "\"");
%id.setName("Thing");

echo("-- a target deleted under its rows: edits are ignored");
%row = rowOf(Insp, "GuiTextEditCtrl", "thingCount");
Thing.delete();
%row.apply("77");
echo("row alive: ", isObject(%row), "; target \"", Insp.getInspectObject(), "\"");
Insp.inspect(Grouped);
echo("done");
quit();
