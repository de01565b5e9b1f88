# The player on real libmpv (null output) with generated audio and loopback HTTP servers.
sorvane_add_test(tst_audio_player LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_audio_player.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player TIMEOUT 400)
sorvane_add_test(tst_player_queue LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player_queue.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player)
sorvane_add_test(tst_player_services LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player_services.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player)
sorvane_add_test(tst_player_locale LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player_locale.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player ENV LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8)
# The first play of a process loads libmpv off the player's thread (its own program: nothing loaded it before).
sorvane_add_test(tst_player_first_play LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player_first_play.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player)
sorvane_add_test(tst_engine_first_input LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_engine_first_input.cpp LIBS sorvane_player)
