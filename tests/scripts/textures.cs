// Texture cache settings and script functions in the real program.
function onExit() {}

echo("-- settings are bound");
$pref::OpenGL::textureTrilinear = "true";
echo($pref::OpenGL::textureTrilinear);
$pref::OpenGL::textureAnisotropy = "0.25";
echo($pref::OpenGL::textureAnisotropy);

echo("-- functions");
setOpenGLMipReduction(9);
setOpenGLSkyMipReduction(-1);
setOpenGLInteriorMipReduction(2);
setOpenGLTextureCompressionHint("GL_NICEST");
setOpenGLAnisotropy(3);
echo(clearTextureHolds());
flushTextureCache();
flushTextureCache();
echo("flushed");
quit();
