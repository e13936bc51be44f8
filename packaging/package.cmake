# The Debian package: the executable, its desktop entry and the bundle icons
# in the hicolor theme. `cmake --build build --target package` (or
# scripts/package for a release build) writes brovantelsima-app_*.deb.
include(GNUInstallDirs)

set(BROVAN_APP_ID "com.pelmor.brovantelsima")
set(BROVAN_PRODUCT_NAME "Brovan Telsima")
set(BROVAN_DESCRIPTION "Brovan Telsima CRM & Automation")
set(BROVAN_ICONS ${CMAKE_SOURCE_DIR}/app_config/icons)

configure_file(${CMAKE_CURRENT_LIST_DIR}/${BROVAN_APP_ID}.desktop.in
  ${CMAKE_BINARY_DIR}/generated/${BROVAN_APP_ID}.desktop @ONLY)

install(TARGETS brovantelsima RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/generated/${BROVAN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${BROVAN_ICONS}/${file} RENAME ${BROVAN_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${BROVAN_ICONS}/icon.svg RENAME ${BROVAN_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brovantelsima-app)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "you")
set(CPACK_PACKAGE_CONTACT "you")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${BROVAN_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Libraries from dpkg-shlibdeps, appended to the fonts the pages' font
# stack names (without them emoji show as empty boxes).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-color-emoji")
include(CPack)
