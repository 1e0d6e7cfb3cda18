%x = "\cz";
ÿ
abÿcd();
$0a %1a # ` €
