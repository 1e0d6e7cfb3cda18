/*
 * Keeps the list of texture objects and moves pictures from files or bitmaps into GL textures.
 * loadTexture looks for an existing object, then for a file, and goes on to createTexture;
 * buildTexture sizes the object, makes mip levels and uploads, and the kind decides whether the
 * bitmap stays. Handles count references, and the last one frees the object unless it is held.
 * killTextures drops the GL names but leaves the objects, and resurrectTextures fills the same
 * objects again, so handles survive. create must run first; destroy deletes whatever is still
 * listed.
 */
#include "qgl/textureManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/resManager.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "qgl/chunkedTexture.h"
#include "qgl/gBitmap.h"
#include "qgl/gPalette.h"
#include "qgl/glBinding.h"

namespace {

constexpr U32 kHashSize = 1023;
constexpr U32 kMaxMipReduction = 5;

struct CallbackEntry {
  TextureManager::EventCallback function;
  void* userData;
  S32 key;
};

bool gCreated = false;
// Set from killTextures until resurrectTextures. Each of the two returns at once when the flag
// shows that its work is done already.
bool gKilled = false;
// Lets uploads through glAllowed during a resurrect even while drawing is switched off.
bool gResurrecting = false;
bool gDrawingEnabled = true;
// Head of the doubly linked list that owns the objects, newest first.
TextureObject* gHead = nullptr;
// Buckets chained through hashNext. Only named objects are entered; unnamed ones are in the gHead
// list alone.
std::unique_ptr<TextureObject*[]> gHash;
std::vector<CallbackEntry> gCallbacks;
S32 gNextCallbackKey = 0;
// Mip levels to skip at upload, 0 to 5 through the setters. A change shows on textures built
// afterwards; a flush rebuilds those already loaded.
U32 gMipReduction = 0;
U32 gSkyMipReduction = 0;
U32 gInteriorMipReduction = 0;

// "$pref::OpenGL::" settings.
bool gForce16BitTexture = false;
bool gForcePalettedTexture = false;
bool gAllowCompression = false;
bool gDisableSubImage = false;
bool gTextureTrilinear = false;
F32 gTextureAnisotropy = 0.0f;

// Without a current context a texture is made without GL names; the first
// display device to open uploads it (a kill and resurrect).
bool glAllowed() { return (gDrawingEnabled || gResurrecting) && isGLContextCurrent(); }

// Names are interned, so equal names share one pointer and the address itself can be hashed.
U32 hashOf(StringTableEntry name) { return U32((reinterpret_cast<uintptr_t>(name) >> 2) % kHashSize); }

// 0 and 1 give 1, and 640 gives 1024. The loop stops at 0x80000000, since one more shift would
// wrap to 0 and never end.
U32 nextPow2(U32 v) {
  U32 p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}
// Subtracting 1 clears the lowest set bit and sets those below it, so the AND is 0 when just one
// bit was set. Zero is ruled out first.
bool isPow2(U32 v) { return v && !(v & (v - 1)); }

// Kinds that upload only their first level and never get mips.
bool singleLevelKind(TextureKind kind) {
  return kind == BitmapTexture || kind == BitmapKeepTexture || kind == BitmapNoUploadTexture ||
         kind == ImageMapPageTexture || kind == ImageMapKeepTexture;
}
bool smallTextureKind(TextureKind kind) { return kind == HeldTexture || kind == InteriorTexture; }

void link(TextureObject* obj) {
  obj->next = gHead;
  obj->prev = nullptr;
  if (gHead) gHead->prev = obj;
  gHead = obj;
  // texFileName must be set before linking and must not change while the object is listed, since
  // unlink finds the bucket from it.
  if (obj->texFileName && gHash) {
    TextureObject*& bucket = gHash[hashOf(obj->texFileName)];
    obj->hashNext = bucket;
    bucket = obj;
  }
}

void unlink(TextureObject* obj) {
  // The head moves only when the object is the head, so unlinking one that was not listed leaves
  // the list alone.
  if (obj->prev) obj->prev->next = obj->next;
  else if (gHead == obj) gHead = obj->next;
  if (obj->next) obj->next->prev = obj->prev;
  obj->next = obj->prev = nullptr;
  if (obj->texFileName && gHash) {
    // Walks the links rather than the objects, so the first entry of a bucket is removed in the
    // same way as a later one.
    for (TextureObject** walk = &gHash[hashOf(obj->texFileName)]; *walk; walk = &(*walk)->hashNext) {
      if (*walk == obj) {
        *walk = obj->hashNext;
        break;
      }
    }
  }
  obj->hashNext = nullptr;
}

void deleteGLNames(TextureObject* obj) {
  if (glAllowed()) {
    if (obj->glName) glDeleteTextures(1, &obj->glName);
    if (obj->smallGlName) glDeleteTextures(1, &obj->smallGlName);
  }
  // Zeroed even when GL may not be called, so that nothing later takes the old names for live
  // textures.
  obj->glName = 0;
  obj->smallGlName = 0;
}

void fireEvent(U32 event) {
  // A callback may unregister entries: walk a copy.
  const std::vector<CallbackEntry> entries = gCallbacks;
  for (const CallbackEntry& e : entries) e.function(event, e.userData);
}

// "a/b/c/pic" -> "a/b/pic"; false when the name has fewer than two '/'.
bool parentName(const char* name, char* out, size_t size) {
  const char* last = strrchr(name, '/');
  if (!last || last == name) return false;
  const char* prev = last - 1;
  while (prev >= name && *prev != '/') --prev;
  if (prev < name) return false;
  // For "a/b/c/pic" head is 4 ("a/b/") and tail is 3 ("pic"); with the terminator 8 bytes are
  // needed.
  const size_t head = size_t(prev - name) + 1;
  const size_t tail = strlen(last + 1);
  if (head + tail + 1 > size) return false;
  memcpy(out, name, head);
  memcpy(out + head, last + 1, tail + 1);
  return true;
}

GBitmap* loadBitmapFile(const char* path) {
  if (!ResourceManager) return nullptr;
  ResourceInstance* inst = ResourceManager->loadInstance(path);
  GBitmap* bitmap = dynamic_cast<GBitmap*>(inst);
  // An instance of another type is of no use to the callers, so it is deleted here rather than
  // leaked.
  if (!bitmap) delete inst;
  return bitmap;
}

// One name, no parent search: "", ".jpg", ".png", with the ".alpha.jpg" merge.
GBitmap* loadOneName(const char* name) {
  static const char* const kSuffixes[] = {"", ".jpg", ".png"};
  char buffer[512];
  for (const char* suffix : kSuffixes) {
    // A name too long for the buffer with this suffix is skipped, not cut, so a wrong file is not
    // opened.
    if (strlen(name) + strlen(suffix) + 1 > sizeof buffer) continue;
    snprintf(buffer, sizeof buffer, "%s%s", name, suffix);
    GBitmap* bitmap = loadBitmapFile(buffer);
    if (!bitmap) continue;
    // The merged copy is one more picture: it must fit what one may take.
    const bool noCompanion = (gForcePalettedTexture && gGLState.palettedTexture) ||
                             U64(bitmap->getWidth()) * bitmap->getHeight() * 4 > GBitmap::c_maxFileBytes;
    // The suffix is ".jpg" only when the name came without its extension. A full "pic.jpg" is
    // loaded through the empty suffix and gets no alpha companion.
    if (Platform::strICmp(suffix, ".jpg") == 0 && bitmap->getFormat() == GBitmap::RGB && !noCompanion &&
        strlen(name) + strlen(".alpha.jpg") + 1 <= sizeof buffer) {
      snprintf(buffer, sizeof buffer, "%s.alpha.jpg", name);
      GBitmap* alpha = loadBitmapFile(buffer);
      // The companion must have the same size and one byte per pixel, as the loop below pairs
      // pixel i of the picture with byte i of the alpha. Otherwise the picture stays plain RGB.
      if (alpha && alpha->getWidth() == bitmap->getWidth() && alpha->getHeight() == bitmap->getHeight() &&
          alpha->getBytesPerPixel() == 1) {
        const U32 w = bitmap->getWidth(), h = bitmap->getHeight();
        GBitmap* merged = new GBitmap(w, h, false, GBitmap::RGBA);
        const U8* rgb = bitmap->getBits();
        const U8* a = alpha->getBits();
        U8* dst = merged->getWritableBits();
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
          dst[i * 4 + 0] = rgb[i * 3 + 0];
          dst[i * 4 + 1] = rgb[i * 3 + 1];
          dst[i * 4 + 2] = rgb[i * 3 + 2];
          dst[i * 4 + 3] = a[i];
        }
        delete bitmap;
        bitmap = merged;
      }
      delete alpha;
    }
    return bitmap;
  }
  return nullptr;
}

// The format arguments of glTexImage2D: how GL stores the texels, and which channels and data type
// the bitmap's bytes have.
struct UploadFormats {
  GLenum internal = GL_RGB8;
  GLenum pixel = GL_RGB;
  GLenum type = GL_UNSIGNED_BYTE;
};

UploadFormats formatsOf(const GBitmap* bitmap) {
  UploadFormats f;
  switch (bitmap->getFormat()) {
    case GBitmap::Palettized: f.pixel = GL_COLOR_INDEX; break;
    case GBitmap::Intensity: f.pixel = GL_INTENSITY; break;
    case GBitmap::RGB: f.pixel = GL_RGB; break;
    case GBitmap::RGBA: f.pixel = GL_RGBA; break;
    case GBitmap::Alpha: f.pixel = GL_ALPHA; break;
    case GBitmap::Luminance: f.pixel = GL_LUMINANCE; break;
    case GBitmap::RGB16:
    case GBitmap::RGB5551:
      f.pixel = GL_RGBA;
      f.type = GL_UNSIGNED_SHORT_5_5_5_1_EXT;
      f.internal = GL_RGB5_A1;
      // Packed 16-bit pixels leave early, so the compression and colour depth settings below do
      // not touch them.
      return f;
  }
  f.internal = f.pixel == GL_COLOR_INDEX ? GLenum(GL_COLOR_INDEX8_EXT) : f.pixel;
  // Compression is chosen before the colour depth: a compressed format no longer equals GL_RGB or
  // GL_RGBA below, so it is not replaced. A bitmap with a single level is not compressed.
  if (bitmap->getNumMipLevels() > 1 && bitmap->getFormat() != GBitmap::Palettized && gAllowCompression &&
      gGLState.textureCompression) {
    if (f.internal == GL_RGB) f.internal = GL_COMPRESSED_RGB_ARB;
    else if (f.internal == GL_RGBA) f.internal = GL_COMPRESSED_RGBA_ARB;
  }
  if (f.internal == GL_RGB) f.internal = gForce16BitTexture ? GL_RGB5 : GL_RGB8;
  else if (f.internal == GL_RGBA) f.internal = gForce16BitTexture ? GL_RGBA4 : GL_RGBA8;
  return f;
}

// The bitmap as uploaded: itself, or a padded power-of-two copy. A source
// with mip levels gets a full chain on the copy, so the GL texture is
// complete (padding only the first level left the lower levels the wrong
// sizes).
struct UploadSource {
  const GBitmap* bitmap;
  // Owns the copy when there is one. bitmap then points to it, so the struct must live until the
  // upload is done.
  std::unique_ptr<GBitmap> padded;
};
UploadSource paddedSource(const GBitmap* bitmap) {
  UploadSource s{bitmap, nullptr};
  if (isPow2(bitmap->getWidth()) && isPow2(bitmap->getHeight())) return s;
  s.padded.reset(bitmap->createPow2Copy());
  if (!s.padded) return s;
  // setColorTable reads the palette from the bitmap being uploaded, so the copy needs one of its
  // own.
  if (bitmap->getPalette()) s.padded->setPalette(new GPalette(*bitmap->getPalette()));
  if (bitmap->getNumMipLevels() > 1) s.padded->extrudeMipLevels();
  s.bitmap = s.padded.get();
  return s;
}

// Sets the table of the texture bound at the moment, so it must run after glBindTexture and again
// for the small texture. Palette type 0 stores RGB and drops the alpha. The entries are passed as
// 256 x 4 bytes, which relies on ColorI being laid out as red, green, blue and alpha bytes.
void setColorTable(const GBitmap* bitmap) {
  const GPalette* palette = bitmap->getPalette();
  if (bitmap->getFormat() != GBitmap::Palettized || !palette) return;
  glColorTableEXT(GL_TEXTURE_2D, palette->paletteType == 0 ? GL_RGB : GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE,
                  palette->colors);
}

// Acts on the bound texture. GL_CLAMP is the fallback without edge clamping; with linear filtering
// it can blend the border colour in at the edges.
void setWrap(bool clamp) {
  const GLint mode = clamp ? (gGLState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP) : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void setAnisotropy() {
  if (gGLState.anisotropicFilter)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, gGLState.maxAnisotropy * gTextureAnisotropy + 1.0f);
}

// A level packed to 16 bits for bitmaps read from 8-bit palettized files.
std::vector<U16> convert16(const GBitmap* bitmap, U32 level, GLenum& format, GLenum& type) {
  const U32 pixels = bitmap->getWidth(level) * bitmap->getHeight(level);
  std::vector<U16> out(pixels);
  const U8* src = bitmap->getBits(level);
  if (bitmap->getFormat() == GBitmap::RGBA) {
    // Keeps the top 4 bits of each channel: 255, 128, 0, 255 becomes 0xF80F.
    for (U32 i = 0; i < pixels; ++i, src += 4)
      out[i] = U16(((src[0] >> 4) << 12) | ((src[1] >> 4) << 8) | ((src[2] >> 4) << 4) | (src[3] >> 4));
    format = GL_RGBA;
    type = GL_UNSIGNED_SHORT_4_4_4_4_EXT;
  } else if (bitmap->getFormat() == GBitmap::Alpha) {
    // Four bytes per packed pixel: only the whole groups the level holds.
    const U32 groups = bitmap->getWidth(level) * bitmap->getHeight(level) * bitmap->getBytesPerPixel() / 4;
    for (U32 i = 0; i < groups && i < pixels; ++i, src += 4)
      out[i] = U16(((src[0] >> 3) << 11) | ((src[1] >> 3) << 6) | ((src[2] >> 3) << 1) | (src[3] >> 7));
    format = GL_RGBA;
    type = GL_UNSIGNED_SHORT_5_5_5_1_EXT;
  } else {
    // Counts whole three-byte groups, so the loop stays inside the level's data; entries it does
    // not reach stay 0. The bytes 255, 128, 0 become 0xFC00.
    const U32 groups = pixels * bitmap->getBytesPerPixel() / 3;
    for (U32 i = 0; i < groups && i < pixels; ++i, src += 3)
      out[i] = U16(((src[0] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[2] >> 3));
    format = GL_RGB;
    type = GL_UNSIGNED_SHORT_5_6_5;
  }
  return out;
}

// Source level first becomes GL level 0, so with first = 2 source level 5 goes to GL level 3. last
// is included. The target texture must be bound already.
void uploadLevels(const GBitmap* bitmap, const UploadFormats& f, U32 first, U32 last, const char* name) {
  for (U32 level = first; level <= last; ++level) {
    const GLint glLevel = GLint(level - first);
    const GLsizei w = GLsizei(bitmap->getWidth(level)), h = GLsizei(bitmap->getHeight(level));
    // Reading the error also clears it, so one left by an earlier call is not blamed on this
    // upload.
    if (glGetError() != GL_NO_ERROR) Con::printf("GLError before creating texImage\n");
    if (bitmap->force16Bit) {
      GLenum format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
      std::vector<U16> packed = convert16(bitmap, level, format, type);
      // The packed format serves as the internal format too, in place of the one formatsOf chose.
      glTexImage2D(GL_TEXTURE_2D, glLevel, GLint(format), w, h, 0, format, type, packed.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, glLevel, GLint(f.internal), w, h, 0, f.pixel, f.type, bitmap->getBits(level));
    }
    if (glGetError() != GL_NO_ERROR) Con::printf("Failed to create %s, w/h = %d/%d!\n", name ? name : "", w, h);
  }
}

// Makes a fresh GL name and overwrites the old one, so earlier names must be deleted first;
// objectFor and killTextures see to that. When GL may not be called it returns false and leaves
// the object as it is.
bool upload(const GBitmap* source, bool clamp, U32 reduction, TextureKind kind, TextureObject* obj) {
  if (!glAllowed()) return false;
  obj->glName = 0;
  glGenTextures(1, &obj->glName);
  glBindTexture(GL_TEXTURE_2D, obj->glName);

  const UploadFormats f = formatsOf(source);
  UploadSource padded = paddedSource(source);
  const GBitmap* bitmap = padded.bitmap;
  const U32 lastLevel = bitmap->getNumMipLevels() ? bitmap->getNumMipLevels() - 1 : 0;
  // The reduction cannot pass the last level, so at least one level is uploaded. With levels 0 to
  // 8 and a reduction of 2, levels 2 to 8 go up, or level 2 alone for a single-level kind.
  const U32 first = std::min(reduction, lastLevel);
  const U32 last = singleLevelKind(kind) ? first : lastLevel;

  setColorTable(bitmap);
  uploadLevels(bitmap, f, first, last, obj->texFileName);

  if (obj->filterNearest) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL treats a texture as incomplete when its minifying filter asks for mip levels it does not
    // have, so a one-level texture needs GL_LINEAR.
    if (source->getNumMipLevels() <= 1 || singleLevelKind(kind)) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
      const bool trilinear = gTextureTrilinear || kind == HalvedTexture || kind == InvertedHalvedTexture;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
      setAnisotropy();
    }
  }
  setWrap(clamp);

  // The small texture repeats the chain from four levels further down. A 256 x 256 picture has
  // levels 0 to 8; without reduction its small texture starts at level 4, which is 16 x 16. A
  // chain that ends at first + 4 or earlier gets none.
  if (smallTextureKind(kind) && lastLevel >= first + 4 && lastLevel - first > 4) {
    obj->smallGlName = 0;
    glGenTextures(1, &obj->smallGlName);
    glBindTexture(GL_TEXTURE_2D, obj->smallGlName);
    // Colour table, filters and wrap belong to the texture name, so they are set again for this
    // one.
    setColorTable(bitmap);
    uploadLevels(bitmap, f, first + 4, lastLevel, obj->texFileName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    gTextureTrilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    setAnisotropy();
    setWrap(clamp);
  }
  return obj->glName != 0;
}

// A bitmap without a chain has nothing to skip. Otherwise the result stops at the last level: 4
// levels with a setting of 5 give 3. The kinds that return 0 keep full size whatever the settings
// say.
U32 mipReductionFor(const GBitmap* bitmap, TextureKind kind) {
  if (bitmap->getNumMipLevels() < 2) return 0;
  const U32 levels = bitmap->getNumMipLevels() - 1;
  switch (kind) {
    case BitmapTexture:
    case BitmapKeepTexture:
    case BitmapNoUploadTexture:
    case OwnerBitmapTexture:
    case HalvedTexture:
    case InvertedHalvedTexture:
    case FullMipTexture:
    case ImageMapPageTexture:
    case ImageMapKeepTexture:
      return 0;
    case SkyTexture: return std::min(levels, gSkyMipReduction);
    case InteriorTexture: return std::min(levels, gInteriorMipReduction);
    default: return std::min(levels, gMipReduction);
  }
}

void deleteObject(TextureObject* obj) {
  deleteGLNames(obj);
  delete obj->bitmap;
  obj->bitmap = nullptr;
  // Must come before the delete, as it reads the object's links and name.
  unlink(obj);
  delete obj;
}

// A named object of that name, kind and clamp to reuse, or a new listed one.
TextureObject* objectFor(StringTableEntry name, TextureKind kind, bool clamp, GBitmap* bitmap) {
  TextureObject* obj = name ? TextureManager::find(name, kind, clamp) : nullptr;
  if (obj) {
    // The caller may pass in the very bitmap the object holds; deleting it would free the picture
    // about to be uploaded.
    if (obj->bitmap != bitmap) delete obj->bitmap;
    obj->bitmap = nullptr;
    deleteGLNames(obj);
    // Address and reference count stay the same, so existing handles show the new picture.
    return obj;
  }
  obj = new TextureObject;
  obj->texFileName = name;
  obj->type = kind;
  // Files the object by the name set above. clamp, the third part of the lookup key, is left for
  // the caller to set.
  link(obj);
  return obj;
}

void setSizes(TextureObject* obj, const GBitmap* bitmap) {
  obj->bitmapWidth = std::max<U32>(1, bitmap->getWidth());
  obj->bitmapHeight = std::max<U32>(1, bitmap->getHeight());
  // A 640 x 480 bitmap gives a 1024 x 512 texture, the size paddedSource aims for.
  obj->texWidth = nextPow2(obj->bitmapWidth);
  obj->texHeight = nextPow2(obj->bitmapHeight);
}

// What one texture may take as the GL holds it: padded to powers of two, at
// up to 4 bytes a pixel, with its mip levels. The bitmap's own chain and the
// padded copy made on the way are no larger. A larger picture is refused
// here before anything is padded, extruded or uploaded; chunked textures
// still show it, tile by tile.
constexpr U64 kMaxTextureBytes = U64(256) << 20;

// Tells beforehand whether a chain will be uploaded, so its list of kinds must match the switch in
// buildTexture. A bitmap that already has a chain counts whatever its kind, and a palettized one
// is not given a new chain.
bool buildsMips(const GBitmap* bitmap, TextureKind kind) {
  if (bitmap->getNumMipLevels() > 1) return true;
  if (bitmap->getFormat() == GBitmap::Palettized) return false;
  switch (kind) {
    case BitmapTexture:
    case BitmapKeepTexture:
    case BitmapNoUploadTexture:
    case OwnerBitmapTexture:
    case ImageMapPageTexture:
    case ImageMapKeepTexture:
    case RegisteredTexture:  // registered bitmaps are uploaded as they are
      return false;
    default:
      return true;
  }
}

// Adds up the padded levels at 4 bytes a pixel. 8192 x 8192 is exactly 256 MiB and passes on its
// own; with its mip levels it comes to about 341 MiB and is refused. The refusal is logged here,
// so callers need not report it.
bool textureFits(StringTableEntry name, const GBitmap* bitmap, TextureKind kind) {
  U64 w = nextPow2(std::max<U32>(1, bitmap->getWidth()));
  U64 h = nextPow2(std::max<U32>(1, bitmap->getHeight()));
  const bool chain = buildsMips(bitmap, kind);
  U64 bytes = w * h * 4;
  while (chain && (w > 1 || h > 1)) {
    w = std::max<U64>(1, w / 2);
    h = std::max<U64>(1, h / 2);
    bytes += w * h * 4;
  }
  if (bytes <= kMaxTextureBytes) return true;
  // The file the picture came from, else the texture's name.
  std::string file;
  if (const ResourceObject* source = bitmap->mSourceResource) {
    file = source->getFullPath();
    // The full path stays when stripping gives null or an empty text.
    if (StringTableEntry rel = Platform::stripBasePath(file.c_str()); rel && *rel) file = rel;
  } else {
    file = name ? name : "(unnamed)";
  }
  // The size is rounded up to whole MiB, so a picture just over the limit is reported as 257, not
  // as 256.
  Con::errorf("TextureManager - %s: a %ux%u picture takes %llu MiB as a texture, more than the %u MiB one "
              "texture may take",
              file.c_str(), bitmap->getWidth(), bitmap->getHeight(),
              (unsigned long long)((bytes + (1u << 20) - 1) >> 20), U32(kMaxTextureBytes >> 20));
  return false;
}

// Clamped while still signed, so a negative setting becomes 0 and not a huge unsigned number.
void clampReduction(U32& target, S32 value) { target = U32(std::clamp<S32>(value, 0, S32(kMaxMipReduction))); }

// Changes the full-size level in place, so it must run once for each loaded bitmap and before
// buildTexture derives the lower levels. A byte of 200 becomes 100; inverted first, it becomes 55
// and then 27.
void prepareValues(GBitmap* bitmap, TextureKind kind) {
  if (kind != HalvedTexture && kind != InvertedHalvedTexture) return;
  U8* bits = bitmap->getWritableBits(0);
  const size_t n = size_t(bitmap->getWidth()) * bitmap->getHeight() * bitmap->getBytesPerPixel();
  for (size_t i = 0; i < n; ++i) {
    if (kind == InvertedHalvedTexture) bits[i] = U8(255 - bits[i]);
    bits[i] = U8(bits[i] >> 1);
  }
}

}  // namespace

static void buildTexture(TextureObject* obj, GBitmap* bitmap, TextureKind kind, bool clamp);

// --- TextureHandle ----------------------------------------------------------------

TextureHandle::TextureHandle(const char* name, TextureKind kind, bool clamp) {
  // A failed load returns null, which hold accepts; the handle is then empty.
  hold(TextureManager::loadTexture(name, kind, clamp));
}

TextureHandle::TextureHandle(const char* name, GBitmap* bitmap, bool clamp) {
  hold(TextureManager::registerTexture(name, bitmap, clamp));
}

TextureHandle::TextureHandle(TextureObject* object) { hold(object); }

TextureHandle::TextureHandle(const TextureHandle& other) { hold(other.mObject); }

TextureHandle& TextureHandle::operator=(const TextureHandle& other) {
  // Self-assignment must stop here: with a single reference, release would free the object that
  // hold then takes.
  if (other.mObject == mObject) return *this;
  TextureObject* incoming = other.mObject;
  release();
  hold(incoming);
  return *this;
}

TextureHandle::~TextureHandle() { release(); }

// Overwrites mObject without releasing it, so the handle must be new or just released.
void TextureHandle::hold(TextureObject* object) {
  mObject = object;
  if (mObject) ++mObject->refCount;
}

void TextureHandle::release() {
  TextureObject* obj = mObject;
  mObject = nullptr;
  // destroy deletes the objects without telling their handles, so a handle that outlives the
  // manager must not touch its object.
  if (!obj || !gCreated) return;
  --obj->refCount;
  // A held object stays loaded at zero references until clearHolds collects it.
  if (obj->holding) {
    AssertFatal(obj->refCount >= 0, formatTempString("Texture holding out of balance: %d (0x%x)", obj->refCount, obj->refCount));
  } else if (obj->refCount <= 0) {
    TextureManager::freeTexture(obj);
  }
}

bool TextureHandle::set(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp) {
  // Runs before the old object is released. When name, kind and clamp match, the same object comes
  // back refilled, and this handle's reference simply stays.
  TextureObject* obj = TextureManager::createTexture(name, bitmap, kind, clamp);
  if (obj != mObject) {
    release();
    hold(obj);
  }
  return mObject != nullptr;
}

U32 TextureHandle::getGLName() const { return mObject ? mObject->glName : 0; }
GBitmap* TextureHandle::getBitmap() const { return mObject ? mObject->bitmap : nullptr; }
U32 TextureHandle::getWidth() const { return mObject ? mObject->bitmapWidth : 0; }
U32 TextureHandle::getHeight() const { return mObject ? mObject->bitmapHeight : 0; }

void TextureHandle::setClamp(bool clamp) {
  if (!mObject) return;
  // clamp is part of the lookup key, so a later load with the old setting no longer finds this
  // object and makes another.
  mObject->clamp = clamp;
  if (!glAllowed()) return;
  for (U32 name : {mObject->glName, mObject->smallGlName}) {
    if (!name) continue;
    glBindTexture(GL_TEXTURE_2D, name);
    setWrap(clamp);
  }
}

void TextureHandle::setFilterNearest() {
  if (!mObject) return;
  // Remembered so that upload applies it again after a resurrect. Only the main texture changes;
  // the small one stays linear.
  mObject->filterNearest = true;
  if (!mObject->glName || !glAllowed()) return;
  glBindTexture(GL_TEXTURE_2D, mObject->glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void TextureHandle::refresh() {
  if (mObject) TextureManager::refresh(mObject);
}

// --- TextureManager ---------------------------------------------------------------

void TextureManager::create() {
  AssertFatal(!gCreated, "TextureManager::create - already created!");
  Con::addVariable("$pref::OpenGL::force16BitTexture", TypeBool, &gForce16BitTexture);
  Con::addVariable("$pref::OpenGL::forcePalettedTexture", TypeBool, &gForcePalettedTexture);
  Con::addVariable("$pref::OpenGL::allowCompression", TypeBool, &gAllowCompression);
  Con::addVariable("$pref::OpenGL::disableSubImage", TypeBool, &gDisableSubImage);
  Con::addVariable("$pref::OpenGL::textureTrilinear", TypeBool, &gTextureTrilinear);
  Con::addVariable("$pref::OpenGL::textureAnisotropy", TypeF32, &gTextureAnisotropy);
  gHead = nullptr;
  // The trailing parentheses set the buckets to null, which the chain walks need in order to end.
  gHash.reset(new TextureObject*[kHashSize]());
  gCreated = true;
  gKilled = false;
  gResurrecting = false;
}

void TextureManager::destroy() {
  AssertFatal(gCreated, "TextureManager::destroy - nothing to destroy!");
  ChunkedTextureManager::killTextures();
  while (gHead) deleteObject(gHead);
  // The table goes after the objects, because unlink still looks each named one up in it.
  gHash.reset();
  gCreated = false;
  gKilled = false;
}

void TextureManager::preDestroy() {
  AssertFatal(gCreated, "TextureManager::preDestroy - nothing to destroy!");
  // Frees only the GL side. The objects stay listed with zeroed names, so destroy finds none left
  // to delete on them.
  for (TextureObject* obj = gHead; obj; obj = obj->next) deleteGLNames(obj);
}

bool TextureManager::isCreated() { return gCreated; }
bool TextureManager::isKilled() { return gKilled; }
TextureObject* TextureManager::getListHead() { return gHead; }

void TextureManager::setDrawingEnabled(bool enabled) { gDrawingEnabled = enabled; }
bool TextureManager::isDrawingEnabled() { return gDrawingEnabled; }

void TextureManager::setMipReduction(S32 r) { clampReduction(gMipReduction, r); }
void TextureManager::setSkyMipReduction(S32 r) { clampReduction(gSkyMipReduction, r); }
void TextureManager::setInteriorMipReduction(S32 r) { clampReduction(gInteriorMipReduction, r); }
U32 TextureManager::getMipReduction() { return gMipReduction; }
U32 TextureManager::getSkyMipReduction() { return gSkyMipReduction; }
U32 TextureManager::getInteriorMipReduction() { return gInteriorMipReduction; }

// Compares names by pointer, so name must come from the string table; the same text at another
// address finds nothing.
TextureObject* TextureManager::find(StringTableEntry name, TextureKind kind, bool clamp) {
  if (!name || !gHash) return nullptr;
  for (TextureObject* obj = gHash[hashOf(name)]; obj; obj = obj->hashNext)
    if (obj->texFileName == name && obj->type == kind && obj->clamp == clamp) return obj;
  return nullptr;
}

// The caller owns the result. With parentFolders the search climbs from "a/b/c/pic" to "a/b/pic"
// and "a/pic" and then gives up. The suffixes are tried in each folder before going up.
GBitmap* TextureManager::loadBitmapInstance(const char* name, bool parentFolders) {
  if (!name || !*name) return nullptr;
  char current[512];
  if (strlen(name) + 1 > sizeof current) return nullptr;
  strcpy(current, name);
  for (;;) {
    if (GBitmap* bitmap = loadOneName(current)) return bitmap;
    char parent[512];
    if (!parentFolders || !parentName(current, parent, sizeof parent)) return nullptr;
    strcpy(current, parent);
  }
}

TextureObject* TextureManager::loadTexture(const char* name, TextureKind kind, bool clamp, bool recursing) {
  if (!gCreated || !name || !*name) return nullptr;
  StringTableEntry interned = StringTable->insert(name);
  if (TextureObject* obj = find(interned, kind, clamp)) return obj;
  GBitmap* bitmap = loadBitmapInstance(interned, false);
  if (!bitmap) {
    char parent[512];
    // A picture found in a parent folder is cached under that folder's name, so "a/b/pic" and
    // "a/c/pic" can share the object of "a/pic".
    if (parentName(interned, parent, sizeof parent)) {
      if (TextureObject* obj = loadTexture(parent, kind, clamp, true)) return obj;
    }
    // Inner calls stop here, so the full search and the warning are left to the outermost call.
    if (recursing) return nullptr;
    bitmap = loadBitmapInstance(interned, true);
    if (!bitmap) {
      Con::warnf("Could not locate texture: %s", interned);
      return nullptr;
    }
  }
  // Checked before an object exists, so a picture that is too large gives null here and not an
  // entry without a GL texture.
  if (!textureFits(interned, bitmap, kind)) {
    delete bitmap;
    return nullptr;
  }
  return createTexture(interned, bitmap, kind, clamp);
}

// Takes over the bitmap, except for OwnerBitmapTexture, which leaves it with the caller. For kinds
// that do not keep their bitmap it is deleted by the time this returns, so the caller must not
// read it again.
TextureObject* TextureManager::createTexture(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp) {
  AssertFatal(gCreated && bitmap, "TextureManager::createTexture - no manager or no bitmap");
  prepareValues(bitmap, kind);
  StringTableEntry interned = name ? StringTable->insert(name) : nullptr;
  TextureObject* obj = objectFor(interned, kind, clamp, bitmap);
  buildTexture(obj, bitmap, kind, clamp);
  return obj;
}

// Prepares and uploads the bitmap into the object, which keeps or drops it
// as its kind says.
static void buildTexture(TextureObject* obj, GBitmap* bitmap, TextureKind kind, bool clamp) {
  obj->bitmap = bitmap;
  setSizes(obj, bitmap);
  obj->clamp = clamp;
  obj->holding = kind == HeldTexture;

  // Too large: listed without a GL texture, so nothing is drawn.
  const bool fits = textureFits(obj->texFileName, bitmap, kind);
  // The lower levels are made before the reduction and the upload, which both count the bitmap's
  // levels. Palettized pictures are left out, as their bytes are table indices and not colours.
  if (fits && bitmap->getFormat() != GBitmap::Palettized) {
    switch (kind) {
      case BitmapTexture:
      case BitmapKeepTexture:
      case BitmapNoUploadTexture:
      case OwnerBitmapTexture:
      case ImageMapPageTexture:
      case ImageMapKeepTexture:
        break;
      default:
        bitmap->extrudeMipLevels(kind == ZeroBorderTexture);
        break;
    }
  }
  const U32 r = mipReductionFor(bitmap, kind);
  // The size of the first level to be uploaded: a width of 256 with r = 2 gives 64.
  obj->downloadedWidth = std::max<U32>(1, obj->bitmapWidth >> r);
  obj->downloadedHeight = std::max<U32>(1, obj->bitmapHeight >> r);
  if (fits && kind != BitmapNoUploadTexture) upload(bitmap, clamp, r, kind, obj);

  // The caller keeps this bitmap, so the pointer is dropped without a delete. The keep and
  // no-upload kinds hold on to theirs. The rest free it here, uploaded or not, and a resurrect
  // reads the file again.
  if (kind == OwnerBitmapTexture) {
    obj->bitmap = nullptr;
  } else if (kind != BitmapKeepTexture && kind != BitmapNoUploadTexture && kind != ImageMapKeepTexture) {
    delete obj->bitmap;
    obj->bitmap = nullptr;
  }
}

// The object owns the bitmap until it is replaced or the object is deleted, because a resurrect
// uploads it again instead of reading a file. Its levels go up as given, without reduction or
// extra mips.
TextureObject* TextureManager::registerTexture(const char* name, GBitmap* bitmap, bool clamp) {
  AssertFatal(gCreated && bitmap, "TextureManager::registerTexture - no manager or no bitmap");
  StringTableEntry interned = name ? StringTable->insert(name) : nullptr;
  TextureObject* obj = objectFor(interned, RegisteredTexture, clamp, bitmap);
  obj->bitmap = bitmap;
  setSizes(obj, bitmap);
  obj->clamp = clamp;
  obj->downloadedWidth = obj->texWidth;
  obj->downloadedHeight = obj->texHeight;
  if (textureFits(interned, bitmap, RegisteredTexture)) upload(bitmap, clamp, 0, RegisteredTexture, obj);
  return obj;
}

void TextureManager::freeTexture(TextureObject* object) {
  if (object) deleteObject(object);
}

void TextureManager::refresh(TextureObject* obj, GBitmap* given) {
  if (!obj || !glAllowed()) return;
  // Kinds that free their bitmap after the upload need one passed in; without a source nothing
  // happens.
  const GBitmap* source = given ? given : obj->bitmap;
  if (!source || !textureFits(obj->texFileName, source, obj->type)) return;
  const UploadFormats f = formatsOf(source);
  if (!obj->glName) glGenTextures(1, &obj->glName);
  glBindTexture(GL_TEXTURE_2D, obj->glName);
  UploadSource padded = paddedSource(source);
  const GBitmap* bitmap = padded.bitmap;
  setColorTable(bitmap);
  const U32 levels = singleLevelKind(obj->type) ? 1 : std::max<U32>(1, bitmap->getNumMipLevels());
  for (U32 level = 0; level < levels; ++level) {
    const GLsizei w = GLsizei(bitmap->getWidth(level)), h = GLsizei(bitmap->getHeight(level));
    // glTexSubImage2D writes into storage that must already exist and be large enough, while
    // glTexImage2D lays it out anew.
    if (gDisableSubImage)
      glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(f.internal), w, h, 0, f.pixel, f.type, bitmap->getBits(level));
    else
      glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, f.pixel, f.type, bitmap->getBits(level));
  }
  if (smallTextureKind(obj->type) && bitmap->getNumMipLevels() >= 5) {
    if (!obj->smallGlName) glGenTextures(1, &obj->smallGlName);
    glBindTexture(GL_TEXTURE_2D, obj->smallGlName);
    setColorTable(bitmap);
    for (U32 level = 4; level < bitmap->getNumMipLevels(); ++level) {
      const GLsizei w = GLsizei(bitmap->getWidth(level)), h = GLsizei(bitmap->getHeight(level));
      if (gDisableSubImage)
        glTexImage2D(GL_TEXTURE_2D, GLint(level - 4), GLint(f.internal), w, h, 0, f.pixel, f.type,
                     bitmap->getBits(level));
      else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level - 4), 0, 0, w, h, f.pixel, f.type, bitmap->getBits(level));
    }
  } else if (obj->smallGlName) {
    // There is no chain to fill it from, so a small texture from before is removed rather than
    // left with the old picture.
    glDeleteTextures(1, &obj->smallGlName);
    obj->smallGlName = 0;
  }
}

S32 TextureManager::registerEventCallback(EventCallback callback, void* userData) {
  // Keys count up and are not handed out again, so unregistering a key twice does not remove
  // another callback.
  const S32 key = gNextCallbackKey++;
  gCallbacks.push_back({callback, userData, key});
  return key;
}

void TextureManager::unregisterEventCallback(S32 key) {
  for (auto it = gCallbacks.begin(); it != gCallbacks.end(); ++it) {
    if (it->key == key) {
      gCallbacks.erase(it);
      return;
    }
  }
}

void TextureManager::killTextures() {
  if (!gCreated || gKilled) return;
  // Set before the event, because callbacks ask isKilled before they make a texture. The event in
  // turn comes before the walk below, so a callback may free its objects without disturbing the
  // loop.
  gKilled = true;
  fireEvent(TextureKillEvent);
  ChunkedTextureManager::killTextures();
  // The names are gathered for a single glDeleteTextures call, and the objects are zeroed whether
  // or not GL may be called.
  std::vector<GLuint> names;
  names.reserve(4096);
  for (TextureObject* obj = gHead; obj; obj = obj->next) {
    if (obj->type == BitmapNoUploadTexture) continue;
    if (obj->glName) names.push_back(obj->glName);
    if (obj->smallGlName) names.push_back(obj->smallGlName);
    obj->glName = 0;
    obj->smallGlName = 0;
  }
  if (!names.empty() && glAllowed()) glDeleteTextures(GLsizei(names.size()), names.data());
}

void TextureManager::resurrectTextures() {
  if (!gCreated || !gKilled) return;
  gKilled = false;
  gResurrecting = true;
  ChunkedTextureManager::killTextures();
  fireEvent(TextureResurrectBeginEvent);
  // Rebuilding reuses each object in place, so the list order is kept.
  for (TextureObject* obj = gHead; obj; obj = obj->next) {
    const TextureKind kind = obj->type;
    // This loop uploads nothing for these kinds: the first has no GL texture at all, and the image
    // map kinds stay at name 0 here.
    if (kind == BitmapNoUploadTexture || kind == ImageMapPageTexture || kind == ImageMapKeepTexture) continue;
    if (obj->bitmap) {
      if (kind == RegisteredTexture) {
        if (textureFits(obj->texFileName, obj->bitmap, kind)) upload(obj->bitmap, obj->clamp, 0, kind, obj);
        continue;
      }
      if (kind != BitmapKeepTexture) {
        GBitmap* kept = obj->bitmap;
        obj->bitmap = nullptr;
        prepareValues(kept, kind);
        buildTexture(obj, kept, kind, obj->clamp);
        continue;
      }
      // The kept bitmap is dropped and read from its file again. An unnamed texture of this kind
      // therefore ends in the error below, which is why ScreenCopyTexture drops its own at the
      // kill event.
      delete obj->bitmap;
      obj->bitmap = nullptr;
    }
    GBitmap* bitmap = obj->texFileName ? loadBitmapInstance(obj->texFileName, true) : nullptr;
    // The object stays listed with GL name 0, so its handles stay valid, and the loop goes on with
    // the next one.
    if (!bitmap) {
      Con::errorf(
          "Error resurrecting the texture cache.\nPossible cause: a bitmap was deleted during the course of "
          "gameplay.");
      continue;
    }
    // The file holds the original values, so the halving has to be applied to the fresh bitmap
    // again.
    prepareValues(bitmap, kind);
    buildTexture(obj, bitmap, kind, obj->clamp);
  }
  ChunkedTextureManager::resurrectTextures();
  // Fired while gResurrecting is still set, so callbacks may upload even with drawing switched
  // off. Objects they create join the list after the walk has ended.
  fireEvent(TextureResurrectEndEvent);
  gResurrecting = false;
}

void TextureManager::flush() {
  // With textures already killed this returns at once, and the next call brings them back.
  killTextures();
  resurrectTextures();
}

U32 TextureManager::clearHolds() {
  std::vector<TextureObject*> collected;
  for (TextureObject* obj = gHead; obj; obj = obj->next) {
    if (!obj->holding) continue;
    // An object in use only loses its hold and is then freed by its last handle.
    if (obj->refCount > 0) obj->holding = false;
    else collected.push_back(obj);
  }
  // Deleted after the walk, since the loop reads next from the object it has just looked at.
  for (TextureObject* obj : collected) deleteObject(obj);
  return U32(collected.size());
}

GBitmap* TextureManager::createMipReducedCopy(const GBitmap* source) {
  if (!source || !source->bits) return nullptr;
  // Halved but not below 1: 256 x 1 gives 128 x 1.
  const U32 w = std::max<U32>(1, source->getWidth() >> 1), h = std::max<U32>(1, source->getHeight() >> 1);
  GBitmap* copy = new GBitmap(w, h, true, source->getFormat());
  const U32 sourceLevels = source->getNumMipLevels();
  for (U32 level = 0; level < copy->getNumMipLevels(); ++level) {
    const size_t bytes = size_t(copy->getWidth(level)) * copy->getHeight(level) * copy->getBytesPerPixel();
    // Each level comes from the source's next one down: a 256 x 256 source fills the 128 x 128
    // level from its level 1. The test stops the copying where the source has no further level.
    if (level + 1 < sourceLevels) memcpy(copy->getWritableBits(level), source->getBits(level + 1), bytes);
  }
  if (sourceLevels < 2) copy->extrudeMipLevels();
  return copy;
}

// --- script functions -------------------------------------------------------------

// Kills and resurrects every texture.
ConsoleFunction(flushTextureCache, void, 0, 0, "") { TextureManager::flush(); }

// Frees held textures that no handle uses; returns how many went.
ConsoleFunction(clearTextureHolds, S32, 0, 0, "") { return S32(TextureManager::clearHolds()); }

// Stores the clamped number only; textures already loaded follow at the next flushTextureCache.
ConsoleFunction(setOpenGLMipReduction, void, 1, 1, "") { TextureManager::setMipReduction(Platform::atoi(argv[1])); }
ConsoleFunction(setOpenGLSkyMipReduction, void, 1, 1, "") { TextureManager::setSkyMipReduction(Platform::atoi(argv[1])); }
ConsoleFunction(setOpenGLInteriorMipReduction, void, 1, 1, "") {
  TextureManager::setInteriorMipReduction(Platform::atoi(argv[1]));
}

ConsoleFunction(setOpenGLTextureCompressionHint, void, 1, 1, "") {
  // Text other than the two names below leaves the choice to the driver.
  GLenum hint = GL_DONT_CARE;
  if (Platform::strICmp(argv[1], "GL_FASTEST") == 0) hint = GL_FASTEST;
  else if (Platform::strICmp(argv[1], "GL_NICEST") == 0) hint = GL_NICEST;
  if (gGLState.textureCompression) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, hint);
}

// Sets the anisotropy factor (0 to the driver's maximum) and applies it to
// the bound texture.
ConsoleFunction(setOpenGLAnisotropy, void, 1, 1, "") {
  gTextureAnisotropy = std::clamp(F32(Platform::atof(argv[1])), 0.0f, std::max(gGLState.maxAnisotropy, 0.0f));
  if (gGLState.anisotropicFilter)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, gGLState.maxAnisotropy * gTextureAnisotropy);
}
