# Question files, strings files and the game's font in the resource tree.
#   data/question1.txt .. question6.txt   copied from the committed files in assets/data
#   ja.lproj, en.lproj, zh-Hans.lproj     Localizable.strings from assets/strings
#   fonts/BRONSAFONT_B.ttf                Klee One SemiBold cut to the characters shown
# Each output has its own command, so a build only redoes what changed.

set(YK_TEXT_PYTHON "/usr/bin/python3" CACHE FILEPATH
    "Python with fontTools used for the font subset (Debian's python3-fonttools)")
set(YK_FONT_SOURCE "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf" CACHE FILEPATH
    "Source of BRONSAFONT_B.ttf (Debian's fonts-klee)")
if(NOT EXISTS "${YK_FONT_SOURCE}")
  message(FATAL_ERROR "Font ${YK_FONT_SOURCE} not found: run scripts/install-deps (fonts-klee)")
endif()

set(_yk_text_src "${CMAKE_CURRENT_SOURCE_DIR}")
set(_yk_text_outputs "")

# Plain copies: source path relative to assets/, destination relative to the resource tree.
set(_yk_text_copies
  "data/question1.txt|data/question1.txt"
  "data/question2.txt|data/question2.txt"
  "data/question3.txt|data/question3.txt"
  "data/question4.txt|data/question4.txt"
  "data/question5.txt|data/question5.txt"
  "data/question6.txt|data/question6.txt"
  "data/LICENSE|data/LICENSE"
  "strings/ja.lproj/Localizable.strings|ja.lproj/Localizable.strings"
  "strings/en.lproj/Localizable.strings|en.lproj/Localizable.strings"
  "strings/zh-Hans.lproj/Localizable.strings|zh-Hans.lproj/Localizable.strings"
  "fonts/OFL.txt|fonts/BRONSAFONT_B-OFL.txt"
)
foreach(_pair IN LISTS _yk_text_copies)
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  get_filename_component(_dir "${YK_RESOURCE_DIR}/${_to}" DIRECTORY)
  add_custom_command(
    OUTPUT "${YK_RESOURCE_DIR}/${_to}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dir}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_yk_text_src}/${_from}" "${YK_RESOURCE_DIR}/${_to}"
    DEPENDS "${_yk_text_src}/${_from}"
    COMMENT "Copying ${_to}"
    VERBATIM)
  list(APPEND _yk_text_outputs "${YK_RESOURCE_DIR}/${_to}")
endforeach()

# The Japanese and English lines of the parents' screens are drawn in the game's face too.
set(_yk_font_texts "${_yk_text_src}/fonts/interface_text.txt"
    "${_yk_text_src}/strings/ja.lproj/Localizable.strings"
    "${_yk_text_src}/strings/en.lproj/Localizable.strings")
foreach(_g RANGE 1 6)
  list(APPEND _yk_font_texts "${_yk_text_src}/data/question${_g}.txt")
endforeach()
add_custom_command(
  OUTPUT "${YK_RESOURCE_DIR}/fonts/BRONSAFONT_B.ttf"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${YK_RESOURCE_DIR}/fonts"
  COMMAND "${YK_TEXT_PYTHON}" "${_yk_text_src}/tools/subset_font.py"
          --font "${YK_FONT_SOURCE}" --out "${YK_RESOURCE_DIR}/fonts/BRONSAFONT_B.ttf"
          ${_yk_font_texts}
  DEPENDS "${_yk_text_src}/tools/subset_font.py" "${YK_FONT_SOURCE}" ${_yk_font_texts}
  COMMENT "Subsetting BRONSAFONT_B.ttf"
  VERBATIM)
list(APPEND _yk_text_outputs "${YK_RESOURCE_DIR}/fonts/BRONSAFONT_B.ttf")

# The question tables and files are checked on every build that changes them, against
# KANJIDIC, EDICT and the font (tests/content/check_questions.py, also a test).
file(GLOB _yk_question_tables CONFIGURE_DEPENDS "${_yk_text_src}/data/table/*.tsv")
set(_yk_question_files "")
foreach(_g RANGE 1 6)
  list(APPEND _yk_question_files "${_yk_text_src}/data/question${_g}.txt")
endforeach()
set(_yk_question_check "${CMAKE_SOURCE_DIR}/tests/content/check_questions.py")
add_custom_command(
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/questions-checked.stamp"
  COMMAND "${YK_TEXT_PYTHON}" "${_yk_question_check}" --data "${_yk_text_src}/data"
          --tables "${_yk_text_src}/data/table"
          --kanjidic /usr/share/edict/kanjidic --edict /usr/share/edict/edict
          --font "${YK_FONT_SOURCE}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_CURRENT_BINARY_DIR}/questions-checked.stamp"
  DEPENDS "${_yk_question_check}" "${_yk_text_src}/tools/question_table.py"
          "${_yk_text_src}/tools/line_layout.py" "${_yk_text_src}/tools/kana.py"
          "${_yk_text_src}/tools/tagger.py" "${CMAKE_SOURCE_DIR}/tests/content/tagger_exceptions.tsv"
          ${_yk_question_tables} ${_yk_question_files}
  COMMENT "Checking the question tables and files"
  VERBATIM)
list(APPEND _yk_text_outputs "${CMAKE_CURRENT_BINARY_DIR}/questions-checked.stamp")

add_custom_target(resources_text DEPENDS ${_yk_text_outputs})
add_dependencies(resources resources_text)
