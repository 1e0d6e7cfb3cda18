// Language tables in the real program: language files written here with the
// stream object beside lang/es.lng (made with printf), a table stored in its
// module variable, languages switched, a damaged file and a missing one.
function onExit() {}

function writeLanguage(%path, %a, %b, %c) {
  %f = new FileStreamObject();
  if (!%f.open(%path, "Write")) echo("cannot write" SPC %path);
  %f.writeString(%a);
  %f.writeString(%b);
  if (%c !$= "") %f.writeString(%c);
  %f.close();
  %f.delete();
}

function dump(%table) {
  %line = "current" SPC %table.getCurrentLanguage() @ ":";
  for (%i = 0; %i < 4; %i++) %line = %line SPC "[" @ %table.getString(%i) @ "]";
  echo(%line);
}

writeLanguage("lang/en.lng", "Hello", "Goodbye", "Only in English");
writeLanguage("lang/de.lng", "Hallo", "Auf Wiedersehen");
// Damaged: the second record promises 9 bytes, the file ends after 4.
%f = new FileStreamObject();
%f.open("lang/fr.lng", "Write");
%f.writeString("Bonjour");
%f.writeLine("\x09ab");
%f.close();
%f.delete();

new LangTable(Strings);
$I18N::langTest = Strings.getId();
echo("english:" SPC Strings.addLanguage("lang/en.lng", "English"));
echo("german:" SPC Strings.addLanguage("lang/de.lng", "German"));
echo("french:" SPC Strings.addLanguage("lang/fr.lng", "French"));
echo("missing:" SPC Strings.addLanguage("lang/none.lng", "Missing"));
echo("spanish:" SPC Strings.addLanguage("lang/es.lng"));
echo("languages:" SPC Strings.getNumLang() SPC Strings.getLangName(0) SPC Strings.getLangName(2) SPC
     "[" @ Strings.getLangName(5) @ "]");
dump(Strings);

Strings.setCurrentLanguage(1);
dump(Strings);
Strings.setCurrentLanguage(2);
dump(Strings);
Strings.setCurrentLanguage(9);
dump(Strings);
Strings.setCurrentLanguage(3);
dump(Strings);
Strings.setDefaultLanguage(1);
Strings.setCurrentLanguage(0);
dump(Strings);
echo("table variable names the table:" SPC ($I18N::langTest == Strings.getId()));
quit();
