# The windowed program: our web-view shell over GTK 3 + WebKitGTK 4.1, the
# application context, the embedded pages and the start-up sequence.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)

option(BROVAN_DEV_SERVER "Load the pages from the development server instead of the embedded files" OFF)

# Build-time tool: compresses a folder into a generated page table.
add_executable(embed_pages ${CMAKE_SOURCE_DIR}/app_config/embed_pages.cc)
target_link_libraries(embed_pages PRIVATE PkgConfig::BROTLIENC)

# Shell pieces that need no display: page files, the local server with its
# command service, the builder, modules and permissions, the context.
add_library(brovan_shell_core STATIC
  ${CMAKE_SOURCE_DIR}/src/shell/page_files.cc
  ${CMAKE_SOURCE_DIR}/src/shell/http_request.cc
  ${CMAKE_SOURCE_DIR}/src/shell/http_service.cc
  ${CMAKE_SOURCE_DIR}/src/shell/peer_owner.cc
  ${CMAKE_SOURCE_DIR}/src/shell/local_server.cc
  ${CMAKE_SOURCE_DIR}/src/shell/account_port.cc
  ${CMAKE_SOURCE_DIR}/src/shell/app_builder.cc
  ${CMAKE_SOURCE_DIR}/src/shell/gpu_drawing.cc
  ${CMAKE_SOURCE_DIR}/app_config/app_context.cc
  ${CMAKE_SOURCE_DIR}/app_config/permissions.cc)
target_include_directories(brovan_shell_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brovan_shell_core PUBLIC brovan_core PkgConfig::BROTLIDEC PkgConfig::GIO)

# The pages: ui/dist from the Vite project, then the generated table.
set(BROVAN_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(BROVAN_PAGES_CC ${CMAKE_BINARY_DIR}/generated/shell/embedded_pages.cc)
if(EXISTS ${BROVAN_UI_DIR}/package.json)
  file(GLOB_RECURSE BROVAN_UI_INPUTS CONFIGURE_DEPENDS
    ${BROVAN_UI_DIR}/src/* ${BROVAN_UI_DIR}/public/*)
  list(APPEND BROVAN_UI_INPUTS ${BROVAN_UI_DIR}/package.json ${BROVAN_UI_DIR}/index.html)
  foreach(f package-lock.json vite.config.ts tsconfig.json .env)
    if(EXISTS ${BROVAN_UI_DIR}/${f})
      list(APPEND BROVAN_UI_INPUTS ${BROVAN_UI_DIR}/${f})
    endif()
  endforeach()
  set(BROVAN_UI_STAMP ${CMAKE_BINARY_DIR}/generated/shell/ui_build.stamp)
  add_custom_command(OUTPUT ${BROVAN_UI_STAMP}
    COMMAND ${CMAKE_COMMAND} -DUI_DIR=${BROVAN_UI_DIR} -DSTAMP=${BROVAN_UI_STAMP}
            -P ${CMAKE_SOURCE_DIR}/src/shell/build_pages.cmake
    DEPENDS ${BROVAN_UI_INPUTS} ${CMAKE_SOURCE_DIR}/src/shell/build_pages.cmake
    COMMENT "Building the pages (npm run build in ui/)"
    USES_TERMINAL VERBATIM)
else()
  message(FATAL_ERROR "ui/package.json is missing: the pages cannot be built and embedded.")
endif()
add_custom_command(OUTPUT ${BROVAN_PAGES_CC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/shell
  COMMAND embed_pages ${BROVAN_UI_DIR}/dist ${BROVAN_PAGES_CC}
  DEPENDS embed_pages ${BROVAN_UI_STAMP}
  COMMENT "Embedding ui/dist"
  VERBATIM)

add_executable(brovantelsima
  ${CMAKE_SOURCE_DIR}/src/main.cc
  ${CMAKE_SOURCE_DIR}/src/shell/window.cc
  ${CMAKE_SOURCE_DIR}/src/shell/bridge.cc
  ${CMAKE_SOURCE_DIR}/src/shell/core_modules.cc
  ${CMAKE_SOURCE_DIR}/src/shell/automation.cc
  ${CMAKE_SOURCE_DIR}/src/shell/printing.cc
  ${CMAKE_SOURCE_DIR}/src/shell/crash_reload.cc
  ${CMAKE_SOURCE_DIR}/src/shell/script_dialogs.cc
  ${CMAKE_SOURCE_DIR}/src/shell/app_setup.cc
  ${CMAKE_SOURCE_DIR}/src/shell/single_instance.cc
  ${BROVAN_PAGES_CC})
target_link_libraries(brovantelsima PRIVATE brovan_shell_core PkgConfig::GTK3 PkgConfig::WEBKIT)
if(BROVAN_DEV_SERVER)
  target_compile_definitions(brovantelsima PRIVATE BROVAN_DEVELOPMENT_BUILD)
endif()
set_target_properties(brovantelsima PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
