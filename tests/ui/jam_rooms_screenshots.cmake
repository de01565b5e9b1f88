# Screenshots of the listening-room views for review (a program, not a test): run under xvfb-run -a.
add_executable(jam_rooms_screenshots ${CMAKE_CURRENT_LIST_DIR}/jam_rooms_screenshots.cpp)
target_link_libraries(jam_rooms_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Test)
target_include_directories(jam_rooms_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(jam_rooms_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/jam_rooms")
