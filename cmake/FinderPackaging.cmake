# Packages made with CPack from the install rules (scripts/package runs it):
# on Linux a .deb whose dependencies dpkg-shlibdeps reads from the programs'
# shared libraries; on Windows a .zip and an NSIS installer with a Start-menu
# entry and an uninstaller.
set(CPACK_PACKAGE_NAME finder)
set(CPACK_PACKAGE_VENDOR "finder maintainers")
set(CPACK_PACKAGE_CONTACT "finder maintainers <maintainers@users.noreply.c-seed-cf66fb19.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Search-term suggestions of a shopping site, in a window and on the command line")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY finder)
  # The two generators name their files differently: decided per generator.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/FinderPackageNames.cmake)
  set(CPACK_NSIS_DISPLAY_NAME finder)
  set(CPACK_NSIS_PACKAGE_NAME finder)
  set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/app/finder.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/app/finder.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\finder.exe)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
  # The Start-menu entries: the window and the command line's manual.
  set(CPACK_PACKAGE_EXECUTABLES finder finder)
  set(CPACK_NSIS_MENU_LINKS doc/finder-cli.txt "finder-cli manual")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # A 64-bit installer for 64-bit programs (and for a Wine without 32-bit
  # support).
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libcurl is loaded at the first request, not linked, so the scan of the
  # programs' shared libraries cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libcurl4)
  # The window draws Chinese text: a font that has it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
endif()
include(CPack)
