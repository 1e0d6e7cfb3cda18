// PNG reading and writing through libpng. The library reports errors by a
// longjmp back into the function that called setjmp; everything between that
// function and the library (the hooks included) keeps only plain data, so no
// destructor is skipped. libpng's memory comes from the frame allocator and is
// released by one watermark restore.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/stream.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"

namespace {

// What one read or write shares with the library's hooks.
struct PngContext {
  Stream* stream;
  GBitmap* bitmap;        // reading
  const GBitmap* source;  // writing
  // One pointer per picture row. The array itself comes from the frame allocator, so it is valid
  // only while the caller's marker lives.
  png_bytep* rows;
  S32 level, strategy, filters;
  bool paletted;
};

// libpng does not allow an error hook to return. The jump lands at the setjmp in decodePng or
// encodePng, which destroys the structs and returns false.
void pngError(png_structp png, png_const_charp message) {
  Con::errorf("Error reading PNG file:\n %s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// The frame allocator; null when it is full, which libpng turns into an
// error (and so a failed read) rather than running past the buffer.
png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
  // Compared at full width, before the cast: a size of 4 GiB plus 16 would otherwise shrink to 16.
  if (size > png_alloc_size_t(FrameAllocator::kFrameSize)) return nullptr;
  return FrameAllocator::alloc(U32(size));
}

// Blocks are not given back one at a time, so what libpng frees still takes up frame space until
// the marker restores it.
void pngFree(png_structp, png_voidp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  if (length > 0xFFFFFFFFu || !ctx->stream->read(U32(length), data)) png_error(png, "Read Error");
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  if (length > 0xFFFFFFFFu || !ctx->stream->write(U32(length), data)) png_error(png, "Write Error");
}

// Has to exist although it does nothing: given null, libpng would install its own flush, which
// treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// Everything that may end in the library's longjmp. Plain data only.
bool decodePng(PngContext* ctx) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, ctx, pngError, pngWarning, ctx, pngMalloc,
                                             pngFree);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
  if (!info || !endInfo) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  // Gives 0 at first and non-zero when pngError jumps back. png, info and endInfo are assigned
  // before it and left alone until a jump can no longer happen; a local changed in between would
  // be indeterminate here unless volatile.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &endInfo);
    return false;
  }

  png_set_read_fn(png, ctx, pngRead);
  // readPNG has already taken the 8 signature bytes from the stream; without this call libpng
  // would look for them again and fail.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  GBitmap* bitmap = ctx->bitmap;
  bitmap->deleteImage();
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // The formats chosen below use one byte per channel, so 16-bit samples give up their low byte.
  if (bitDepth == 16) png_set_strip_16(png);
  const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparent) png_set_expand(png);

  GBitmap::BitmapFormat format = GBitmap::RGB;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      png_set_expand(png);
      // A transparent colour turns grey into grey and alpha: read it as RGBA
      // so the rows are as wide as what the library writes.
      if (transparent) png_set_gray_to_rgb(png);
      format = transparent ? GBitmap::RGBA : GBitmap::Alpha;
      break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE:
      png_set_expand(png);
      format = transparent ? GBitmap::RGBA : GBitmap::RGB;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_expand(png);
      png_set_gray_to_rgb(png);
      format = GBitmap::RGBA;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_expand(png);
      format = GBitmap::RGBA;
      break;
    default:
      break;
  }
  ctx->paletted = colorType == PNG_COLOR_TYPE_PALETTE;

  png_read_update_info(png, info);
  // Asked for after the update, so it counts the transformed row: 100 pixels of an 8-bit palette
  // image with transparency are 100 bytes in the file and 400 here.
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  if (height > GBitmap::c_maxPngRows) {
    Con::errorf("Error, cannot load pngs taller than 2048 pixels!");
    png_destroy_read_struct(&png, &info, &endInfo);
    return false;
  }
  // png_read_image writes rowBytes into each row, so the bitmap's own rows must be exactly that
  // wide.
  if (rowBytes != png_size_t(width) * GBitmap::bytesPerPixelOf(format)) {
    Con::errorf("Error reading PNG file:\n %u bytes per row where %u were expected", unsigned(rowBytes),
                unsigned(width * GBitmap::bytesPerPixelOf(format)));
    png_destroy_read_struct(&png, &info, &endInfo);
    return false;
  }
  if (!GBitmap::checkFileSize("GBitmap::readPNG", width, height, GBitmap::bytesPerPixelOf(format)) ||
      !bitmap->allocateBitmap(width, height, false, format)) {
    png_destroy_read_struct(&png, &info, &endInfo);
    return false;
  }
  ctx->rows = static_cast<png_bytep*>(FrameAllocator::alloc(U32(height * sizeof(png_bytep))));
  // Jumps to the setjmp above, which does the same clean-up as for an error raised inside the
  // library.
  if (!ctx->rows) png_error(png, "Out of memory");
  for (png_uint_32 i = 0; i < height; ++i) ctx->rows[i] = bitmap->getWritableBits() + rowBytes * i;
  png_read_image(png, ctx->rows);
  // Reads on through the end chunk, so an error found after the pixels still fails the whole read.
  png_read_end(png, endInfo);
  png_destroy_read_struct(&png, &info, &endInfo);
  return true;
}

bool encodePng(PngContext* ctx) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, ctx, pngError, pngWarning, ctx, pngMalloc,
                                              pngFree);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const GBitmap* source = ctx->source;
  png_set_write_fn(png, ctx, pngWrite, pngFlush);
  png_set_compression_strategy(png, ctx->strategy);
  png_set_compression_window_bits(png, 15);
  png_set_compression_level(png, ctx->level);
  png_set_filter(png, 0, ctx->filters);
  // Whatever is neither RGB nor RGBA goes out as grey, one byte per pixel. writePNG lets only
  // Alpha reach that case, and decodePng reads opaque grey back as Alpha.
  const int colorType = source->getFormat() == GBitmap::RGB    ? PNG_COLOR_TYPE_RGB
                        : source->getFormat() == GBitmap::RGBA ? PNG_COLOR_TYPE_RGB_ALPHA
                                                               : PNG_COLOR_TYPE_GRAY;
  const U32 height = source->getHeight();
  png_set_IHDR(png, info, source->getWidth(), height, 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  ctx->rows = static_cast<png_bytep*>(FrameAllocator::alloc(U32(height * sizeof(png_bytep))));
  if (!ctx->rows) png_error(png, "Out of memory");
  const size_t rowBytes = size_t(source->getWidth()) * source->getBytesPerPixel();
  for (U32 i = 0; i < height; ++i) ctx->rows[i] = const_cast<U8*>(source->getBits()) + rowBytes * i;
  png_write_image(png, ctx->rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// One write with the given settings; the library's memory is released after it.
bool writePngCore(const GBitmap& bitmap, Stream& stream, S32 level, S32 strategy, S32 filters) {
  // Restores the frame after each pass; without it the trials in writePNG would pile up in the
  // allocator. It sits outside encodePng so that a jump cannot skip its destructor.
  FrameAllocatorMarker marker;
  PngContext ctx = {&stream, nullptr, &bitmap, nullptr, level, strategy, filters, false};
  return encodePng(&ctx);
}

}  // namespace

bool GBitmap::readPNG(Stream& stream) {
  force16Bit = false;
  U8 signature[8];
  // A failure here leaves the bitmap's earlier picture in place, while a failure in decodePng
  // empties the bitmap.
  if (!stream.read(sizeof signature, signature) || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    Con::errorf("GBitmap::readPNG - not a PNG file");
    return false;
  }
  FrameAllocatorMarker marker;
  PngContext ctx = {&stream, this, nullptr, nullptr, 0, 0, 0, false};
  if (!decodePng(&ctx)) {
    deleteImage();
    return false;
  }
  // Looked up only after a palette image was read in full; the flag was cleared on entry, so an
  // earlier read leaves no trace.
  if (ctx.paletted) force16Bit = Platform::atob(Con::getVariable("$pref::iPhone::ForcePalletedPNGsTo16Bit"));
  return true;
}

bool GBitmap::writePNG(Stream& stream, bool optimise) const {
  if (format != RGB && format != RGBA && format != Alpha) return false;
  if (!bits || getHeight() >= 4096) return false;
  FrameAllocatorMarker marker;
  if (!optimise) return writePngCore(*this, stream, 6, 0, PNG_ALL_FILTERS);

  // Every combination into a 4 MiB buffer; the smallest wins, the first
  // among equals. A trial that does not fit the buffer fails and is skipped.
  constexpr U32 kTrialBufferSize = 4 << 20;
  std::unique_ptr<U8[]> buffer(new (std::nothrow) U8[kTrialBufferSize]);
  // The same settings as the plain write. They stand if the buffer cannot be allocated or no trial
  // succeeds.
  S32 bestLevel = 6, bestStrategy = 0, bestFilters = PNG_ALL_FILTERS;
  if (buffer) {
    // Six filter sets with 10 levels and 2 strategies make 120 trials, each a full encode.
    static const S32 kFilterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                      PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    MemStream trial(kTrialBufferSize, buffer.get(), false, true);
    U32 bestSize = U32_MAX;
    for (S32 level = 0; level <= 9; ++level)
      for (S32 strategy = 0; strategy <= 1; ++strategy)
        for (S32 filters : kFilterSets) {
          // Rewinding makes the position after a trial equal to its encoded size, and resetting
          // the status keeps one failed trial from spoiling the next.
          trial.setPosition(0);
          trial.setStatus(Stream::Ok);
          if (!writePngCore(*this, trial, level, strategy, filters)) continue;
          if (trial.getPosition() < bestSize) {
            bestSize = trial.getPosition();
            bestLevel = level;
            bestStrategy = strategy;
            bestFilters = filters;
          }
        }
  }
  buffer.reset();
  // Encodes once more instead of copying, because the buffer held only the latest trial, not the
  // best one.
  return writePngCore(*this, stream, bestLevel, bestStrategy, bestFilters);
}

// The caller owns the returned bitmap; a failed read deletes it and gives null.
ResourceInstance* constructBitmapPNG(Stream& stream) {
  GBitmap* bitmap = new GBitmap;
  if (bitmap->readPNG(stream)) return bitmap;
  delete bitmap;
  return nullptr;
}
