#pragma once
// The image-map page packer: lays frames out on power-of-two texture pages
// with a binary-tree rectangle packer that searches each page's size. A pure
// function of the frames and options, so it is tested and timed without GL.
#include <vector>

#include "platform/types.h"

// One frame cut from the source bitmap.
struct AcquiredFrame {
  U32 frame = 0;
  S32 x = 0, y = 0, width = 0, height = 0;
  // The space the frame takes on a page: two wider and higher when padded.
  S32 paddedX = 0, paddedY = 0, paddedWidth = 0, paddedHeight = 0;
};

// A frame's place on its page in texels, padding excluded.
struct PixelArea {
  S32 x = 0, y = 0, width = 0, height = 0;
};

// The same in texture coordinates of the page.
struct TextureArea {
  F32 x = 0, y = 0, x2 = 0, y2 = 0, width = 0, height = 0;
};

struct PackedFrame {
  U32 frame = 0;
  U32 page = 0;
  S32 sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  PixelArea pixelArea;
  TextureArea textureArea;
};

struct ImageMapPackOptions {
  U32 maxTextureSize = 0;
  bool preferPerf = true;
  bool optimised = false;
  bool filterPad = false;
  S32 sourceWidth = 1, sourceHeight = 1;
};

// One page size tried by the size search.
struct ImageMapPackTry {
  U32 width = 0, height = 0;
  U32 count = 0;
  U64 unused = 0;
};

struct ImageMapPackedPage {
  S32 number = 0;
  S32 width = 0, height = 0;
  S32 frameCount = 0;
  U64 unusedTexels = 0;
  std::vector<ImageMapPackTry> tries;
};

struct ImageMapPackResult {
  bool ok = false;  // false only when a frame fits on no page
  std::vector<ImageMapPackedPage> pages;
  std::vector<PackedFrame> frames;  // sorted by frame number
  U64 unusedTexels = 0;
  U64 totalTexels = 0;
  U32 iterations = 0;
};

// Packs every frame (each no larger than the maximum, as validated) onto
// pages numbered from 0. Frames of equal padded height keep their order.
ImageMapPackResult packImageMapFrames(std::vector<AcquiredFrame> frames, const ImageMapPackOptions& options);
