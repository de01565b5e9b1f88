# Screenshots of the main screen over each backdrop mode for review (a program, not a test): run under xvfb-run -a.
add_executable(backdrop_screenshots ${CMAKE_CURRENT_LIST_DIR}/backdrop_screenshots.cpp)
target_link_libraries(backdrop_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(backdrop_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app/ui
  ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/player)
target_compile_definitions(backdrop_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/backdrop")
