# The SoundCloud, YouTube (Music) and Hitmo clients against loopback fakes serving recorded answers.
# The secret store runs on its private-file fallback (no session bus).
sorvane_add_test(tst_soundcloud_api LABELS clients SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_soundcloud_api.cpp
  LIBS sorvane_web_clients ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 180)
sorvane_add_test(tst_youtube_music_api LABELS clients SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_youtube_music_api.cpp
  LIBS sorvane_web_clients ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 180)
sorvane_add_test(tst_youtube_cookie_service LABELS clients SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_youtube_cookie_service.cpp
  LIBS sorvane_web_clients ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 180)
sorvane_add_test(tst_hitmo_api LABELS clients SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hitmo_api.cpp
  LIBS sorvane_web_clients TIMEOUT 120)
target_compile_definitions(tst_hitmo_api PRIVATE SORVANE_HITMO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures/hitmo")
