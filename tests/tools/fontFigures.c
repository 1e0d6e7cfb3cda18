/* Prints FreeType's own figures for a few DejaVu glyphs: the reference that
   tests/platformLinux/linuxFontTest.cpp compares the platform font with.
   Made once and committed as tests/fixtures/fonts/dejavu-figures.txt:

     cc -O2 -o /tmp/fontFigures tests/tools/fontFigures.c $(pkg-config --cflags --libs freetype2)
     /tmp/fontFigures > tests/fixtures/fonts/dejavu-figures.txt

   The size is a cell height (ascender minus descender of the face), the
   way the platform font asks for it; ascent and descent are the face's
   ascender and descender at that scale, rounded to pixels. Each glyph line
   holds code, width, rows, left, top, advance (pixels) and its raw 8-bit
   grey image in hex, rows top down. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>

static const char* const kDir = "/usr/share/fonts/truetype/dejavu/";
static const struct { const char* file; const char* family; unsigned size; } kFaces[] = {
  {"DejaVuSans.ttf", "DejaVu Sans", 14},
  {"DejaVuSans.ttf", "DejaVu Sans", 24},
  {"DejaVuSansMono.ttf", "DejaVu Sans Mono", 16},
  {"DejaVuSerif.ttf", "DejaVu Serif", 20},
};
static const unsigned kChars[] = {'A', 'g', 'W', '@', '|', ' ', 0xE9, 0x416};

static long roundPixels(long v) { return (v + 32) >> 6; }

int main(void) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return 1;
  for (unsigned f = 0; f < sizeof kFaces / sizeof kFaces[0]; ++f) {
    char path[512];
    snprintf(path, sizeof path, "%s%s", kDir, kFaces[f].file);
    FT_Face face;
    if (FT_New_Face(lib, path, 0, &face)) return 1;
    FT_Size_RequestRec req = {FT_SIZE_REQUEST_TYPE_CELL, 0, (FT_Long)kFaces[f].size << 6, 0, 0};
    if (FT_Request_Size(face, &req)) return 1;
    long ascent = roundPixels(FT_MulFix(face->ascender, face->size->metrics.y_scale));
    long descent = roundPixels(FT_MulFix(-face->descender, face->size->metrics.y_scale));
    printf("face %s|%u|%ld|%ld\n", kFaces[f].family, kFaces[f].size, ascent, descent);
    for (unsigned c = 0; c < sizeof kChars / sizeof kChars[0]; ++c) {
      if (FT_Load_Char(face, kChars[c], FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return 1;
      FT_GlyphSlot g = face->glyph;
      printf("glyph %u %u %u %d %d %ld ", kChars[c], g->bitmap.width, g->bitmap.rows, g->bitmap_left,
             g->bitmap_top, roundPixels(g->advance.x));
      for (unsigned y = 0; y < g->bitmap.rows; ++y)
        for (unsigned x = 0; x < g->bitmap.width; ++x)
          printf("%02x", g->bitmap.buffer[y * g->bitmap.pitch + x]);
      printf("%s\n", g->bitmap.rows ? "" : "-");
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return 0;
}
