# Qt-free sources of the program (library app_core).
set(APP_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../shell/program_globals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shell/settings_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shell/model_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shell/test_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../display/display_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../display/display_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../display/layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lang/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lang/english_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lang/chinese_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lang/text_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lang/menu_texts.cpp
)
