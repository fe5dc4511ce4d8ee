# The Debian package (tools/package.sh builds it): the program and the demo
# generator in /usr/bin, the delivered data read-only under
# /usr/share/keloprofessional, and what a desktop needs to offer the program
# (menu entry, icon, the backup files' type, AppStream metadata, man pages).
# An installed program keeps the practice in the user's folders (KeloPaths).

set(kelo_paket ${PROJECT_SOURCE_DIR}/app/paket)
set(kelo_app_id de.keloprofessional.KeloProfessional)

install(FILES ${kelo_paket}/${kelo_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${kelo_paket}/${kelo_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${kelo_paket}/keloprofessional-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME keloprofessional.xml)
install(FILES ${PROJECT_SOURCE_DIR}/framework/icons/own/kelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME keloprofessional.svg)
install(FILES ${kelo_paket}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/keloprofessional)

# Debian wants man pages and the change log compressed, without time stamps.
find_program(KELO_GZIP gzip REQUIRED)
set(kelo_compressed)
foreach(page KeloProfessional.1 kelo-demodata.1 changelog)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/paket/${page}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/paket
                     COMMAND ${KELO_GZIP} -9nc ${kelo_paket}/${page} > ${out}
                     DEPENDS ${kelo_paket}/${page} VERBATIM)
  list(APPEND kelo_compressed ${out})
endforeach()
add_custom_target(kelo_paket_dateien ALL DEPENDS ${kelo_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paket/KeloProfessional.1.gz ${CMAKE_CURRENT_BINARY_DIR}/paket/kelo-demodata.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paket/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/keloprofessional)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keloprofessional)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR KeloProfessional)
set(CPACK_PACKAGE_CONTACT "KeloProfessional <support@keloprofessional.de>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice software for Traditional Chinese Medicine")
# The first line is the summary above; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KeloProfessional keeps the patients of a TCM practice, their interviews with\nsymptoms and findings, \
ranked TCM diagnoses, therapies with acupuncture\npoints on layered charts, an appointment calendar, and \
billing with invoices\nand reminders, with a TCM reference library. German user interface.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are read from the libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://keloprofessional.de")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/paket)
include(CPack)
