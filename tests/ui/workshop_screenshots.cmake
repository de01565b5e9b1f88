# Screenshots of the theme workshop dialogs for review (a program, not a test): run under xvfb-run -a.
add_executable(workshop_screenshots ${CMAKE_CURRENT_LIST_DIR}/workshop_screenshots.cpp)
target_link_libraries(workshop_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(workshop_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(workshop_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/workshop")
