// The image-map packer (its whole page-size search) beside stb_rect_pack on
// the same frames; stb fills pages of the sizes ours chose, in order, then
// pages of the maximum size. Per set: pages, unused texels, time, and the
// time ratio. Then image maps of 1 x 1 cells, ours alone, with the frames
// packed per second. Figures in bench/README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "C2D/imagemaps/c2dImageMapPacker.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include "stb_rect_pack.h"

namespace {

struct FrameSet {
  const char* name;
  std::vector<AcquiredFrame> frames;
};

AcquiredFrame frameOf(U32 n, S32 w, S32 h, bool pad) {
  AcquiredFrame f;
  f.frame = n;
  f.width = w;
  f.height = h;
  f.paddedWidth = w + (pad ? 2 : 0);
  f.paddedHeight = h + (pad ? 2 : 0);
  return f;
}

std::vector<AcquiredFrame> sheet(bool pad) {
  std::vector<AcquiredFrame> frames;
  for (U32 i = 0; i < 50; ++i) frames.push_back(frameOf(i, 64, 64, pad));
  return frames;
}

// An image map cut into 1 x 1 cells: count frames of one texel each.
std::vector<AcquiredFrame> cells(U32 count, bool pad) {
  std::vector<AcquiredFrame> frames;
  frames.reserve(count);
  for (U32 i = 0; i < count; ++i) frames.push_back(frameOf(i, 1, 1, pad));
  return frames;
}

std::vector<AcquiredFrame> mixed(U32 count, bool pad) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> side(4, 96);
  std::vector<AcquiredFrame> frames;
  for (U32 i = 0; i < count; ++i) frames.push_back(frameOf(i, side(rng), side(rng), pad));
  return frames;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct StbResult {
  U32 pages = 0;
  U64 unused = 0;
  double time = 0;
};

StbResult stbPack(const std::vector<AcquiredFrame>& frames, const ImageMapPackResult& ours, U32 max) {
  StbResult r;
  std::vector<stbrp_rect> left;
  for (const AcquiredFrame& f : frames) {
    stbrp_rect rect{};
    rect.id = int(f.frame);
    rect.w = f.paddedWidth;
    rect.h = f.paddedHeight;
    left.push_back(rect);
  }
  const auto start = std::chrono::steady_clock::now();
  size_t page = 0;
  std::vector<stbrp_node> nodes;
  while (!left.empty()) {
    const int w = page < ours.pages.size() ? ours.pages[page].width : int(max);
    const int h = page < ours.pages.size() ? ours.pages[page].height : int(max);
    nodes.resize(size_t(w));
    stbrp_context context;
    stbrp_init_target(&context, w, h, nodes.data(), w);
    stbrp_pack_rects(&context, left.data(), int(left.size()));
    U64 used = 0;
    std::vector<stbrp_rect> next;
    for (const stbrp_rect& rect : left) {
      if (rect.was_packed)
        used += U64(rect.w) * U64(rect.h);
      else
        next.push_back(rect);
    }
    if (next.size() == left.size()) break;  // nothing fits: cannot happen for valid frames
    r.unused += U64(w) * U64(h) - used;
    left.swap(next);
    ++r.pages;
    ++page;
  }
  r.time = seconds(start, std::chrono::steady_clock::now());
  return r;
}

}  // namespace

int main() {
  std::printf("%-22s %5s %4s | %6s %12s %10s | %6s %12s %10s | %6s\n", "set", "max", "pad", "pages", "unused",
              "ours (s)", "pages", "unused", "stb (s)", "ratio");
  for (bool pad : {false, true}) {
    const FrameSet sets[] = {{"sheet 50 x 64x64", sheet(pad)},
                             {"mixed 1000", mixed(1000, pad)},
                             {"mixed 10000", mixed(10000, pad)}};
    for (const FrameSet& set : sets) {
      for (U32 max : {2048u, 4096u}) {
        ImageMapPackOptions options;
        options.maxTextureSize = max;
        options.filterPad = pad;
        options.preferPerf = true;
        // Best of three for both.
        double ours = 1e30, stb = 1e30;
        ImageMapPackResult result;
        StbResult peer;
        for (int i = 0; i < 3; ++i) {
          const auto start = std::chrono::steady_clock::now();
          result = packImageMapFrames(set.frames, options);
          ours = std::min(ours, seconds(start, std::chrono::steady_clock::now()));
          peer = stbPack(set.frames, result, max);
          stb = std::min(stb, peer.time);
        }
        std::printf("%-22s %5u %4s | %6zu %12llu %10.6f | %6u %12llu %10.6f | %6.1f\n", set.name, max,
                    pad ? "on" : "off", result.pages.size(), (unsigned long long)result.unusedTexels, ours, peer.pages,
                    (unsigned long long)peer.unused, stb, ours / stb);
      }
    }
  }
  // Many tiny frames: each page's whole search, with the frames per second.
  // Goal: 65,536 frames within 1 s and a million within 20 s.
  std::printf("\n%-22s %5s %4s | %6s %10s %14s\n", "cells 1 x 1", "max", "pad", "pages", "ours (s)", "frames / s");
  for (bool pad : {false, true}) {
    for (U32 count : {16384u, 65536u, 1048576u}) {
      const std::vector<AcquiredFrame> frames = cells(count, pad);
      ImageMapPackOptions options;
      options.maxTextureSize = 2048;
      options.filterPad = pad;
      options.preferPerf = true;
      const auto start = std::chrono::steady_clock::now();
      const ImageMapPackResult result = packImageMapFrames(frames, options);
      const double ours = seconds(start, std::chrono::steady_clock::now());
      std::printf("%-22u %5u %4s | %6zu %10.3f %14.0f\n", count, 2048u, pad ? "on" : "off", result.pages.size(), ours,
                  count / ours);
    }
  }
  return 0;
}
