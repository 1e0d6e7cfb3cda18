// Values computed in a loop and stored in fields, then read back by
// getFieldValue, dump and a saved file: the texts every
// reader sees must be the ones the numbers always printed as.
function onExit() {}

%o = new ScriptObject(LoopFields) { class = "LoopFieldsClass"; };
function fillFields(%o, %n) {
  for (%i = 0; %i < %n; %i++) {
    %o.count = %o.count + 1;
    %o.sum = %o.sum + %i * 0.25;
    %o.big = %i * 1000000;
    %o.neg = 0 - %i * 7;
    %o.third = %i / 3;
    %o.half[%i] = %i / 2;
    %o.text = %o.text @ %i;
    %o.wide = 2147483647 - %i + 1;
    %o.tiny = 1 / (1000000 * (%i + 1));
  }
}
fillFields(%o, 5);

echo("-- getFieldValue");
%names = "count sum big neg third half0 half3 text wide tiny";
for (%k = 0; %k < getWordCount(%names); %k++) {
  %f = getWord(%names, %k);
  echo(%f @ " = [" @ %o.getFieldValue(%f) @ "]");
}

echo("-- read back as fields and numbers");
echo(%o.count SPC %o.sum SPC %o.big SPC %o.neg SPC %o.third SPC %o.half1 SPC %o.wide SPC %o.tiny);
echo(%o.count + 1 SPC %o.sum * 2 SPC %o.big / 1000 SPC %o.neg % 4 SPC strlen(%o.third) SPC %o.text + 1);

echo("-- the field count (the list's order is the table's)");
echo(%o.getDynamicFieldCount());

echo("-- dump");
%o.dump();

echo("-- a saved file");
%o.save("loopFields.txt");
%file = new FileObject();
%file.openForRead("loopFields.txt");
while (!%file.isEOF()) echo(%file.readLine());
%file.close();
%file.delete();

echo("-- the saved file executed again");
%o.delete();
exec("loopFields.txt");
echo(LoopFields.count SPC LoopFields.sum SPC LoopFields.third SPC LoopFields.half4 SPC LoopFields.tiny);
fillFields(LoopFields, 2);
echo(LoopFields.count SPC LoopFields.sum SPC LoopFields.getFieldValue("wide"));
quit();
