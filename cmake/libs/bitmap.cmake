# PNG and JPEG codecs of the bitmap code (engine/qgl/bitmapPng.cpp, bitmapJpeg.cpp).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
list(APPEND ENGINE_LIBS PkgConfig::PNG)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
list(APPEND ENGINE_LIBS PkgConfig::JPEG)
