# The script XML document parses with TinyXML (Debian's libtinyxml-dev).
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
list(APPEND ENGINE_LIBS PkgConfig::TINYXML)
