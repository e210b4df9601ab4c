# The folders of the engine and the game, lowest layer first, and the sources each library
# builds from them: a file's folder decides its library. The layer check (tests/layers)
# holds the includes to the same order.

# The engine's folders, lowest layer first (engine/README.md). A file's folder decides that
# it is built into the engine; a folder missing here stops the configure.
set(YK_ENGINE_FOLDERS base platform render audio schedule scene action core ui webview)

# The engine's sources for this platform into <var>: every .cpp in the folders above except
# the backend folders another platform builds (fontconfig/ and desktop/ are the desktop's,
# web/ the browser's).
function(yk_engine_sources var)
  get_filename_component(engine_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../engine" ABSOLUTE)
  file(GLOB folders LIST_DIRECTORIES true RELATIVE "${engine_dir}" "${engine_dir}/*")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${engine_dir}/${folder}" AND NOT folder IN_LIST YK_ENGINE_FOLDERS)
      message(FATAL_ERROR "engine/${folder}/ is in no layer: add it to YK_ENGINE_FOLDERS and to engine/README.md")
    endif()
  endforeach()
  set(sources)
  foreach(folder IN LISTS YK_ENGINE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS RELATIVE "${engine_dir}" "${engine_dir}/${folder}/*.cpp")
    list(APPEND sources ${folder_sources})
  endforeach()
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "(^|/)(fontconfig|desktop)/")
  else()
    list(FILTER sources EXCLUDE REGEX "(^|/)web/")
  endif()
  list(TRANSFORM sources PREPEND "${engine_dir}/")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# The game's folders, floor to roof (game/README.md), and its sources into <var>: every .cpp
# in them. A folder missing here stops the configure.
set(YK_GAME_FOLDERS common content review overlays family title menu quiz progress app)

function(yk_game_sources var)
  get_filename_component(game_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../game" ABSOLUTE)
  file(GLOB folders LIST_DIRECTORIES true RELATIVE "${game_dir}" "${game_dir}/*")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${game_dir}/${folder}" AND NOT folder IN_LIST YK_GAME_FOLDERS)
      message(FATAL_ERROR "game/${folder}/ is in no layer: add it to YK_GAME_FOLDERS and to game/README.md")
    endif()
  endforeach()
  set(sources)
  foreach(folder IN LISTS YK_GAME_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS "${game_dir}/${folder}/*.cpp")
    list(APPEND sources ${folder_sources})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
