# The Spotify and Yandex Music clients against loopback fakes serving recorded answers.
# The secret store is kept off the desktop keychain so the file fallback serves the tests.
sorvane_add_test(tst_spotify_api LABELS clients
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_spotify_api.cpp
  LIBS sorvane_catalog_clients
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")
sorvane_add_test(tst_yandex_music_api LABELS clients
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_yandex_music_api.cpp
  LIBS sorvane_catalog_clients
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")
