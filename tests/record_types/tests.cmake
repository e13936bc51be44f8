# The pages' record types (ui/src/lib/records.ts, adminRecords.ts, types.ts)
# held against the records' Forms: a small program writes the Forms as JSON,
# a node test reads the page types through the TypeScript compiler and
# compares the two.
add_executable(record_forms_json ${CMAKE_CURRENT_SOURCE_DIR}/record_types/record_forms_json.cc)
target_link_libraries(record_forms_json PRIVATE brovan_core)
find_program(NODE_EXECUTABLE node)
if(NODE_EXECUTABLE AND EXISTS ${CMAKE_SOURCE_DIR}/ui/node_modules/typescript)
  add_test(NAME page_record_types
    COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_CURRENT_SOURCE_DIR}/record_types/record_types.test.mjs)
  set_tests_properties(page_record_types PROPERTIES
    ENVIRONMENT "BROVAN_RECORD_FORMS_JSON=$<TARGET_FILE:record_forms_json>")
endif()
