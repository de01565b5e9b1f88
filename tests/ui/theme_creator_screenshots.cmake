# Screenshots of the theme creator for review (a program, not a test): run under xvfb-run -a.
add_executable(theme_creator_screenshots ${CMAKE_CURRENT_LIST_DIR}/theme_creator_screenshots.cpp)
target_link_libraries(theme_creator_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Test)
target_include_directories(theme_creator_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/tests/effects)
target_compile_definitions(theme_creator_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/theme_creator")
