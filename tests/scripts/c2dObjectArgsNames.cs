// Names read and printed by the methods: collision detection and response
// modes, world-limit modes, blend factors and setBlending's defaults, all
// without regard to case; names not in a table.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneObject(O);

echo("-- detection");
q("O.getCollisionDetection()");
t("O.setCollisionDetection(\"circle\")");
q("O.getCollisionDetection()");
t("O.setCollisionDetection(\"FULL\")");
q("O.getCollisionDetection()");
t("O.setCollisionDetection(\"Custom\")");
q("O.getCollisionDetection()");
t("O.setCollisionDetection(\"sideways\")");
q("O.getCollisionDetection()");

echo("-- response");
q("O.getCollisionResponse()");
t("O.setCollisionResponse(\"bounce\")");
q("O.getCollisionResponse()");
t("O.setCollisionResponse(\"KILL\")");
q("O.getCollisionResponse()");
t("O.setCollisionResponse(\"none\")");
q("O.getCollisionResponse()");

echo("-- world limit");
t("O.setWorldLimit(\"sticky\", \"-1 -1 1 1\")");
q("getWord(O.getWorldLimit(), 0)");
t("O.setWorldLimit(\"Null\", \"-1 -1 1 1\")");
q("getWord(O.getWorldLimit(), 0)");
t("O.setWorldLimit(\"wall\", \"-1 -1 1 1\")");
q("getWord(O.getWorldLimit(), 0)");

echo("-- blend factors");
q("O.getBlending()");
t("O.setSrcBlendFactor(\"one\")");
t("O.setDstBlendFactor(\"one_minus_src_color\")");
q("O.getSrcBlendFactor() SPC O.getDstBlendFactor() SPC \"|\" SPC O.getBlending()");
t("O.setSrcBlendFactor(\"SRC_COLOR\")");
t("O.setDstBlendFactor(\"src_alpha_saturate\")");
q("\"[\" @ O.getSrcBlendFactor() @ \"] [\" @ O.getDstBlendFactor() @ \"]\"");
q("O.getBlending()");
t("O.setBlendingStatus(false)");
q("O.getBlendingStatus() SPC \"|\" SPC O.getBlending()");

echo("-- setBlending");
t("O.setBlending(true)");
q("O.getBlending()");
t("O.setBlending(true, \"dst_color\", \"zero\")");
q("O.getBlending()");
t("O.setBlending(false, \"dst_color\")");
q("O.getBlending()");
t("O.setBlending(true, \"SRC_COLOR\", \"DST_COLOR\")");
q("O.getBlending()");
t("O.setBlending(1, \"ONE\", \"bogus\")");
q("O.getBlending()");
quit();
