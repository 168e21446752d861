# The release archive: TessarineProfileManager-<version>-win64.zip with the
# program, the short text for Windows users and the licence, flat, so that
# they land in the dock's folder when the archive is unpacked there. The
# licence goes as LICENSE.txt, a name Windows opens with a double-click
# (its line ends are CRLF, as the Windows readme's, for the Notepad of
# Windows 7).
#   cmake --build <build> --target package
install(TARGETS TessarineProfileManager RUNTIME DESTINATION . COMPONENT release)
install(FILES ${CMAKE_SOURCE_DIR}/assets/README-Windows.txt DESTINATION . COMPONENT release)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT release)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME TessarineProfileManager)
set(CPACK_PACKAGE_VENDOR "Tessarine Profile Manager")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Named copies of the Tessarine dock's configuration")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_FILE_NAME TessarineProfileManager-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Only the release component: nothing the tests or the benchmark build.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
