# cmake --install: the command with its manual page, the library with its
# public header, a CMake package (find_package(terfld) gives terfld::terfld)
# and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS terfld RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/terfld.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(TARGETS terfld_core EXPORT terfldTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/terfld/terfld.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/terfld)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/terfld)
install(EXPORT terfldTargets NAMESPACE terfld:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/terfldConfig.cmake.in
  ${PROJECT_BINARY_DIR}/terfldConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/terfldConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/terfldConfig.cmake
              ${PROJECT_BINARY_DIR}/terfldConfigVersion.cmake DESTINATION ${package_dir})

# The prefix found from where the file lies, so that it holds wherever
# cmake --install --prefix puts it.
file(RELATIVE_PATH PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCFILEDIR "${PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/terfld.pc.in ${PROJECT_BINARY_DIR}/terfld.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/terfld.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
