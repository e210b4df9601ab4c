# Pictures, sprite sheets, particle files and sounds of the game, generated from the
# sources under assets/art, assets/particles and assets/sound into ${YK_RESOURCE_DIR}.
# One build command per picture, per series table and per sound, so ninja runs them in
# parallel and only what changed is made again.

find_program(YK_RSVG_CONVERT rsvg-convert)
find_program(YK_SOX sox)
find_program(YK_LAME lame)
# Debian's interpreter: the generators use only its standard library.
if(EXISTS /usr/bin/python3)
  set(YK_ART_PYTHON /usr/bin/python3)
else()
  find_program(YK_ART_PYTHON python3 REQUIRED)
endif()
foreach(tool YK_RSVG_CONVERT YK_SOX YK_LAME)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: run scripts/install-deps (see scripts/deps/art.txt)")
  endif()
endforeach()

set(YK_ART_SRC "${CMAKE_CURRENT_LIST_DIR}/../art")
set(YK_ART_TOOL "${CMAKE_CURRENT_LIST_DIR}/../tools/art/artgen.py")
set(YK_SOUND_TOOL "${CMAKE_CURRENT_LIST_DIR}/../tools/art/soundgen.py")
get_filename_component(YK_ART_SRC "${YK_ART_SRC}" ABSOLUTE)
set(yk_art_outputs "")

# Single pictures: assets/art/pictures/<folder>/<name>.svg -> <folder>/<name>.png at 2x.
file(GLOB_RECURSE yk_art_pictures CONFIGURE_DEPENDS "${YK_ART_SRC}/pictures/*.svg")
foreach(src IN LISTS yk_art_pictures)
  file(RELATIVE_PATH rel "${YK_ART_SRC}/pictures" "${src}")
  string(REGEX REPLACE "\\.svg$" ".png" rel "${rel}")
  set(out "${YK_RESOURCE_DIR}/${rel}")
  get_filename_component(dir "${out}" DIRECTORY)
  add_custom_command(OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${YK_RSVG_CONVERT}" --zoom=2 -o "${out}" "${src}"
    DEPENDS "${src}"
    COMMENT "art ${rel}" VERBATIM)
  list(APPEND yk_art_outputs "${out}")
endforeach()

# Tables: series of pictures from one template, sprite sheets and particle emitters.
# The generator's "plan" lists each table's outputs and inputs at configure time.
file(GLOB yk_art_tables CONFIGURE_DEPENDS
  "${YK_ART_SRC}/series/*.json" "${YK_ART_SRC}/sheets/*.json"
  "${CMAKE_CURRENT_LIST_DIR}/../particles/*.json")
foreach(table IN LISTS yk_art_tables)
  execute_process(COMMAND "${YK_ART_PYTHON}" "${YK_ART_TOOL}" plan "${table}"
    OUTPUT_VARIABLE plan RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "art: cannot plan ${table}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  string(REPLACE "\n" ";" plan "${plan}")
  set(outs "")
  set(deps "${table}")
  foreach(line IN LISTS plan)
    if(line MATCHES "^out (.+)$")
      list(APPEND outs "${YK_RESOURCE_DIR}/${CMAKE_MATCH_1}")
    elseif(line MATCHES "^dep (.+)$")
      list(APPEND deps "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  get_filename_component(dirname "${table}" DIRECTORY)
  get_filename_component(dirname "${dirname}" NAME)
  if(dirname STREQUAL "sheets")
    set(cmd sheet)
  elseif(dirname STREQUAL "particles")
    set(cmd particle)
  else()
    set(cmd series)
  endif()
  get_filename_component(tname "${table}" NAME_WE)
  add_custom_command(OUTPUT ${outs}
    COMMAND "${YK_ART_PYTHON}" "${YK_ART_TOOL}" ${cmd} "${table}" "${YK_RESOURCE_DIR}"
    DEPENDS ${deps}
    COMMENT "art ${cmd} ${tname}" VERBATIM)
  list(APPEND yk_art_outputs ${outs})
endforeach()

# Sounds: assets/sound/<bgm|action>/<name>.json recipes -> sound/<bgm|action>/<name>.mp3.
file(GLOB_RECURSE yk_sound_recipes CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../sound/*.json")
foreach(recipe IN LISTS yk_sound_recipes)
  get_filename_component(name "${recipe}" NAME_WE)
  get_filename_component(kind "${recipe}" DIRECTORY)
  get_filename_component(kind "${kind}" NAME)
  set(out "${YK_RESOURCE_DIR}/sound/${kind}/${name}.mp3")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${YK_ART_PYTHON}" "${YK_SOUND_TOOL}" "${recipe}" "${out}"
    DEPENDS "${recipe}" "${YK_SOUND_TOOL}"
    COMMENT "sound ${kind}/${name}.mp3" VERBATIM)
  list(APPEND yk_art_outputs "${out}")
endforeach()

add_custom_target(resources_art DEPENDS ${yk_art_outputs})
add_dependencies(resources resources_art)
