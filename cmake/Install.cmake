# What `cmake --install` puts in a prefix, and the Debian package CPack makes from it
# (scripts/package). Only the desktop game is installed: the QA driver, the phone library,
# tests and benchmarks stay in the build tree.
include(GNUInstallDirs)
# The package's own name for its doc folder, not the project's capitalised one.
set(YK_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/yomineko")

set(YK_APP_ID "jp.orvik.yomineko")
set(YK_DESKTOP_SHARE "${PROJECT_SOURCE_DIR}/hosts/desktop/share")

find_program(YK_ICON_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(YK_ICON_PYTHON python3 REQUIRED)

# Icons from the game's own cat, at the hicolor theme's sizes plus the scalable drawing.
set(YK_ICON_SIZES 48 64 128 256 512)
set(YK_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(yk_icon_outputs "${YK_ICON_DIR}/yomineko.svg")
foreach(size IN LISTS YK_ICON_SIZES)
  list(APPEND yk_icon_outputs "${YK_ICON_DIR}/${size}/yomineko.png")
endforeach()
add_custom_command(OUTPUT ${yk_icon_outputs}
  COMMAND "${YK_ICON_PYTHON}" "${PROJECT_SOURCE_DIR}/assets/tools/art/appicon.py"
          "${PROJECT_SOURCE_DIR}/assets/art/icon/appicon.json" "${YK_ICON_DIR}" ${YK_ICON_SIZES}
  DEPENDS "${PROJECT_SOURCE_DIR}/assets/tools/art/appicon.py" "${PROJECT_SOURCE_DIR}/assets/art/icon/appicon.json"
          "${PROJECT_SOURCE_DIR}/assets/art/icon/backdrop.svg" "${PROJECT_SOURCE_DIR}/assets/art/templates/cat.svg"
  COMMENT "app icons" VERBATIM)
add_custom_target(app_icons ALL DEPENDS ${yk_icon_outputs})

configure_file("${YK_DESKTOP_SHARE}/${YK_APP_ID}.metainfo.xml" "${CMAKE_BINARY_DIR}/${YK_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS yomineko RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${YK_RESOURCE_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/yomineko")
install(FILES "${YK_DESKTOP_SHARE}/${YK_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/${YK_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size IN LISTS YK_ICON_SIZES)
  install(FILES "${YK_ICON_DIR}/${size}/yomineko.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME "${YK_APP_ID}.png")
endforeach()
install(FILES "${YK_ICON_DIR}/yomineko.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${YK_APP_ID}.svg")
install(FILES "${YK_DESKTOP_SHARE}/copyright" DESTINATION "${YK_DOC_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/assets/data/LICENSE" DESTINATION "${YK_DOC_DIR}" RENAME LICENSE.questions)
install(FILES "${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt" DESTINATION "${YK_DOC_DIR}" RENAME LICENSE.font)

# Debian package: runtime libraries found by dpkg-shlibdeps, the fallback font and xdg-open
# by name (the game loads the font through fontconfig and spawns xdg-open, neither linked).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yomineko)
set(CPACK_PACKAGE_VENDOR "Orvik")
set(CPACK_PACKAGE_CONTACT "Orvik <games@orvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kanji-reading quiz game for children")
set(CPACK_PACKAGE_DESCRIPTION "Yomineko is a kanji-reading quiz for primary-school children: six school
grades of 30 drills each. A word is shown in kanji, ten fish swim in carrying
kana, and the child taps the kana of its reading in order. Every right
answer feeds the cat, which grows as its plate fills.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# "education", not "games": a games package must keep its program in /usr/games, and the
# desktop entry and the menu find it in /usr/bin like any application.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://apps.orvik.example/yomineko")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-droid-fallback, fontconfig, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
