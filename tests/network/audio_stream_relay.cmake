# The loopback stream relay against a loopback upstream and a loopback HTTP proxy.
sorvane_add_test(tst_audio_stream_relay LABELS resolver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_audio_stream_relay.cpp
  LIBS sorvane_stream_relay sorvane_resolver TIMEOUT 120)
