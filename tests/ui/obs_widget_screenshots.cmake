# Screenshots of the stream overlay page in its four styles, taken by headless Chromium from the
# running overlay server (a program, not a test).
add_executable(obs_widget_screenshots ${CMAKE_CURRENT_LIST_DIR}/obs_widget_screenshots.cpp)
target_link_libraries(obs_widget_screenshots PRIVATE sorvane_overlay sorvane_test_support Qt6::Gui Qt6::Test)
target_compile_definitions(obs_widget_screenshots PRIVATE SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/obs_overlay")
