// Track colour maps: the ground type under a vehicle and the object placed at
// a pixel, read from colour-coded pictures whose colour tables are fixed here.
#include <cmath>
#include <cstdio>
#include <string>

#include "C2D/sprites/c2dScroller.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "core/color.h"
#include "kart/mode7.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"

namespace {

// One exact colour and the text it stands for. Alpha is not part of the key.
struct ColourEntry {
  U8 r, g, b;
  const char* text;
};

// Several shades may share one ground name. Matching is exact, so a pixel that is off by one in a
// single channel has no ground type; pictures must be saved without smoothing or lossy
// compression.
const ColourEntry kTerrain[] = {
    {46, 104, 195, "deepwater"},  {95, 118, 206, "deepwater"},   {118, 96, 221, "deepwater"},
    {148, 134, 142, "deepwater"}, {185, 142, 102, "dirt"},       {179, 147, 105, "dust"},
    {206, 167, 110, "dust"},      {34, 123, 121, "grass"},       {119, 0, 24, "hotrock"},
    {198, 215, 248, "ice"},       {204, 0, 0, "lava"},           {134, 95, 76, "mud"},
    {191, 124, 68, "mud"},        {207, 209, 233, "purplewater"}, {214, 193, 197, "purplewater"},
    {226, 190, 96, "sand"},       {236, 191, 107, "sand"},       {253, 253, 253, "snow"},
    {60, 119, 223, "water"},      {107, 128, 132, "water"},      {123, 154, 213, "water"},
};

// Each text is returned to script whole, as words separated by spaces; nothing here takes it
// apart. Black is a real entry, which matters for transparent pixels in objectDescription.
const ColourEntry kObjects[] = {
    {0, 0, 0, "animation powerup 0.4 0.4 oilPowerup"},
    {0, 146, 69, "sprite tree 3 3 ridgetopObjects3-0 ridgetopObjects3-1 ridgetopObjects3-2"},
    {17, 193, 162, "sprite tree 3 3 metroObjects1-2 metroObjects1-3"},
    {18, 199, 137, "sprite plant 0.6 0.6 ridgetopObjects1-2 ridgetopObjects1-3"},
    {37, 109, 12, "sprite plant 0.6 0.6 hightideObjects1-2 hightideObjects1-3"},
    {44, 26, 16, "sprite tree 3 3 volcanoObjects1-2 volcanoObjects1-3"},
    {56, 184, 110, "sprite tree 3 3 alpineObjects3-0 alpineObjects3-1 alpineObjects3-2"},
    {58, 124, 94, "animation frog 0.3 0.3 frogIdle"},
    {60, 47, 39, "sprite rock 0.25 0.25 safariObjects2-2 safariObjects2-3"},
    {63, 37, 34, "sprite rock 0.75 0.75 volcanoObjects2-3 volcanoObjects1-0 volcanoObjects1-1"},
    {73, 59, 38, "sprite rock 1 1 hightideObjects1-0 hightideObjects1-1"},
    {73, 114, 76, "sprite plant 0.4 0.4 saharaObjects1-2 saharaObjects1-3"},
    {75, 63, 35, "sprite bump 0.75 0.75 ridgetopObjects2-3"},
    {80, 142, 128, "sprite rock 0.8 0.8 ridgetopObjects2-0 ridgetopObjects2-1 ridgetopObjects2-2"},
    {85, 95, 54, "sprite plant 0.4 0.4 safariObjects2-0 safariObjects2-1"},
    {88, 56, 33, "sprite plant 0.4 0.4 safariObjects1-0 safariObjects1-1"},
    {97, 70, 48, "animation hedgehog 0.8 0.8 normalHedgehog"},
    {102, 124, 88, "sprite tree 3 3 safari_tree"},
    {107, 107, 107, "animation hedgehog 0.8 0.8 mysteryHedgehog"},
    {115, 111, 113, "sprite rock 0.5 0.5 saharaObjects1-0 saharaObjects1-1"},
    {115, 145, 90, "sprite plant 0.4 0.4 tropicsObjects1-0 tropicsObjects1-1"},
    {121, 110, 101, "sprite rock 0.4 0.4 tropicsObjects1-2 tropicsObjects1-3"},
    {122, 103, 136, "animation firefly 0.15 0.15 firefly"},
    {126, 255, 0, "animation hedgehog 0.8 0.8 superHedgehog"},
    {135, 47, 66, "animation hippo 0.3 0.3 hippoIdle"},
    {136, 136, 136, "sprite tree 2 2 metroObjects1-0"},
    {160, 127, 194, "sprite rock 0.6 0.6 alpineObjects1-0 alpineObjects1-1 alpineObjects1-2"},
    {162, 162, 162, "sprite tree 1 1 metroObjects1-1"},
    {168, 145, 120, "sprite tree 0.6 0.6 safariObjects1-2 safariObjects1-3"},
    {168, 255, 138, "animation powerup 0.4 0.4 mysteryPowerup"},
    {173, 120, 74, "sprite duck 0.4 0.4 duck"},
    {186, 190, 210, "sprite rock 0.6 0.6 alpineObjects2-0 alpineObjects2-1"},
    {189, 126, 80, "sprite tree 3 3 tropicsObjects2-0 tropicsObjects2-1"},
    {193, 138, 81, "sprite tree 3 3 saharaObjects2-0 saharaObjects2-1 saharaObjects2-2"},
    {198, 112, 163, "sprite plant 0.6 0.6 ridgetopObjects1-0 ridgetopObjects1-1"},
    {201, 54, 0, "sprite bump 0.5 0.5 volcanoObjects2-0 volcanoObjects2-1 volcanoObjects2-2"},
    {202, 191, 162, "sprite flat 2.5 2.5 volcanoObjects3-2"},
    {207, 109, 54, "animation bird 0.3 0.3 birdIdle"},
    {217, 239, 255, "sprite bump 0.75 0.75 alpineObjects2-2 alpineObjects2-3"},
    {221, 42, 28, "animation scorpion 0.3 0.3 scorpionWalk"},
    {226, 116, 18, "animation powerup 0.4 0.4 bombPowerup"},
    {226, 214, 183, "sprite tree 2.5 2.5 volcanoObjects3-1 volcanoObjects3-3"},
    {239, 226, 193, "sprite tree 2.5 2.5 volcanoObjects3-0 volcanoObjects3-2"},
    {246, 202, 66, "animation fireball 0.25 0.25 fireball"},
    {250, 250, 250, "sprite snow 0.1 0.1 snow"},
    {255, 0, 0, "animation hedgehog 0.8 0.8 fireHedgehog"},
    {255, 150, 0, "sprite cone 0.5 0.5 metroObjects2-0 metroObjects2-1"},
    {255, 186, 0, "animation powerup 0.4 0.4 boostPowerup"},
};

// The table size is deduced, so a row can be added without changing a count. The first match wins,
// which makes a second row with the same colour unreachable. The returned text is a string literal
// and stays valid for the life of the process.
template <size_t N>
const char* lookUp(const ColourEntry (&table)[N], const ColorI& c) {
  for (const ColourEntry& e : table)
    if (e.r == c.red && e.g == c.green && e.b == c.blue) return e.text;
  return "";
}

// The map's path, or "" for a track number of more than two digits.
std::string mapPath(const char* function, S32 track, bool arena, const char* file) {
  // The limit also keeps the path well inside the 64-byte buffer. Track 7 as an arena with
  // terrain.png gives data/images/arena7/terrain.png.
  if (track < 0 || track > 99) {
    Con::errorf("%s: track %d is outside 0-99", function, track);
    return "";
  }
  char path[64];
  snprintf(path, sizeof path, "data/images/%s%d/%s", arena ? "arena" : "track", track, file);
  return path;
}

// Floors and truncates a pixel coordinate; far outside any picture saturates.
S32 pixelIndex(F32 v) {
  // A plain cast would round -0.3 up to 0 and read the picture's first column; floor gives -1,
  // which the caller rejects.
  const F64 f = std::floor(F64(v));
  // Written as a negated range so that NaN, for which both comparisons are false, also ends here
  // and never reaches the cast.
  if (!(f > -1e9 && f < 1e9)) return -1;
  return S32(f);
}

}  // namespace

namespace KartGame {

// The terrain pixel under track position (x, y).
void terrainPixel(F32 x, F32 y, bool mirror, S32& px, S32& py) {
  // Pixels per unit of track position. Column 0 lies at x = -27 and row 0 at y = 4.5, since 18 -
  // 22.5 = -4.5. For x = 10, 37 * K is about 131.9, so the column is 131.
  const F64 K = 3.56555555555556;
  px = pixelIndex(F32(F64(x + 27.0f) * K));
  py = pixelIndex(F32(F64((y + 18.0f) - 22.5f) * K));
  // Swaps columns 0 and 192 and leaves 96 in place, so column 131 becomes 61. The result may lie
  // outside the picture; the caller checks it.
  if (mirror) px = 192 - px;
}

const char* terrainType(const ColorI& c) { return lookUp(kTerrain, c); }

// Alpha is tested first because a fully transparent pixel may still hold a colour, and a
// transparent black one would otherwise match the oil powerup.
const char* objectDescription(const ColorI& c) { return c.alpha == 0 ? "" : lookUp(kObjects, c); }

}  // namespace KartGame

// Returns an empty string for every failure as well as for an unlisted colour, so script cannot
// tell them apart by the result. The first script argument is argv[2].
ConsoleMethod(c2dStaticSprite, getGroundType, const char*, 3, 3, "(track, mirror, arena) The ground under the sprite.") {
  c2dStaticSprite::Mode7Sprite& s = object->getMode7Sprite();
  const bool mirror = Platform::atob(argv[3]);
  // The picture is loaded once and kept with the sprite. While it is held, the track and arena
  // arguments are ignored, but mirror is still applied on each call.
  if (!s.terrainMap && !s.terrainMapTried) {
    const std::string path = mapPath("getGroundType", Platform::atoi(argv[2]), Platform::atob(argv[4]), "terrain.png");
    // A bad track number returns before the tried flag is set, so a later call with a good number
    // can still load the map.
    if (path.empty()) return "";
    Con::printf(mirror ? "Loading (mirror) %s" : "Loading %s", path.c_str());
    s.terrainMap = GBitmap::load(path.c_str());
    // Set whether or not the load worked, so a missing file is tried and reported once and not on
    // every call.
    s.terrainMapTried = true;
    if (!s.terrainMap) Con::errorf("getGroundType: could not load %s", path.c_str());
  }
  if (!s.terrainMap) return "";
  S32 px, py;
  const Point2F p = object->getPhysics().getPosition();
  KartGame::terrainPixel(p.x, p.y, mirror, px, py);
  ColorI c;
  // The signs are tested before the casts to U32, and getColor runs only for a pixel inside the
  // picture.
  if (px < 0 || py < 0 || U32(px) >= s.terrainMap->getWidth() || U32(py) >= s.terrainMap->getHeight() ||
      !s.terrainMap->getColor(U32(px), U32(py), c))
    return "";
  return KartGame::terrainType(c);
}

// Needed when the sprite moves to another track, because getGroundType goes on reading the picture
// it already holds.
ConsoleMethod(c2dStaticSprite, resetGroundType, void, 0, 0, "() Forgets the terrain map.") { object->resetTerrainMap(); }

// Works like getGroundType, but the picture belongs to the scroller and x and y are pixel
// coordinates already, so there is no scaling or mirroring. Script can walk the picture pixel by
// pixel to find what stands where.
ConsoleMethod(c2dScroller, getObjectType, const char*, 4, 4, "(track, x, y, arena) The object at a pixel.") {
  c2dScroller::Mode7Scroller& s = object->getMode7Scroller();
  // Track and arena count only until a load has been tried; after that each call reads the held
  // picture, or returns an empty string if the load failed.
  if (!s.objectMap && !s.objectMapTried) {
    const std::string path = mapPath("getObjectType", Platform::atoi(argv[2]), Platform::atob(argv[5]), "objects.png");
    if (path.empty()) return "";
    Con::printf("Loading %s", path.c_str());
    s.objectMap = GBitmap::load(path.c_str());
    s.objectMapTried = true;
    if (!s.objectMap) Con::errorf("getObjectType: could not load %s", path.c_str());
  }
  if (!s.objectMap) return "";
  const S32 x = Platform::atoi(argv[3]);
  const S32 y = Platform::atoi(argv[4]);
  ColorI c;
  if (x < 0 || y < 0 || U32(x) >= s.objectMap->getWidth() || U32(y) >= s.objectMap->getHeight() ||
      !s.objectMap->getColor(U32(x), U32(y), c))
    return "";
  // An empty result here means a transparent pixel or a colour that is not in the table.
  return KartGame::objectDescription(c);
}

ConsoleMethod(c2dScroller, resetObjectType, void, 0, 0, "() Forgets the objects map.") { object->resetObjectMap(); }
