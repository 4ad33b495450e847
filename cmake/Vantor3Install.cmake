include(CMakePackageConfigHelpers)

if(SKBUILD)
  # Inside the wheel the library sits beside the extension modules that load it.
  install(TARGETS vantor3 LIBRARY DESTINATION vodovere3)
  return()
endif()

install(TARGETS vantor3 EXPORT Vantor3Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Vantor3)
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Vantor3)
install(EXPORT Vantor3Targets NAMESPACE Vantor3:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantor3)
configure_package_config_file(cmake/Vantor3Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/Vantor3Config.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantor3)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Vantor3ConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Vantor3Config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/Vantor3ConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantor3)
