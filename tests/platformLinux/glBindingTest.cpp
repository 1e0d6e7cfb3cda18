// The run-time GL binding against a stand-in library (tests/fixtures/fakegl),
// and against the system's real GL library for loading by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platformLinux/linuxGL.h"
#include "platformLinux/linuxLibrary.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;

namespace {

// Names of the capability flags that are set.
Lines presentFlags() {
  const OpenGLCapabilities& c = gGLState;
  // The order of this table is the order of the returned names, whatever the order in the
  // extension string. Expected lists have to follow it: textureEnvAdd comes before edgeClamp even
  // when the string names them the other way round.
  const std::pair<bool, const char*> flags[] = {
      {c.multitexture, "multitexture"},
      {c.blendColor, "blendColor"},
      {c.blendMinMax, "blendMinMax"},
      {c.packedPixels, "packedPixels"},
      {c.textureEnvAdd, "textureEnvAdd"},
      {c.compiledVertexArrays, "compiledVertexArrays"},
      {c.textureEnvCombine, "textureEnvCombine"},
      {c.vertexArrayRange, "vertexArrayRange"},
      {c.fogCoord, "fogCoord"},
      {c.edgeClamp, "edgeClamp"},
      {c.textureCompression, "textureCompression"},
      {c.s3tc, "s3tc"},
      {c.fxt1, "fxt1"},
      {c.anisotropicFilter, "anisotropicFilter"},
      {c.palettedTexture, "palettedTexture"},
      {c.swapInterval, "swapInterval"},
  };
  Lines out;
  for (auto& [on, name] : flags)
    if (on) out.push_back(name);
  return out;
}

// Starts and ends each test with the GL libraries unloaded and all functions on their stubs. The
// bound functions are global pointers, and a load does nothing while both libraries are open, so a
// library left over from one test would decide the result of the next.
class GLBinding : public testing::Test {
 protected:
  void SetUp() override {
    unloadOpenGLLibrary();
    mSavedProbe = GLWindowSystem::gSwapControlProbe;
    // Answers "no swap control" without asking the real window system, so the swapInterval flag
    // depends on the extension string alone unless a test installs another probe.
    GLWindowSystem::gSwapControlProbe = [] { return false; };
  }
  void TearDown() override {
    unloadOpenGLLibrary();
    GLWindowSystem::gSwapControlProbe = mSavedProbe;
  }

  // A control function of the loaded stand-in library.
  template <class F>
  static F control(const std::string& lib, const char* name) {
    // RTLD_NOLOAD finds the copy that the binding already opened and does not load one itself, so
    // the counters and the extension string are those the bound functions use. The handle still
    // adds a reference, which dlclose gives back; the address stays valid as long as the binding
    // holds the library. If the library is not loaded the result is null, and since calls() and
    // setExtensions() use it unchecked, they need a successful load first.
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* p = h ? dlsym(h, name) : nullptr;
    if (h) dlclose(h);
    return reinterpret_cast<F>(p);
  }
  static int calls(const char* name) { return control<int (*)(const char*)>(sLib, "fakegl_calls")(name); }
  static void setExtensions(const char* text) {
    control<void (*)(const char*)>(sLib, "fakegl_setExtensions")(text);
  }

  static inline const std::string sLib = CORVEX_FAKEGL;
  static inline const std::string sD3DLib = CORVEX_FAKEGL_D3D;
  GLWindowSystem::SwapControlProbe mSavedProbe = nullptr;
};

// The fake library serves as both GL and GLU and lacks a few names on purpose. A missing required
// name is reported once while loading, with a summary line per group, and its pointer stays on a
// stub that reports again when called.
TEST_F(GLBinding, LoadReportsEachMissingRequiredNameOnceThenItsStubReportsPerCall) {
  ConsoleCapture cap;
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  EXPECT_EQ(cap.lines(), (Lines{"2  Missing OpenGL function 'glAccum'", "2  Missing OpenGL function 'glEvalMesh2'",
                                "2 You are missing some OpenGL functions.  That's bad.",
                                "2  Missing GLU function 'gluLookAt'",
                                "2 You are missing some GLU functions.  That's bad."}))
      << "the optional vertex-buffer names are absent too but never reported";

  cap.clear();
  glBegin(GL_TRIANGLES);
  glEnd();
  gluOrtho2D(0, 1, 0, 1);
  // Counted inside the library, so a 1 shows that the call went through the bound pointer and not
  // to a stub.
  EXPECT_EQ(calls("glBegin"), 1);
  EXPECT_EQ(calls("gluOrtho2D"), 1);
  glAccum(GL_ZERO, 1.0f);
  gluLookAt(0, 0, 0, 0, 0, 1, 0, 1, 0);
  // The optional function also has a stub; it returns 0, which tells callers that no buffer is
  // available, and reports its name now although the load was silent about it.
  EXPECT_EQ(glAvailableVertexBufferEXT(), 0);
  EXPECT_EQ(cap.lines(), (Lines{"0 Could not load this GL function: glAccum",
                                "0 Could not load this GL function: gluLookAt",
                                "0 Could not load this GL function: glAvailableVertexBufferEXT"}));
}

TEST_F(GLBinding, SecondLoadWithBothLibrariesLoadedBindsNothing) {
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  // A function of the test's own, put in place of the bound one: a load that bound the names again
  // would overwrite it.
  glBegin_t sentinel = [](GLenum) {};
  glBegin = sentinel;
  ConsoleCapture cap;
  // These paths do not exist, so success without output is possible only if the call returns
  // before it opens anything.
  EXPECT_TRUE(loadOpenGLLibrary("/no/such/libGL.so", "/no/such/libGLU.so"));
  EXPECT_EQ(glBegin, sentinel);
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(GLBinding, MissingLibraryFailsWithoutBindingAndEveryCallLandsOnAStub) {
  ConsoleCapture cap;
  // The GLU path is good, yet the result is false and the GL library counts as not loaded, so
  // callers must not go by the second path.
  EXPECT_FALSE(loadOpenGLLibrary("/no/such/libGL.so", sLib.c_str()));
  EXPECT_FALSE(isOpenGLLibraryLoaded());
  // The stubs return neutral values: a null string and no error. Code that reads the version or
  // the extensions has to handle null.
  EXPECT_EQ(glGetString(GL_VERSION), nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  Lines lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  // Compares the beginning alone, because the text after the path may differ between systems.
  EXPECT_EQ(lines[0].rfind("2 loadOpenGLLibrary - could not load the OpenGL library '/no/such/libGL.so'", 0), 0u);
  EXPECT_EQ(lines[1], "0 Could not load this GL function: glGetString");
  EXPECT_EQ(lines[2], "0 Could not load this GL function: glGetError");

  // Start-up goes on: the probe sees no extensions and nothing is drawn.
  cap.clear();
  // Succeeds although the stub gives it no extension string; it must treat null as an empty list.
  EXPECT_TRUE(initOpenGLExtensions());
  EXPECT_EQ(presentFlags(), Lines{});
  EXPECT_EQ(cap.lines().front(), "0 Could not load this GL function: glGetString");
}

// Loading and binding are separate steps. A missing GLU makes the load fail before any name is
// bound but keeps the GL library open, and the next load opens just what is lacking and then binds
// both groups.
TEST_F(GLBinding, MissingGLUKeepsTheGLLibraryAndALaterLoadBindsEverything) {
  ConsoleCapture cap;
  EXPECT_FALSE(loadOpenGLLibrary(sLib.c_str(), "/no/such/libGLU.so"));
  EXPECT_TRUE(isOpenGLLibraryLoaded());
  glBegin(GL_POINTS);
  EXPECT_EQ(cap.lines().back(), "0 Could not load this GL function: glBegin") << "nothing bound yet";

  // Taken as a starting value, so the check below concerns the growth by the one call that
  // follows.
  int before = calls("glBegin");
  // The GL path is wrong on purpose: success shows that the open library was reused.
  EXPECT_TRUE(loadOpenGLLibrary("/no/such/libGL.so", sLib.c_str())) << "the GL library is not loaded again";
  glBegin(GL_POINTS);
  gluOrtho2D(0, 1, 0, 1);
  EXPECT_EQ(calls("glBegin"), before + 1);
}

// For a library of this kind the prefix of the context functions is exchanged before the lookup,
// so wglCopyContext is searched for as wd3dCopyContext, and a missing one is reported under the
// searched name.
TEST_F(GLBinding, D3DNamedLibraryLooksTheContextFunctionsUpUnderItsPrefix) {
  ConsoleCapture cap;
  ASSERT_TRUE(loadOpenGLLibrary(sD3DLib.c_str(), sLib.c_str()));
  Lines wgl;
  // Keeps the lines about context functions; the load also reports GLU names that the fake library
  // lacks.
  for (const std::string& l : cap.lines())
    if (l.find("WGL") != std::string::npos) wgl.push_back(l);
  EXPECT_EQ(wgl, (Lines{"2  Missing WGL function 'wd3dCopyContext'", "2  Missing WGL function 'wd3dCreateContext'",
                        "2  Missing WGL function 'wd3dDeleteContext'",
                        "2  Missing WGL function 'wd3dGetCurrentContext'",
                        "2  Missing WGL function 'wd3dGetCurrentDC'",
                        "2  Missing WGL function 'wd3dGetProcAddress'",
                        "2  Missing WGL function 'wd3dShareLists'",
                        "2  Missing WGL function 'wd3dDescribeLayerPlane'",
                        "2 You are missing some WGL Functions.  That's REALLY bad."}));
  // Compared with the address in the library itself, to show that the pointer leads there
  // directly.
  EXPECT_EQ(reinterpret_cast<void*>(wglMakeCurrent), control<void*>(sD3DLib, "wd3dMakeCurrent"));
  // wglSwapBuffers is outside the renamed group and comes from the window system's own functions,
  // not from the library.
  EXPECT_EQ(reinterpret_cast<GLProc>(wglSwapBuffers), GLWindowSystem::findFunction("wglSwapBuffers"))
      << "the plain names keep their own names";

  cap.clear();
  // The stub reports the engine's name, wglGetCurrentContext, and not the prefixed name that was
  // looked up.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(cap.lines(), (Lines{"0 Could not load this WGLD3D function: wglGetCurrentContext"}));
}

// After an unload no pointer may lead into the closed library, so one function of each group is
// called and must land on its stub.
TEST_F(GLBinding, UnloadPutsEveryGroupBackOnItsStub) {
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  setExtensions("WGL_EXT_swap_control GL_ARB_multitexture");
  initOpenGLExtensions();
  ASSERT_TRUE(gGLState.swapInterval);
  unloadOpenGLLibrary();
  EXPECT_FALSE(gGLState.swapInterval);
  // A capability flag is therefore no proof that its functions are bound: glActiveTextureARB below
  // reaches a stub although this flag is still set.
  EXPECT_TRUE(gGLState.multitexture) << "other capabilities wait for the next probe";

  ConsoleCapture cap;
  EXPECT_EQ(glGetString(GL_EXTENSIONS), nullptr);
  gluOrtho2D(0, 1, 0, 1);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), GL_FALSE);
  EXPECT_EQ(wglSwapBuffers(nullptr), GL_FALSE);
  EXPECT_EQ(wglSwapIntervalEXT(1), GL_FALSE);
  // The wording of the message tells the groups apart: GL, WGLD3D for the context functions, WGL
  // for the plain ones and WGLEXT for the extensions.
  EXPECT_EQ(cap.lines(), (Lines{"0 Could not load this GL function: glGetString",
                                "0 Could not load this GL function: gluOrtho2D",
                                "0 Could not load this GL function: glActiveTextureARB",
                                "0 Could not load this WGLD3D function: wglMakeCurrent",
                                "0 Could not load this WGL function: wglSwapBuffers",
                                "0 Could not load this WGLEXT function: wglSwapIntervalEXT"}));
}

TEST_F(GLBinding, CapabilityFlagsFollowTheExtensionString) {
  struct Case {
    const char* extensions;
    Lines flags;
  };
  // Names are searched for as parts of the string, with case observed.
  // "GL_FOONV_vertex_array_range2" still sets vertexArrayRange because NV_vertex_array_range
  // occurs inside it, while the lower-case name and the one cut short by a letter set nothing.
  // Where ARB and EXT or SGIS and EXT forms exist, either one is enough.
  const Case cases[] = {
      {"", {}},
      {"GL_ARB_multitexture GL_EXT_texture_filter_anisotropic", {"multitexture", "anisotropicFilter"}},
      {"GL_EXT_blend_color GL_EXT_blend_minmax GL_EXT_packed_pixels GL_EXT_texture_env_combine",
       {"blendColor", "blendMinMax", "packedPixels", "textureEnvCombine"}},
      {"GL_SGIS_texture_edge_clamp GL_ARB_texture_env_add", {"textureEnvAdd", "edgeClamp"}},
      {"GL_EXT_texture_edge_clamp GL_EXT_texture_env_add", {"textureEnvAdd", "edgeClamp"}},
      {"GL_EXT_compiled_vertex_array GL_EXT_fog_coord GL_EXT_paletted_texture",
       {"compiledVertexArrays", "fogCoord", "palettedTexture"}},
      {"GL_ARB_texture_compression GL_EXT_texture_compression_s3tc GL_3DFX_texture_compression_FXT1",
       {"textureCompression", "s3tc", "fxt1"}},
      {"GL_FOONV_vertex_array_range2", {"vertexArrayRange"}},
      {"WGL_EXT_swap_control", {"swapInterval"}},
      {"gl_arb_multitexture GL_ARB_multitextur", {}},
  };
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  ConsoleCapture cap;
  // One load serves all rows, so each probe has to clear the flags of the one before; otherwise
  // the later rows would show too many.
  for (const Case& c : cases) {
    setExtensions(c.extensions);
    EXPECT_TRUE(initOpenGLExtensions());
    EXPECT_EQ(presentFlags(), c.flags) << c.extensions;
  }
  setExtensions("GL_ARB_multitexture GL_EXT_texture_filter_anisotropic");
  initOpenGLExtensions();
  // The limits are read from the library when the extension is there. Without it the number of
  // texture units goes back to 1 and does not keep the old 4.
  EXPECT_EQ(gGLState.maxTextureUnits, 4);
  EXPECT_EQ(gGLState.maxAnisotropy, 16.0f);
  setExtensions("");
  initOpenGLExtensions();
  EXPECT_EQ(gGLState.maxTextureUnits, 1);
}

// The string claims blend_minmax, but the library has no glBlendEquationEXT. The flag stays set
// all the same, so a call to that function would reach the stub.
TEST_F(GLBinding, ExtensionEntryPointsBindByGroupAndMissingOnesKeepTheFlag) {
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  setExtensions("GL_ARB_multitexture GL_EXT_blend_minmax");
  ConsoleCapture cap;
  initOpenGLExtensions();
  Lines lines = cap.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "2  Missing OpenGL extension 'glBlendEquationEXT'");
  EXPECT_EQ(lines[1], "1 You are missing some OpenGL Extensions.  This is bad.");
  EXPECT_TRUE(gGLState.blendMinMax);

  cap.clear();
  glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_EQ(calls("glActiveTextureARB"), 1);
  // Extension functions are bound for the groups named in the string, and fog_coord is not among
  // them.
  glFogCoordfEXT(1.0f);  // its group was not asked for
  EXPECT_EQ(cap.lines(), (Lines{"0 Could not load this GL function: glFogCoordfEXT"}));
}

// The lines follow the report's own order, not that of the string: the anisotropy extension is
// named second but listed last. Enabled entries are printed at level 0 and disabled ones at level
// 1, so a console filter can separate them.
TEST_F(GLBinding, ReportListsEnabledThenDisabledExtensionsAndSetsScriptVariables) {
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  setExtensions("GL_ARB_multitexture GL_EXT_texture_filter_anisotropic GL_EXT_fog_coord GL_EXT_texture_env_add");
  ConsoleCapture cap;
  initOpenGLExtensions();
  EXPECT_EQ(cap.lines(), (Lines{
                             "0 OpenGL Init: Enabled Extensions",
                             "0   ARB_multitexture (Max Texture Units: 4)",
                             "0   EXT_fog_coord",
                             "0   (ARB|EXT)_texture_env_add",
                             "0   EXT_texture_filter_anisotropic (Max anisotropy: 16)",
                             "1 OpenGL Init: Disabled Extensions",
                             "1   EXT_blend_color",
                             "1   EXT_blend_minmax",
                             "1   EXT_paletted_texture",
                             "1   EXT_compiled_vertex_array",
                             "1   NV_vertex_array_range",
                             "1   EXT_texture_env_combine",
                             "1   EXT_packed_pixels",
                             "1   ARB_texture_compression",
                             "1   EXT_texture_compression_s3tc",
                             "1   3DFX_texture_compression_FXT1",
                             "1   WGL_EXT_swap_control",
                             "0 ",
                         }));
  EXPECT_STREQ(Con::getVariable("$FogCoordSupported"), "1");
  EXPECT_STREQ(Con::getVariable("$AnisotropySupported"), "1");
  EXPECT_STREQ(Con::getVariable("$TextureCompressionSupported"), "0");
  EXPECT_STREQ(Con::getVariable("$PalettedTextureSupported"), "0");
  EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "0");

  setExtensions("");
  cap.clear();
  initOpenGLExtensions();
  Lines lines = cap.lines();
  ASSERT_GE(lines.size(), 3u);
  // With nothing enabled, the two headings follow each other directly and the first disabled entry
  // is the third line.
  EXPECT_EQ(lines[2], "1   ARB_multitexture") << "absent lines drop the numbers";
}

TEST_F(GLBinding, PalettedPreferenceFallsBackTo16BitOnlyWithoutTheExtension) {
  struct Case {
    const char* extensions;
    const char* paletted;
    const char* sixteen;
  };
  const Case cases[] = {{"", "0", "1"}, {"GL_EXT_paletted_texture", "1", "0"}};
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  ConsoleCapture cap;
  for (const Case& c : cases) {
    // Set again for each row, because the probe rewrites both preferences: after the first row
    // they are "0" and "1", and the second row would start from the wrong values.
    Con::setVariable("$pref::OpenGL::forcePalettedTexture", "1");
    Con::setVariable("$pref::OpenGL::force16BitTexture", "0");
    setExtensions(c.extensions);
    initOpenGLExtensions();
    EXPECT_STREQ(Con::getVariable("$pref::OpenGL::forcePalettedTexture"), c.paletted) << c.extensions;
    EXPECT_STREQ(Con::getVariable("$pref::OpenGL::force16BitTexture"), c.sixteen) << c.extensions;
  }
}

TEST_F(GLBinding, SwapControlComesFromAContextThatAcceptsAnInterval) {
  ASSERT_TRUE(loadOpenGLLibrary(sLib.c_str(), sLib.c_str()));
  setExtensions("");
  // Replaces the fixture's probe; TearDown puts the original back. With an empty extension string,
  // the probe is the one source left for swap control.
  GLWindowSystem::gSwapControlProbe = [] { return true; };
  ConsoleCapture cap;
  initOpenGLExtensions();
  EXPECT_TRUE(gGLState.swapInterval);
  EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "1");
  // Both interval functions have to come from the window system, since the fake library's
  // extension string did not offer them.
  EXPECT_EQ(reinterpret_cast<GLProc>(wglSwapIntervalEXT), GLWindowSystem::findFunction("wglSwapIntervalEXT"));
  EXPECT_EQ(reinterpret_cast<GLProc>(wglGetSwapIntervalEXT), GLWindowSystem::findFunction("wglGetSwapIntervalEXT"));
  wglGetExtensionsStringARB(nullptr);
  EXPECT_EQ(cap.lines().back(), "0 Could not load this WGLEXT function: wglGetExtensionsStringARB")
      << "only the swap-control group is bound";
}

TEST(LibraryNames, EngineNamesMapToTheLinuxLibraries) {
  const std::pair<const char*, const char*> cases[] = {
      {"opengl32", "libGL.so.1"},         {"OPENGL32", "libGL.so.1"},        {"glu32", "libGLU.so.1"},
      {"OpenAl32.dll", "libopenal.so.1"}, {"/tmp/libx.so", "/tmp/libx.so"},
  };
  for (auto& [name, file] : cases) EXPECT_STREQ(Platform::mapLibraryName(name), file) << name;
  Platform::setLibraryOverride("opengl32", "/tmp/other.so");
  EXPECT_STREQ(Platform::mapLibraryName("OpenGL32"), "/tmp/other.so");
  // Null removes the override. It has to go, since it would otherwise redirect later loads of the
  // system's GL library.
  Platform::setLibraryOverride("opengl32", nullptr);
  EXPECT_STREQ(Platform::mapLibraryName("opengl32"), "libGL.so.1");
  EXPECT_EQ(Platform::loadLibrary("/no/such/library.so"), nullptr);
}

// Outside the fixture, so it unloads before and after by itself. The engine names pass through the
// same mapping as above, which leads to the installed libraries.
TEST(SystemGL, TheRealLibrariesLoadByNameWithEveryRequiredName) {
  unloadOpenGLLibrary();
  // Read after the unload, when the pointer surely holds its stub, so that binding and unbinding
  // can both be seen.
  glBegin_t stub = glBegin;
  ConsoleCapture cap;
  ASSERT_TRUE(loadOpenGLLibrary("opengl32", "glu32"));
  // A clean load prints nothing; each line names a missing function or library and becomes a
  // failure of its own.
  for (const std::string& l : cap.lines()) ADD_FAILURE() << l;
  EXPECT_NE(glBegin, stub);
  // dllglBegin keeps the library's address beside the pointer that callers use, and after a load
  // the two agree.
  EXPECT_EQ(glBegin, dllglBegin);
  unloadOpenGLLibrary();
  EXPECT_EQ(glBegin, stub);
}

}  // namespace
