# Builds the pages: `npm ci` when ui/node_modules is missing or older than
# ui/package-lock.json, then `npm run build` (writes ui/dist).
#   cmake -DUI_DIR=<ui> -DSTAMP=<file> -P build_pages.cmake
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR
    "Cannot build the pages (${UI_DIR}/dist): npm was not found.\n"
    "Install Node.js 20 and npm (Debian packages nodejs and npm), then build again.")
endif()
if(NOT EXISTS "${UI_DIR}/node_modules" OR "${UI_DIR}/package-lock.json" IS_NEWER_THAN "${UI_DIR}/node_modules")
  execute_process(COMMAND "${NPM}" ci WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Cannot build the pages: `npm ci` in ${UI_DIR} failed (${rc}).")
  endif()
  file(TOUCH_NOCREATE "${UI_DIR}/node_modules")
endif()
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${UI_DIR}/dist/index.html")
  message(FATAL_ERROR "Cannot build the pages: `npm run build` in ${UI_DIR} failed (${rc}); "
                      "no ${UI_DIR}/dist/index.html.")
endif()
file(TOUCH "${STAMP}")
