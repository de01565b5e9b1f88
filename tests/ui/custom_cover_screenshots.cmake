# Screenshots of a GIF custom track cover in the now-playing view and the player bar, two moments of
# its animation each (a program, not a test): run under xvfb-run -a.
add_executable(custom_cover_screenshots ${CMAKE_CURRENT_LIST_DIR}/custom_cover_screenshots.cpp)
target_link_libraries(custom_cover_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(custom_cover_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/tests/player ${PROJECT_SOURCE_DIR}/tests/effects)
target_compile_definitions(custom_cover_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/custom_cover")
