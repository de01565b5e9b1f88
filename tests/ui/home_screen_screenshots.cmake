# Screenshots of the home screen and the platform switcher for review (a program, not a test): run
# under xvfb-run -a.
add_executable(home_screen_screenshots ${CMAKE_CURRENT_LIST_DIR}/home_screen_screenshots.cpp)
target_link_libraries(home_screen_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(home_screen_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/app/ui ${PROJECT_SOURCE_DIR}/tests/browse ${PROJECT_SOURCE_DIR}/tests/player
  ${PROJECT_SOURCE_DIR}/tests/wave)
target_compile_definitions(home_screen_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/home_screen")
