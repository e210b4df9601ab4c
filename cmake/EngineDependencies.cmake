# The libraries the engine links: SDL2 with its image, ttf and mixer parts, libplist,
# fontconfig, SQLite, zlib and threads (pictures decode in the background). Used by the project
# and by the stand-alone fuzzer build; YK_ENGINE_LIBRARIES lists them as link targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
if(NOT EMSCRIPTEN)
  # A browser has no system fonts: the web build bundles one face instead.
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
set(YK_ENGINE_LIBRARIES
  PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_TTF PkgConfig::SDL2_MIXER
  PkgConfig::PLIST SQLite::SQLite3 ZLIB::ZLIB)
if(NOT EMSCRIPTEN)
  # The browser build runs on one thread: its pictures decode when first drawn.
  find_package(Threads REQUIRED)
  list(APPEND YK_ENGINE_LIBRARIES PkgConfig::FONTCONFIG Threads::Threads)
endif()

# Which folders make which library (yk_engine_sources, yk_game_sources).
include("${CMAKE_CURRENT_LIST_DIR}/SourceFolders.cmake")
