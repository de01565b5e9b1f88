# Screenshots of the first-run setup for review (a program, not a test): run under xvfb-run -a.
add_executable(onboarding_screenshots ${CMAKE_CURRENT_LIST_DIR}/onboarding_screenshots.cpp)
target_link_libraries(onboarding_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(onboarding_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app/ui)
target_compile_definitions(onboarding_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/onboarding")
