# Screenshots of the now-playing view for review (a program, not a test): run under xvfb-run -a.
add_executable(now_playing_screenshots ${CMAKE_CURRENT_LIST_DIR}/now_playing_screenshots.cpp)
target_link_libraries(now_playing_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(now_playing_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/player)
target_compile_definitions(now_playing_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/now_playing")
