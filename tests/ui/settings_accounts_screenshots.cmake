# Screenshots of the accounts pages and their dialogs for review (a program, not a test): run under xvfb-run -a.
add_executable(settings_accounts_screenshots ${CMAKE_CURRENT_LIST_DIR}/settings_accounts_screenshots.cpp)
target_link_libraries(settings_accounts_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(settings_accounts_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(settings_accounts_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/settings_accounts")
