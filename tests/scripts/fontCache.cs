// The font cache in the real program: glyphs rasterised from the pinned
// DejaVu faces, the cache written under the preferences folder, read back by
// the next lookup, hostile face names refused, the strip exported.
function onExit() {}
$GUI::fontCacheDirectory = "cache";

populateFontCacheString("DejaVu Sans", 14, "Skidlark");
populateFontCacheRange("DejaVu Sans", 14, 65, 91);
populateFontCacheRange("DejaVu Sans", 14, 70, 70);
populateFontCacheRange("DejaVu Sans", 14, 91, 65);
populateFontCacheRange("DejaVu Sans Mono", 12, 19968, 19970);
dumpFontCacheStatus();
writeFontCache();

duplicateCachedFont("DejaVu Sans", 14, "../../escape");
duplicateCachedFont("DejaVu Sans", 14, "Copy Sans");
exportCachedFont("DejaVu Sans", 14, "out/strip.png", 1, 0);
echo("strip:" SPC isFile("out/strip.png"));
exportCachedFont("DejaVu Sans", 14, "/tmp/outside-strip.png", 1, 0);
importCachedFont("DejaVu Sans", 14, "missing.png", 1, 0);
populateFontCacheString("Not A Face", 14, "x");
quit();
