# The Ogg Vorbis reader decodes with vorbisfile (Debian's libvorbis-dev).
# OpenAL itself is never linked: it is loaded by name at run time.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
list(APPEND ENGINE_LIBS PkgConfig::VORBISFILE)
