# Screenshots of the artist page for review (a program, not a test): run under xvfb-run -a.
add_executable(artist_screen_screenshots ${CMAKE_CURRENT_LIST_DIR}/artist_screen_screenshots.cpp)
target_link_libraries(artist_screen_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(artist_screen_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/app/ui ${PROJECT_SOURCE_DIR}/tests/artist)
target_compile_definitions(artist_screen_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/artist_screen")
