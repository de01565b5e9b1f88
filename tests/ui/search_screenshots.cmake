# Screenshots of the search screen's result cards for review (a program, not a test): run under xvfb-run -a.
add_executable(search_screenshots ${CMAKE_CURRENT_LIST_DIR}/search_screenshots.cpp)
target_link_libraries(search_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Test)
target_include_directories(search_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app/ui
  ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(search_screenshots PRIVATE SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/search")
