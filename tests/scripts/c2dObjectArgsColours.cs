// Colours: the blend colour as one argument of three or four words or as
// three or four arguments, under both spellings, alpha defaulting to 1.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneObject(O);
q("O.getBlendColour()");
t("O.setBlendColour(\"1 0 0\")");
q("O.getBlendColour()");
t("O.setBlendColor(\"0 1 0 0.25\")");
q("O.getBlendColor()");
t("O.setBlendColour(1, 0, 0, 0.5)");
q("O.getBlendColour()");
t("O.setBlendColor(0.5, 0.5, 0.5)");
q("O.getBlendColor() SPC \"|\" SPC O.getBlendAlpha()");
t("O.setBlendColour(1, 0)");
t("O.setBlendColor(\"1 0\")");
t("O.setBlendColour(\"1 0 0 1 1\")");
t("O.setBlendColour(2, -1, 3, 4)");
q("O.getBlendColour()");
t("O.setBlendAlpha(0.75)");
q("O.getBlendColour() SPC \"|\" SPC O.getBlendAlpha()");
quit();
