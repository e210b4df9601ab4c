# Pictures, sprite sheets, particle files and sounds of the game, generated from the
# sources under assets/art, assets/particles and assets/sound into ${YK_RESOURCE_DIR}.
# Every picture and sheet is made twice: at 2 pixels a point into the tree, and at 4 into
# its mirror ${YK_RESOURCE_DIR}/4x that dense screens load (game/app/PictureSet).
# One build command per picture, per series table and scale, and per sound, so ninja runs
# them in parallel and only what changed is made again.

find_program(YK_RSVG_CONVERT rsvg-convert)
find_program(YK_OPTIPNG optipng)
find_program(YK_SOX sox)
find_program(YK_LAME lame)
find_program(YK_FFMPEG ffmpeg)
# Debian's interpreter: the generators use only its standard library.
if(EXISTS /usr/bin/python3)
  set(YK_ART_PYTHON /usr/bin/python3)
else()
  find_program(YK_ART_PYTHON python3 REQUIRED)
endif()
foreach(tool YK_RSVG_CONVERT YK_OPTIPNG YK_SOX YK_LAME YK_FFMPEG)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: run scripts/install-deps (see scripts/deps/art.txt)")
  endif()
endforeach()

set(YK_ART_SRC "${CMAKE_CURRENT_LIST_DIR}/../art")
set(YK_ART_TOOL "${CMAKE_CURRENT_LIST_DIR}/../tools/art/artgen.py")
set(YK_SOUND_TOOL "${CMAKE_CURRENT_LIST_DIR}/../tools/art/soundgen.py")
get_filename_component(YK_ART_SRC "${YK_ART_SRC}" ABSOLUTE)
get_filename_component(YK_ART_TOOL "${YK_ART_TOOL}" ABSOLUTE)
set(yk_art_outputs "")
# Scale and output root of each picture set.
set(yk_art_sets "2=${YK_RESOURCE_DIR}" "4=${YK_RESOURCE_DIR}/4x")

# Single pictures: assets/art/pictures/<folder>/<name>.svg -> <folder>/<name>.png.
file(GLOB_RECURSE yk_art_pictures CONFIGURE_DEPENDS "${YK_ART_SRC}/pictures/*.svg")
foreach(src IN LISTS yk_art_pictures)
  file(RELATIVE_PATH rel "${YK_ART_SRC}/pictures" "${src}")
  string(REGEX REPLACE "\\.svg$" ".png" rel "${rel}")
  foreach(set IN LISTS yk_art_sets)
    string(REGEX MATCH "^([0-9]+)=(.*)$" _ "${set}")
    set(scale "${CMAKE_MATCH_1}")
    set(out "${CMAKE_MATCH_2}/${rel}")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${YK_ART_PYTHON}" "${YK_ART_TOOL}" svg "${src}" "${out}" --scale ${scale}
      DEPENDS "${src}" "${YK_ART_TOOL}"
      COMMENT "art ${rel} at ${scale}x" VERBATIM)
    list(APPEND yk_art_outputs "${out}")
  endforeach()
endforeach()

# Tables: series of pictures from one template, sprite sheets and particle emitters.
# The generator's "plan" lists each table's outputs and inputs at configure time.
# Particles are drawn at their own size in points whatever their texture's pixels: 2x only.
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
  set(rels "")
  set(deps "${table}")
  foreach(line IN LISTS plan)
    if(line MATCHES "^out (.+)$")
      list(APPEND rels "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^dep (.+)$")
      list(APPEND deps "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  get_filename_component(dirname "${table}" DIRECTORY)
  get_filename_component(dirname "${dirname}" NAME)
  if(dirname STREQUAL "sheets")
    set(cmd sheet)
    set(sets ${yk_art_sets})
  elseif(dirname STREQUAL "particles")
    set(cmd particle)
    set(sets "2=${YK_RESOURCE_DIR}")
  else()
    set(cmd series)
    set(sets ${yk_art_sets})
  endif()
  get_filename_component(tname "${table}" NAME_WE)
  foreach(set IN LISTS sets)
    string(REGEX MATCH "^([0-9]+)=(.*)$" _ "${set}")
    set(scale "${CMAKE_MATCH_1}")
    set(root "${CMAKE_MATCH_2}")
    set(outs "")
    foreach(rel IN LISTS rels)
      list(APPEND outs "${root}/${rel}")
    endforeach()
    add_custom_command(OUTPUT ${outs}
      COMMAND "${YK_ART_PYTHON}" "${YK_ART_TOOL}" ${cmd} "${table}" "${root}" --scale ${scale}
      DEPENDS ${deps}
      COMMENT "art ${cmd} ${tname} at ${scale}x" VERBATIM)
    list(APPEND yk_art_outputs ${outs})
  endforeach()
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
