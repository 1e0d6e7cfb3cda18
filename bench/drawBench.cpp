// N rotated 32 x 32 bitmaps per frame in an 800 x 600 window, in ms per
// frame. Needs an X display (bench/run-draw-bench starts its own Xvfb).
// usage: draw_bench [N ...]   (default 1000 10000)
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace {

constexpr S32 kW = 800, kH = 600;

// Processor time in ms of the whole process (the renderer's threads too), or
// of the calling thread alone.
double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct FrameTimes {
  double wall, cpu, mainThread;  // ms per frame
};

// The wall time is what a player sees; the processor time, summed over the
// renderer's threads, is the work done and varies less on a shared machine;
// the main thread's share is the cost of issuing the draws.
FrameTimes msPerFrame(SDL_Window* window, TextureObject* tex, S32 count, S32 frames) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start;
  double cpuStart = 0, mainStart = 0;
  for (S32 f = -3; f < frames; ++f) {  // three frames to warm up
    if (f == 0) {
      glFinish();
      start = Clock::now();
      cpuStart = cpuMs();
      mainStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    for (S32 i = 0; i < count; ++i) {
      const S32 x = (i * 37) % (kW - 32), y = (i * 53) % (kH - 32);
      qglDrawBitmapStretch(tex, RectI(x, y, 32, 32), GFlip_None, F32((i * 7 + f) % 360) + 0.5f);
    }
    wglSwapBuffers(window);
  }
  glFinish();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames,
          (cpuMs() - cpuStart) / frames, (cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<S32> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 10000};

  _StringTable::create();
  Con::init();  // GL start-up reports through the console
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !loadOpenGLLibrary("opengl32", "glu32")) {
    std::fprintf(stderr, "draw_bench: no video or GL: %s\n", SDL_GetError());
    return 1;
  }
  GLPixelFormat wanted;
  wglChoosePixelFormat(nullptr, &wanted);
  SDL_Window* window = SDL_CreateWindow("draw_bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
  GLContextHandle context = window ? wglCreateContext(window) : nullptr;
  if (!context || wglMakeCurrent(window, context) != GL_TRUE) {
    std::fprintf(stderr, "draw_bench: no GL context: %s\n", SDL_GetError());
    return 1;
  }
  initOpenGLExtensions();
  SDL_GL_SetSwapInterval(0);
  Platform::setWindowSize(kW, kH);
  qglSetClipRect(RectI(0, 0, kW, kH));

  // A 32 x 32 RGBA picture with a soft edge.
  std::vector<GLubyte> texels(32 * 32 * 4);
  for (S32 y = 0; y < 32; ++y)
    for (S32 x = 0; x < 32; ++x) {
      GLubyte* t = &texels[(y * 32 + x) * 4];
      t[0] = GLubyte(x * 8), t[1] = GLubyte(y * 8), t[2] = 128, t[3] = (x == 0 || y == 0) ? 0 : 255;
    }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  TextureObject tex;
  tex.glName = name;
  tex.texWidth = tex.texHeight = tex.bitmapWidth = tex.bitmapHeight = 32;

  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (S32 count : counts) {
    const S32 frames = count >= 10000 ? 20 : 100;
    const FrameTimes t = msPerFrame(window, &tex, count, frames);
    std::printf("%d rotated 32x32 bitmaps at %dx%d: %.2f ms per frame; processor ms per frame %.2f, main thread %.2f"
                " (%d frames)\n",
                count, kW, kH, t.wall, t.cpu, t.mainThread, frames);
  }
  glDeleteTextures(1, &name);
  wglMakeCurrent(window, nullptr);
  wglDeleteContext(context);
  SDL_DestroyWindow(window);
  unloadOpenGLLibrary();
  SDL_Quit();
  Con::shutdown();
  _StringTable::destroy();
  return 0;
}
