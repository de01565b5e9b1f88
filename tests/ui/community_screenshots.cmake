# Screenshots of the community window and the user profile card for review (a program, not a test):
# run under xvfb-run -a.
add_executable(community_screenshots ${CMAKE_CURRENT_LIST_DIR}/community_screenshots.cpp)
target_link_libraries(community_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(community_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(community_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/community")
