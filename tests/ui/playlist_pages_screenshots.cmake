# Screenshots of the playlist pages for review (a program, not a test): run under xvfb-run -a.
add_executable(playlist_pages_screenshots ${CMAKE_CURRENT_LIST_DIR}/playlist_pages_screenshots.cpp)
target_link_libraries(playlist_pages_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(playlist_pages_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(playlist_pages_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/playlist_pages")
