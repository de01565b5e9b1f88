# Search to screen: the fastest source's answer to its cards on screen, a slow source in the same
# search. Run it under xvfb-run -a (or with QT_QPA_PLATFORM=offscreen).
if(TARGET sorvane_test_support)
  add_executable(bench_search_to_screen ${CMAKE_CURRENT_LIST_DIR}/search_to_screen.cpp)
  target_link_libraries(bench_search_to_screen PRIVATE sorvane_app sorvane_test_support Qt6::Quick Qt6::Qml Qt6::Test)
  target_include_directories(bench_search_to_screen PRIVATE ${PROJECT_SOURCE_DIR}/app)
endif()
