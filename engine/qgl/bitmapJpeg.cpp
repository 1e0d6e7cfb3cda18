// JPEG reading and writing through libjpeg, on the engine's streams. A fatal
// library error (a damaged file) prints the library's message as a console
// error and returns through the jump buffer: the read or write fails and the
// program goes on. The functions that the jump crosses (decodeJpeg and
// encodeJpeg with the source, destination and error hooks) keep only plain
// data, so no destructor is skipped.
#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/stream.h"
#include "qgl/gBitmap.h"

namespace {

// Moves JPEG data between engine streams and GBitmap through libjpeg, and offers a console command
// that splits a PNG into JPEGs. libjpeg pulls input from sourceFill and pushes output to
// destinationEmpty and destinationTerm, each working on a buffer of this size. A fatal error in
// any hook or library call goes to jpegErrorExit, which jumps back to the setjmp in decodeJpeg or
// encodeJpeg, where the library object is destroyed. readJPEG then clears the bitmap. The quality
// is a static of GBitmap that png2jpg sets before each write.
constexpr U32 kBufferSize = 4096;

// pub must stay the first member: the library knows only its address, and jpegErrorExit casts that
// back to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// libjpeg requires that this hook does not return. The jump makes setjmp yield 1 in whichever of
// decodeJpeg or encodeJpeg is running.
void jpegErrorExit(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  Con::errorf("JPEG error: %s", message);
  longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings (a file cut short, extra bytes) reach the console, not stderr.
void jpegOutputMessage(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  Con::warnf("JPEG warning: %s", message);
}

// The stream hooks.
U32 streamRead(Stream* stream, void* buffer, U32 n) {
  // Taken before the read, since the distance moved is how a partial read is measured.
  const U32 before = stream->getPosition();
  if (stream->read(n, buffer)) return n;
  if (stream->getStatus() == Stream::EOS) return stream->getPosition() - before;
  return 0;
}
// All or nothing: a failed write reports 0, which the callers see as a count mismatch.
U32 streamWrite(Stream* stream, const void* buffer, U32 n) { return stream->write(n, buffer) ? n : 0; }
bool streamError(Stream* stream) { return stream->getStatus() != Stream::Ok; }

// As with JpegError, pub comes first so that cinfo->src can be cast back. The stream is borrowed
// and the buffer belongs to the library's pool.
struct StreamSource {
  jpeg_source_mgr pub;
  Stream* stream;
  JOCTET* buffer;
  // True until the first fill succeeds; it separates an empty file, which is fatal, from one that
  // merely ends early.
  boolean startOfFile;
};

void sourceInit(j_decompress_ptr cinfo) { reinterpret_cast<StreamSource*>(cinfo->src)->startOfFile = TRUE; }

// Refills the whole buffer and returns TRUE, so the library does not suspend to wait for data.
boolean sourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
  U32 n = streamRead(src->stream, src->buffer, kBufferSize);
  if (n == 0) {
    // ERREXIT does not return, so the code below runs only when some data came before.
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // An end-of-image marker in place of the missing data.
    src->buffer[0] = JOCTET(0xFF);
    // With the marker the decoder finishes and leaves the missing part of the picture to libjpeg,
    // so a truncated file gives a warning, not a failure.
    src->buffer[1] = JOCTET(JPEG_EOI);
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->startOfFile = FALSE;
  return TRUE;
}

// Skips across refills. With 100 bytes buffered and 5000 to skip, 4900 remain after the first pass
// and 804 after the next, and the pointer then moves 804 into the new buffer. Past the end of the
// stream each refill brings the two marker bytes, so the count still falls and the loop ends.
void sourceSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    (void)sourceFill(cinfo);
  }
  src->pub.next_input_byte += size_t(count);
  src->pub.bytes_in_buffer -= size_t(count);
}

// Nothing to release: the buffer goes with the library's pool and the stream stays with the
// caller.
void sourceTerm(j_decompress_ptr) {}

// pub is first for the cast from cinfo->dest. buffer is null until destinationInit allocates it.
struct StreamDestination {
  jpeg_destination_mgr pub;
  Stream* stream;
  JOCTET* buffer;
};

// Run by jpeg_start_compress. The image pool frees the buffer when compression finishes or the
// object is destroyed.
void destinationInit(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
  dest->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferSize;
}

boolean destinationEmpty(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
  // The library calls this when the buffer is full and expects all of it to be written, whatever
  // free_in_buffer says at that moment.
  if (streamWrite(dest->stream, dest->buffer, kBufferSize) != kBufferSize) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferSize;
  return TRUE;
}

// Run by jpeg_finish_compress to write what is left: with 1096 bytes free, 4096 - 1096 = 3000 go
// out. An encode that fails earlier does not get here.
void destinationTerm(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
  const U32 count = U32(kBufferSize - dest->pub.free_in_buffer);
  if (count && streamWrite(dest->stream, dest->buffer, count) != count) ERREXIT(cinfo, JERR_FILE_WRITE);
  // Checked even when count is 0, so an error left on the stream still fails the encode.
  if (streamError(dest->stream)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Plain data only from here to the library's longjmp.
bool decodeJpeg(GBitmap* bitmap, Stream* stream) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  // Installed before the object is created, so an error during creation already reaches these
  // hooks.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegErrorExit;
  err.pub.output_message = jpegOutputMessage;
  // Returns 0 when set and 1 after a fatal error. The bitmap may then be partly filled, and
  // readJPEG clears it.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);

  // The permanent pool lives until jpeg_destroy_decompress, so that one call on each exit frees
  // the source and its buffer too.
  auto* src = static_cast<StreamSource*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kBufferSize));
  src->stream = stream;
  src->pub.init_source = sourceInit;
  src->pub.fill_input_buffer = sourceFill;
  src->pub.skip_input_data = sourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = sourceTerm;
  // An empty buffer makes the library's first read call sourceFill.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo.src = &src->pub;

  // TRUE makes a file that holds only tables a fatal error, so the return value needs no test.
  jpeg_read_header(&cinfo, TRUE);
  GBitmap::BitmapFormat format;
  // The library has picked this from the header: greyscale files become one-byte Alpha pixels and
  // the usual YCbCr ones become RGB. Others, such as CMYK, are refused.
  if (cinfo.out_color_space == JCS_GRAYSCALE) {
    format = GBitmap::Alpha;
  } else if (cinfo.out_color_space == JCS_RGB) {
    format = GBitmap::RGB;
  } else {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // From the header, before the library allocates anything sized by it: the
  // pixels, plus the whole-image coefficient buffers of a progressive file.
  U64 coefficients = 0;
  // The library keeps the coefficients of all scans until the last one is read. A component of 100
  // x 75 blocks counts as 101 * 76 * 64 coefficients of 2 bytes, 982528 bytes.
  if (jpeg_has_multiple_scans(&cinfo)) {
    for (int c = 0; c < cinfo.num_components; ++c)
      coefficients += U64(cinfo.comp_info[c].width_in_blocks + 1) * (cinfo.comp_info[c].height_in_blocks + 1) *
                      DCTSIZE2 * sizeof(JCOEF);
  }
  const U32 components = cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3;
  if (!GBitmap::checkFileSize("GBitmap::readJPEG", cinfo.image_width, cinfo.image_height, components,
                              coefficients)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Whatever the estimate missed stays bounded too: past this the library
  // fails instead of allocating.
  cinfo.mem->max_memory_to_use = long(GBitmap::c_maxFileBytes);
  jpeg_start_decompress(&cinfo);
  // The row stride below comes from output_components while the bitmap is sized by its format, so
  // the two must agree before a row is written.
  if (U32(cinfo.output_components) != GBitmap::bytesPerPixelOf(format) ||
      !bitmap->allocateBitmap(cinfo.output_width, cinfo.output_height, false, format)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t stride = size_t(cinfo.output_components) * cinfo.output_width;
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
  // row. Rows arrive top first, as the bitmap stores them.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = bitmap->getWritableBits() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool encodeJpeg(const GBitmap* bitmap, Stream* stream, int quality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegErrorExit;
  err.pub.output_message = jpegOutputMessage;
  // As in decodeJpeg, a fatal error lands here. Bytes already sent to the stream stay there.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  auto* dest = static_cast<StreamDestination*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(StreamDestination)));
  dest->stream = stream;
  dest->buffer = nullptr;
  dest->pub.init_destination = destinationInit;
  dest->pub.empty_output_buffer = destinationEmpty;
  dest->pub.term_destination = destinationTerm;
  cinfo.dest = &dest->pub;

  const bool rgb = bitmap->getFormat() == GBitmap::RGB;
  cinfo.image_width = bitmap->getWidth();
  cinfo.image_height = bitmap->getHeight();
  // Anything but RGB is treated as one byte per pixel; writeJPEG lets only RGB and Alpha through.
  cinfo.input_components = rgb ? 3 : 1;
  cinfo.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  // Needs in_color_space to be set already, and resets the quality, so it has to stand between the
  // two.
  jpeg_set_defaults(&cinfo);
  // libjpeg limits the quality to 1..100. FALSE allows quantization values above 255, which very
  // low qualities can produce.
  jpeg_set_quality(&cinfo, quality, FALSE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = size_t(cinfo.input_components) * cinfo.image_width;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library's row type is not const, but compression only reads the pixels.
    JSAMPROW row = const_cast<U8*>(bitmap->getBits()) + stride * cinfo.next_scanline;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool GBitmap::readJPEG(Stream& stream) {
  deleteImage();
  force16Bit = false;
  if (decodeJpeg(this, &stream)) return true;
  // decodeJpeg may have allocated and partly filled the image before it failed.
  deleteImage();
  return false;
}

bool GBitmap::writeJPEG(Stream& stream) const {
  if (format != RGB && format != Alpha) return false;
  if (!bits || getHeight() > 4095) return false;
  return encodeJpeg(this, &stream, int(sJpegQuality));
}

// The caller owns the bitmap; on failure it is deleted here and null is returned.
ResourceInstance* constructBitmapJPEG(Stream& stream) {
  GBitmap* bitmap = new GBitmap;
  if (bitmap->readJPEG(stream)) return bitmap;
  delete bitmap;
  return nullptr;
}

//-----------------------------------------------------------------------------
// png2jpg

namespace {

// Writes the bitmap to `name`: PNG when the name holds ".png", else JPEG.
// 0 when written, else -1 after the console line.
S32 writeConverted(const GBitmap& bitmap, const std::string& name, const char* what) {
  SafeFile file;
  // The tests run left to right, so the file is opened only for a valid name that has a directory
  // part and while a ResourceManager exists.
  if (!ConsoleLib::isValidWriteFileName(name.c_str()) || !ResourceManager || name.find('/') == std::string::npos ||
      !file.open(name.c_str(), "png2jpg")) {
    Con::errorf("Error: unable to open file: %s for writing\n", name.c_str());
    return -1;
  }
  const bool png = name.find(".png") != std::string::npos;
  // The encoder's result is handed to commit, and commit's answer decides whether the conversion
  // succeeded.
  const bool ok = file.commit(png ? bitmap.writePNG(file.stream()) : bitmap.writeJPEG(file.stream()));
  if (!ok) {
    Con::errorf("Error: couldn't write %s as a %s\n", what, png ? "png" : "jpg");
    return -1;
  }
  return 0;
}

}  // namespace

// (fileName [, quality]) Splits a PNG into a colour JPEG and, when it has
// alpha, a greyscale ".alpha.jpg" beside it. 0 when done, -1 on a file error.
ConsoleFunction(png2jpg, S32, 1, 2, "") {
  // argv[0] is the command itself, so argc > 2 means that a quality was given. writeJPEG reads
  // this static, so it must be set before the first write.
  GBitmap::sJpegQuality = argc > 2 ? U32(ConsoleLib::toInt(argv[2])) : 90;
  Con::printf("Converting file: %s", argv[1]);

  char path[1024];
  if (!Con::expandScriptPath(path, sizeof path, argv[1]) || !path[0]) {
    Con::errorf("Error: unable to open file: %s for reading\n", argv[1]);
    return -1;
  }
  std::string base = path;
  const size_t dot = base.find(".png");
  // The name is cut at the first ".png", so neither output name contains it and writeConverted
  // picks JPEG for both.
  if (dot != std::string::npos) base.resize(dot);
  const std::string colorName = base + ".jpg", alphaName = base + ".alpha.jpg";

  Stream* in = ResourceManager ? ResourceManager->openStream(path) : nullptr;
  if (!in) {
    Con::errorf("Error: unable to open file: %s for reading\n", path);
    return -1;
  }
  GBitmap picture;
  const bool read = picture.readPNG(*in);
  // Closed before the result is tested, so a failed read releases the stream too.
  ResourceManager->closeStream(in);
  if (!read) {
    Con::errorf("Error: unable to read %s as a .PNG\n", path);
    return -1;
  }
  if (picture.getFormat() != GBitmap::RGB && picture.getFormat() != GBitmap::RGBA) {
    Con::errorf("Error: %s is not a 24 or 32-bit .PNG\n", path);
    return 0;
  }

  const U32 w = picture.getWidth(), h = picture.getHeight();
  GBitmap color, alpha;
  // Only RGBA needs the two extra bitmaps; an RGB picture is written directly.
  const bool split = picture.getFormat() == GBitmap::RGBA;
  if (split) {
    if (!color.allocateBitmap(w, h, false, GBitmap::RGB) || !alpha.allocateBitmap(w, h, false, GBitmap::Alpha))
      return -1;
    const U8* src = picture.getBits();
    U8* rgb = color.getWritableBits();
    U8* a = alpha.getWritableBits();
    // Four source bytes become three and one: pixel 2 takes bytes 8 to 11, of which 8 to 10 go to
    // rgb[6..8] and byte 11 to a[2].
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
      rgb[i * 3] = src[i * 4];
      rgb[i * 3 + 1] = src[i * 4 + 1];
      rgb[i * 3 + 2] = src[i * 4 + 2];
      a[i] = src[i * 4 + 3];
    }
    Con::printf("texture: width=%i, height=%i\n", S32(w), S32(h));
  }

  if (writeConverted(split ? color : picture, colorName, "RGB") != 0) return -1;
  if (split) {
    // Changed only after the colour file is written, so the requested quality applies to that one
    // and 60 to the alpha picture.
    GBitmap::sJpegQuality = 60;
    // A failure here returns -1 although the colour JPEG has already been written.
    if (writeConverted(alpha, alphaName, "alpha") != 0) return -1;
  }
  return 0;
}
