# The pages' command map (ui/src/lib/commands.ts) held against the command
# table: a small program writes the table as JSON, a node test reads the map
# through the TypeScript compiler and compares the two.
add_executable(command_table_json ${CMAKE_CURRENT_SOURCE_DIR}/command_map/command_table_json.cc)
target_link_libraries(command_table_json PRIVATE brovan_core)
find_program(NODE_EXECUTABLE node)
if(NODE_EXECUTABLE AND EXISTS ${CMAKE_SOURCE_DIR}/ui/node_modules/typescript)
  add_test(NAME page_command_map
    COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_CURRENT_SOURCE_DIR}/command_map/command_map.test.mjs)
  set_tests_properties(page_command_map PROPERTIES
    ENVIRONMENT "BROVAN_COMMAND_TABLE_JSON=$<TARGET_FILE:command_table_json>")
endif()
