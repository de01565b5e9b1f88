sorvane_add_test(tst_server_api_config LABELS server-api
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_server_api_config.cpp
  LIBS sorvane_server_api Qt6::Qml)
sorvane_add_test(tst_device_id LABELS server-api
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_device_id.cpp
  LIBS sorvane_server_api)
