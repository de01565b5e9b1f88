# Screenshots of the lyrics panel and its settings sheet for review (a program, not a test): run under
# xvfb-run -a.
add_executable(lyrics_screenshots ${CMAKE_CURRENT_LIST_DIR}/lyrics_screenshots.cpp)
target_link_libraries(lyrics_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(lyrics_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/app/ui/screens/lyrics ${PROJECT_SOURCE_DIR}/tests/lyrics_service)
target_compile_definitions(lyrics_screenshots PRIVATE SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/lyrics")
