# Qt-free sources of the program (library app_core).
set(APP_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../shell/program_globals.cpp
)
