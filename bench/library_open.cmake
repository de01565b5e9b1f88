# The library page with 10,000 local tracks and 5,000 likes: opening a tab to its first rows on
# screen, frame intervals while the list scrolls, and the filter time per keystroke. Run it under
# xvfb-run -a (or with QT_QPA_PLATFORM=offscreen).
if(TARGET sorvane_test_support)
  add_executable(bench_library_open ${CMAKE_CURRENT_LIST_DIR}/library_open.cpp)
  target_link_libraries(bench_library_open PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Qml Qt6::Test)
  target_include_directories(bench_library_open PRIVATE ${PROJECT_SOURCE_DIR}/app)
endif()
