// needs-display
// Text objects in the real program: defaults, the font list and its
// warnings, automatic font sizes, alpha, the read forms of "fontSizes" and
// "text" (UTF-8 text read back unchanged), the sizing fields in a ticking
// scene.
function onExit() {}
$timeAdvance = 16;
$GUI::fontCacheDirectory = "cache";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Text Objects"));

new c2dTextObject(T);
echo("-- defaults");
echo("lineHeight ", T.lineHeight, " aspectRatio ", T.aspectRatio, " lineSpacing ", T.lineSpacing,
     " characterSpacing ", T.characterSpacing);
echo("wordWrap ", T.wordWrap, " hideOverflow ", T.hideOverflow, " autoSize ", T.autoSize, " textAlign ", T.textAlign,
     " filter ", T.filter, " integerPrecision ", T.integerPrecision, " noUnicode ", T.noUnicode);
echo("font [", T.font, "] fontSizes [", T.fontSizes, "] text [", T.text, "] textColor ", T.textColor,
     " alpha ", T.getAlpha());

echo("-- font list");
echo("addFontSize(12) without a font: ", T.addFontSize(12));
T.font = "DejaVu Sans";
echo("font with no sizes: ", T.font);
T.fontSizes = "12 24 48";
echo("fontSizes: ", T.fontSizes);
echo("addFontSize(24) again: ", T.addFontSize(24));
T.removeFontSize(12);
echo("less 12: ", T.fontSizes);
T.removeFontSize(12);
T.removeAllFontSizes();
echo("none: [", T.fontSizes, "]");
echo("addAutoFontSize(768, 75, 3): ", T.addAutoFontSize(768, 75, 3), " -> ", T.fontSizes);
echo("addAutoFontSize(768, 0, 3): ", T.addAutoFontSize(768, 0, 3));
echo("addAutoFontSize(-768, 75, 3): ", T.addAutoFontSize(-768, 75, 3));
echo("addAutoFontSize(768, 0.000001, 3): ", T.addAutoFontSize(768, 0.000001, 3));
echo("addAutoFontSize(768, 75, 0.0001) (size 0): ", T.addAutoFontSize(768, 75, 0.0001));
echo("fontSizes: ", T.fontSizes);
T.fontSizes = "16 x 20";
echo("fontSizes = \"16 x 20\": ", T.fontSizes);
T.font = "../escape";
echo("a refused face: font [", T.font, "] sizes [", T.fontSizes, "]");

echo("-- alpha");
T.setAlpha(1.5);
T.setAlpha(-0.1);
echo("after 1.5 and -0.1: ", T.getAlpha());
T.setAlpha(0.25);
echo("after 0.25: ", T.getAlpha(), " textColor ", T.textColor);
T.textColor = "1 0 0";
echo("textColor = 1 0 0: ", T.textColor);

echo("-- text");
T.text = "é";
echo("é: ", T.text $= "é", " length ", strlen(T.text));
T.text = "漢字テキスト";
echo("CJK: ", T.text $= "漢字テキスト", " ", T.text);
T.text = "Hello";
echo("Hello: ", T.text);
T.textAlign = "Right";
echo("textAlign ", T.textAlign);
T.textAlign = "Sideways";
echo("textAlign Sideways: ", T.textAlign);

echo("-- sizing in a scene");
new c2dSceneGraph(World) { UseUpdateCallback = true; };
new c2dTextObject(S) { scenegraph = World; font = "DejaVu Sans Mono"; fontSizes = "12"; Position = "0 0";
  text = "ab"; };
echo("size ", S.Size, " position ", S.Position);
$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  if ($step == 1) {
    S.lineHeight = 24;
    echo("lineHeight 24: size ", S.Size);
    S.aspectRatio = 2;
    echo("aspectRatio 2: size ", S.Size);
    S.Size = getWord(S.Size, 0) SPC getWord(S.Size, 1) * 2;
    echo("twice the height: lineHeight ", S.lineHeight, " aspectRatio ", S.aspectRatio);
    S.wordWrap = true;
    echo("wordWrap: autoSize ", S.autoSize);
    S.text = "longer";
    echo("text with wrap: size ", S.Size);
    S.wordWrap = false;
    echo("wrap off: size ", S.Size, " autoSize ", S.autoSize);
    // From 0 there is no factor to scale by: the size stays.
    S.lineHeight = 0;
    echo("lineHeight 0: size ", S.Size);
    S.lineHeight = 12;
    echo("then 12: size ", S.Size, " lineHeight ", S.lineHeight);
    S.aspectRatio = 0;
    S.aspectRatio = 1;
    echo("aspectRatio 0 then 1: size ", S.Size, " aspectRatio ", S.aspectRatio);
    quit();
  }
}
