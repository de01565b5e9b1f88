# Screenshots of the custom theme page and its dialogs for review (a program, not a test): run under xvfb-run -a.
add_executable(settings_theme_screenshots ${CMAKE_CURRENT_LIST_DIR}/settings_theme_screenshots.cpp)
target_link_libraries(settings_theme_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(settings_theme_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(settings_theme_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/settings_theme")
