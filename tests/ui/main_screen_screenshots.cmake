# Screenshots of the main screen for review (a program, not a test): run under xvfb-run -a.
add_executable(main_screen_screenshots ${CMAKE_CURRENT_LIST_DIR}/main_screen_screenshots.cpp)
target_link_libraries(main_screen_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(main_screen_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app/ui
  ${PROJECT_SOURCE_DIR}/tests/search ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(main_screen_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/main_screen")
