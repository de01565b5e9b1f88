# The stream choice exactly as the application entry wires it, on real libmpv and loopback servers.
sorvane_add_test(tst_stream_chain LABELS player resolver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stream_chain.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_stream_chain ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 200)
