#pragma once
// The in-memory picture: one pixel format, level 0 and an optional chain of
// smaller mip levels in one buffer, and a palette for palettized pictures.
// The PNG, JPEG and BMP codecs (bitmapPng.cpp, bitmapJpeg.cpp,
// bitmapBmp.cpp) fill and write it.
#include "core/color.h"
#include "core/resManager.h"
#include "platform/types.h"

class Stream;
class GPalette;
class RectI;
class Point2I;

class GBitmap : public ResourceInstance {
 public:
  enum BitmapFormat : U32 {
    Palettized = 0,
    Intensity = 1,
    RGB = 2,
    RGBA = 3,
    Alpha = 4,
    RGB16 = 5,
    RGB5551 = 6,
    Luminance = 7,
  };

  // The level array's size: a chain for a side above 2048 does not fit.
  static constexpr U32 c_maxMipLevels = 12;
  static constexpr U32 c_maxMipSide = 1u << (c_maxMipLevels - 1);
  // Stream format version written by writeBitmap.
  static constexpr U32 csFileVersion = 3;
  // PNGs with more rows than this are refused.
  static constexpr U32 c_maxPngRows = 2048;
  // What reading one picture from a file may take: its pixels plus the
  // decoder's own working memory. Checked from the header before decoding,
  // so a small file declaring a huge picture costs nothing.
  static constexpr U64 c_maxFileBytes = U64(256) << 20;
  // Whether a picture of this size may be read from a file; workBytes is
  // what the decoder needs besides the pixels. When not, a console error
  // names the caller and the file being read.
  static bool checkFileSize(const char* caller, U32 width, U32 height, U32 bytesPerPixel, U64 workBytes = 0);
  // The file the resource manager is reading a picture from, for messages
  // ("" when none).
  static const char* currentFileName();

  GBitmap();
  GBitmap(const GBitmap& source);
  GBitmap(U32 width, U32 height, bool extrudeMips = false, BitmapFormat format = RGB);
  GBitmap& operator=(const GBitmap&) = delete;
  ~GBitmap() override;

  // Sets the format and sizes and allocates level 0 (or the whole chain) as
  // 0xFF bytes; the first bytes of an old buffer are kept. False (with a
  // console error, the bitmap unchanged) when the byte count overflows, the
  // memory is not there, or a chain would need more than c_maxMipLevels.
  bool allocateBitmap(U32 width, U32 height, bool extrudeMips = false, BitmapFormat format = RGB);
  void deleteImage();
  void setPalette(GPalette* palette);
  GPalette* getPalette() const { return mPalette; }

  static U32 bytesPerPixelOf(U32 format);
  // Levels in a full chain down to 1 x 1 for these sizes.
  static U32 chainLength(U32 width, U32 height);

  BitmapFormat getFormat() const { return format; }
  U32 getNumMipLevels() const { return numMipLevels; }
  U32 getBytesPerPixel() const { return bytesPerPixel; }
  U32 getByteSize() const { return byteSize; }
  U32 getWidth(U32 level = 0) const {
    const U32 w = width >> level;
    return w ? w : 1;
  }
  U32 getHeight(U32 level = 0) const {
    const U32 h = height >> level;
    return h ? h : 1;
  }
  U8* getWritableBits(U32 level = 0) { return bits + mipLevelOffsets[level]; }
  const U8* getBits(U32 level = 0) const { return bits + mipLevelOffsets[level]; }
  U8* getAddress(S32 x, S32 y, U32 level = 0) {
    return getWritableBits(level) + (U64(y) * getWidth(level) + U64(x)) * bytesPerPixel;
  }
  const U8* getAddress(S32 x, S32 y, U32 level = 0) const {
    return getBits(level) + (U64(y) * getWidth(level) + U64(x)) * bytesPerPixel;
  }
  U32 getMipLevelOffset(U32 level) const { return mipLevelOffsets[level]; }

  // Level 0 pixels; false outside the bitmap or for formats without pixel
  // access (RGB16, unknown ones, Palettized without a palette).
  bool getColor(U32 x, U32 y, ColorI& color) const;
  bool setColor(U32 x, U32 y, const ColorI& color);
  bool getColorBGR(U32 x, U32 y, ColorI& color) const;
  bool setColorBGR(U32 x, U32 y, const ColorI& color);

  // Builds every lower level from the one above it. False when a chain cannot
  // be allocated for this size.
  bool extrudeMipLevels(bool clearBorders = false);
  // The RGB chain, each level pulled further towards middle grey.
  bool extrudeDetailLevels();
  // Null when both sides are powers of two; else a padded copy the caller owns.
  GBitmap* createPow2Copy() const;
  void copyRect(const GBitmap* source, const RectI& sourceRect, const Point2I& destination);
  bool setFormat(BitmapFormat format);

  // The bitmap stream.
  bool readBitmap(Stream& stream);
  bool writeBitmap(Stream& stream) const;

  // File codecs. Readers replace the bitmap and give false (with a console
  // error) on bad input.
  bool readJPEG(Stream& stream);
  bool writeJPEG(Stream& stream) const;
  bool readPNG(Stream& stream);
  bool writePNG(Stream& stream, bool optimise = false) const;
  bool readBMP(Stream& stream);
  bool writeBMP(Stream& stream) const;

  // JPEG quality used by writeJPEG (png2jpg sets it).
  static U32 sJpegQuality;

  // The picture by name: the path, path.jpg, path.png, then the same one
  // folder up, and so on. A new bitmap the caller owns, or null.
  static GBitmap* load(const char* path);

  BitmapFormat format = RGB;
  U8* bits = nullptr;
  U32 byteSize = 0;
  U32 width = 0;
  U32 height = 0;
  U32 bytesPerPixel = 0;
  U32 numMipLevels = 0;
  U32 mipLevelOffsets[c_maxMipLevels];
  bool force16Bit = false;

 private:
  GPalette* mPalette = nullptr;
};

// Resource-manager constructors: a bitmap read from the stream, or null.
ResourceInstance* constructBitmapJPEG(Stream& stream);
ResourceInstance* constructBitmapPNG(Stream& stream);
ResourceInstance* constructBitmapBMP(Stream& stream);
// Registers ".jpg", ".jpeg" and ".png" with the resource manager.
void registerBitmapLoaders();

// The mip kernels and the RGB to 5551 conversion, called through slots that
// start with the portable versions, so processor start-up can install others.
// Kernels get the source level and its width and height.
namespace BitmapRoutines {
typedef void (*ExtrudeFn)(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
typedef void (*ConvertFn)(U8* buffer, U32 pixelCount);

extern ExtrudeFn extrudePalettized;
extern ExtrudeFn extrudeRGB;
extern ExtrudeFn extrudeRGBA;
extern ExtrudeFn extrude5551;
extern ConvertFn convertRGBTo5551;

void extrudePalettizedC(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void extrudeRGBC(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void extrudeRGBAC(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void extrude5551C(const U8* source, U8* destination, U32 sourceHeight, U32 sourceWidth);
void convertRGBTo5551C(U8* buffer, U32 pixelCount);

// Puts the portable versions back.
void installPortable();
}  // namespace BitmapRoutines
