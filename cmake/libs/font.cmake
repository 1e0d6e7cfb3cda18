# Platform fonts: FreeType rasterises, fontconfig finds faces by family name.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
list(APPEND ENGINE_LIBS PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
