# Screenshots of the library page for review (a program, not a test): run under xvfb-run -a.
add_executable(library_screenshots ${CMAKE_CURRENT_LIST_DIR}/library_screenshots.cpp ${PROJECT_SOURCE_DIR}/tests/library/fake_library_sources.h)
target_link_libraries(library_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(library_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app
  ${PROJECT_SOURCE_DIR}/tests/library)
target_compile_definitions(library_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/library")
