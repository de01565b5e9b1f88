# The home screen's recommendation sections against loopback SoundCloud and Yandex Music fakes
# serving recorded answers.
sorvane_add_test(tst_home_recommendations LABELS wave
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_home_recommendations.cpp ${CMAKE_CURRENT_LIST_DIR}/../player/wave_test_fakes.h
  LIBS sorvane_home_recommendations ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 300)
