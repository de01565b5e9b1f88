# Screenshots of the player sheets for review (a program, not a test): run under xvfb-run -a.
add_executable(player_sheets_screenshots ${CMAKE_CURRENT_LIST_DIR}/player_sheets_screenshots.cpp)
target_link_libraries(player_sheets_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(player_sheets_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/player)
target_compile_definitions(player_sheets_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/player_sheets")
