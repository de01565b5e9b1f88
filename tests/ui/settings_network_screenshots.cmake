# Screenshots of the network page and the subscriptions panel for review (a program, not a test):
# run under xvfb-run -a.
add_executable(settings_network_screenshots ${CMAKE_CURRENT_LIST_DIR}/settings_network_screenshots.cpp)
target_link_libraries(settings_network_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Test)
target_include_directories(settings_network_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
add_dependencies(settings_network_screenshots sorvane_test_engine sorvane_network_helper_standin)
target_compile_definitions(settings_network_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/settings_network"
  SORVANE_TEST_ENGINE_DIR="$<TARGET_FILE_DIR:sorvane_test_engine>"
  SORVANE_HELPER_STANDIN="$<TARGET_FILE:sorvane_network_helper_standin>")
