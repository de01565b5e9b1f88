# Screenshots of the service sign-in dialogs for review (a program, not a test): run under xvfb-run -a.
add_executable(sign_in_dialogs_screenshots ${CMAKE_CURRENT_LIST_DIR}/sign_in_dialogs_screenshots.cpp)
target_link_libraries(sign_in_dialogs_screenshots PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
target_include_directories(sign_in_dialogs_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(sign_in_dialogs_screenshots PRIVATE
  SORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/sign_in_dialogs")
