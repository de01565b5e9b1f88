# The engine before and after libmpv is loaded (it is loaded at run time).
sorvane_add_test(tst_mpv_engine LABELS player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpv_engine.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_player)
