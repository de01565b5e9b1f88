# Frame intervals of the now-playing view with the visualiser moving while a track plays, and the
# process's CPU with the view open and paused. Run under xvfb-run -a.
if(TARGET sorvane_test_support)
  add_executable(bench_now_playing_frames ${CMAKE_CURRENT_LIST_DIR}/now_playing_frames.cpp)
  target_link_libraries(bench_now_playing_frames PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
  target_include_directories(bench_now_playing_frames PRIVATE ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/player)
endif()
