# Tests of the shell: the GTK-free pieces as one GoogleTest program, and the
# real window driven end to end under Xvfb.
if(TARGET brovan_shell_core)
  set(BROVAN_FIXTURE_PAGES ${CMAKE_CURRENT_SOURCE_DIR}/shell/fixture_pages)
  set(BROVAN_FIXTURE_CC ${CMAKE_CURRENT_BINARY_DIR}/generated/fixture_pages.cc)
  file(GLOB_RECURSE fixture_files CONFIGURE_DEPENDS ${BROVAN_FIXTURE_PAGES}/*)
  add_custom_command(OUTPUT ${BROVAN_FIXTURE_CC}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND embed_pages ${BROVAN_FIXTURE_PAGES} ${BROVAN_FIXTURE_CC} fixture_page_table
    DEPENDS embed_pages ${fixture_files}
    VERBATIM)
  file(GLOB shell_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*_test.cc)
  add_executable(shell_tests ${shell_test_sources} ${BROVAN_FIXTURE_CC})
  target_compile_definitions(shell_tests PRIVATE BROVAN_FIXTURE_PAGES="${BROVAN_FIXTURE_PAGES}")
  target_link_libraries(shell_tests PRIVATE brovan_shell_core brovan_test_support GTest::gtest_main)
  gtest_discover_tests(shell_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BROVAN_INITIAL_ADMIN_PASSWORD=tulip482;BROVAN_COMMAND_SERVICE_PORT=3000")
endif()

if(TARGET brovantelsima)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME e2e_window
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window/window_test.py
            --exe $<TARGET_FILE:brovantelsima>
            --artifacts ${CMAKE_CURRENT_BINARY_DIR}/e2e_window)
  set_tests_properties(e2e_window PROPERTIES TIMEOUT 1500 RUN_SERIAL TRUE)
endif()
