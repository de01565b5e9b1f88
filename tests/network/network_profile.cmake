# Proxy profiles: the identity digest byte for byte, the stored form, and the engine documents.
sorvane_add_test(tst_network_profile LABELS routing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_network_profile.cpp
  LIBS sorvane_network_profile TIMEOUT 60)
