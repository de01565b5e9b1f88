# Frame intervals of the full lyrics panel while a recorded word-timed TTML plays on the spring line,
# and the UI thread's time per frame spent on lyrics. Run under xvfb-run -a.
if(TARGET sorvane_test_support)
  add_executable(bench_lyrics_frames ${CMAKE_CURRENT_LIST_DIR}/lyrics_frames.cpp)
  target_link_libraries(bench_lyrics_frames PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
  target_include_directories(bench_lyrics_frames PRIVATE ${PROJECT_SOURCE_DIR}/app
    ${PROJECT_SOURCE_DIR}/app/ui/screens/lyrics ${PROJECT_SOURCE_DIR}/tests/lyrics_service)
endif()
