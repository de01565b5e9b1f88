# Player start: playTrack to the first position update, next to the mpv command-line player.
# Needs the test support library (loopback HTTP server, generated audio).
if(TARGET sorvane_test_support)
  add_executable(bench_player_start ${CMAKE_CURRENT_LIST_DIR}/player_start.cpp)
  target_link_libraries(bench_player_start PRIVATE sorvane_player sorvane_test_support Qt6::Core)
endif()
