# The lyrics service and its provider race with fake providers on a hand-driven clock; each lyric
# provider against a loopback fake of its service.
sorvane_add_test(tst_lyrics_service LABELS lyrics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lyrics_service.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_lyrics_clock.h
  LIBS sorvane_lyrics_service Qt6::Gui Qt6::Qml
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")
target_compile_options(tst_lyrics_service PRIVATE -Wno-missing-field-initializers)
sorvane_add_test(tst_lyric_providers LABELS lyrics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lyric_providers.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_lyrics_clock.h
  LIBS sorvane_lyrics_service
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")
target_compile_options(tst_lyric_providers PRIVATE -Wno-missing-field-initializers)
sorvane_add_test(tst_lyrics_player LABELS lyrics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lyrics_player.cpp
  LIBS sorvane_lyrics_service sorvane_player
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")
target_compile_options(tst_lyrics_player PRIVATE -Wno-missing-field-initializers)
