# Screenshots of the particle effects and the custom cursor over the main screen, for review (a
# program, not a test): run under xvfb-run -a.
add_executable(effects_screenshots ${CMAKE_CURRENT_LIST_DIR}/effects_screenshots.cpp)
target_link_libraries(effects_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Test)
target_include_directories(effects_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app/ui
  ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(effects_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/effects")
