# Libraries the engine links besides the ones CMakeLists.txt names.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND ENGINE_LIBS PkgConfig::SDL2)
pkg_check_modules(XKB REQUIRED IMPORTED_TARGET xkbcommon)
list(APPEND ENGINE_LIBS PkgConfig::XKB)
