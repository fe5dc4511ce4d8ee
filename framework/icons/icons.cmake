# Renders the icon families and navigator glyphs from icons.txt at build time
# and compiles them into kelo_framework as Qt resources, so the program needs no
# icon theme at run time. Included from framework/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Svg)

set(KELO_ICON_THEME_DIR "/usr/share/icons/breeze" CACHE PATH
    "Breeze icon theme the program's icons are rendered from (Debian package breeze-icon-theme)")
if(NOT EXISTS "${KELO_ICON_THEME_DIR}/index.theme")
  message(FATAL_ERROR "Icon theme not found in ${KELO_ICON_THEME_DIR}: install breeze-icon-theme "
                      "(tools/install-deps.sh) or set KELO_ICON_THEME_DIR")
endif()

add_executable(kelo_icon_renderer ${CMAKE_CURRENT_LIST_DIR}/tool/IconRenderer.cpp)
target_link_libraries(kelo_icon_renderer PRIVATE Qt6::Gui Qt6::Svg)

set(kelo_icons_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(kelo_icons_qrc ${kelo_icons_dir}/kelo_icons.qrc)
set(kelo_icons_cpp ${kelo_icons_dir}/kelo_icons_rcc.cpp)
file(GLOB kelo_own_icons CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/own/*.svg)

add_custom_command(
  OUTPUT ${kelo_icons_qrc}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kelo_icons_dir}/icons ${kelo_icons_dir}/glyphs
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:kelo_icon_renderer> ${CMAKE_CURRENT_LIST_DIR}/icons.txt
          ${CMAKE_CURRENT_LIST_DIR}/own ${KELO_ICON_THEME_DIR} ${kelo_icons_dir}
  DEPENDS kelo_icon_renderer ${CMAKE_CURRENT_LIST_DIR}/icons.txt ${kelo_own_icons}
  COMMENT "Rendering the program's icons"
  VERBATIM)

add_custom_command(
  OUTPUT ${kelo_icons_cpp}
  COMMAND $<TARGET_FILE:Qt6::rcc> --name kelo_icons --output ${kelo_icons_cpp} ${kelo_icons_qrc}
  DEPENDS ${kelo_icons_qrc} Qt6::rcc
  COMMENT "Compiling the icons into a resource"
  VERBATIM)

target_sources(kelo_framework PRIVATE ${kelo_icons_cpp})
set_source_files_properties(${kelo_icons_cpp} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)

# A sheet of every icon at every size, normal and disabled, for looking at:
#   kelo_iconsheet <file.png>
add_executable(kelo_iconsheet ${CMAKE_CURRENT_LIST_DIR}/tool/IconSheet.cpp)
target_link_libraries(kelo_iconsheet PRIVATE kelo_framework)
