# My Wave on the real player (null output) against loopback SoundCloud and Yandex Music fakes.
sorvane_add_test(tst_wave LABELS wave
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wave.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_test_fakes.h
  ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_wave ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 300)
