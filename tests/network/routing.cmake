# Network routing: the proxy choice, the engine bridge against a library of ours, the tunnel modes
# against stand-ins of the network helper and tpws, and real proxies (tinyproxy, microsocks).

# The engine library's stand-in, under the name the bridge loads.
add_library(sorvane_test_engine MODULE ${CMAKE_CURRENT_LIST_DIR}/standins/test_engine_library.cpp)
target_link_libraries(sorvane_test_engine PRIVATE Qt6::Core)
set_target_properties(sorvane_test_engine PROPERTIES OUTPUT_NAME sorvane-singbox PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test_engine)

add_executable(sorvane_network_helper_standin ${CMAKE_CURRENT_LIST_DIR}/standins/network_helper_standin.cpp)
target_link_libraries(sorvane_network_helper_standin PRIVATE Qt6::Core Qt6::Network)

# No desktop keychain: the secrets go to the private file at once instead of after its time-out.
set(_routing_env "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=")

set(_routing_defs
  SORVANE_TEST_ENGINE_DIR="$<TARGET_FILE_DIR:sorvane_test_engine>"
  SORVANE_HELPER_STANDIN="$<TARGET_FILE:sorvane_network_helper_standin>")

sorvane_add_test(tst_proxy_choice LABELS routing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_proxy_choice.cpp
  LIBS sorvane_network_routing ENV ${_routing_env} TIMEOUT 120)

sorvane_add_test(tst_sing_box_engine LABELS routing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sing_box_engine.cpp
  LIBS sorvane_network_routing ENV ${_routing_env} TIMEOUT 120)
add_dependencies(tst_sing_box_engine sorvane_test_engine)
target_compile_definitions(tst_sing_box_engine PRIVATE ${_routing_defs})

sorvane_add_test(tst_routing_tunnels LABELS routing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routing_tunnels.cpp
  LIBS sorvane_network_routing ENV ${_routing_env} TIMEOUT 180)
add_dependencies(tst_routing_tunnels sorvane_test_engine sorvane_network_helper_standin)
target_compile_definitions(tst_routing_tunnels PRIVATE ${_routing_defs})

sorvane_add_test(tst_routing_real_proxies LABELS routing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routing_real_proxies.cpp
  LIBS sorvane_network_routing ENV ${_routing_env} TIMEOUT 180)
add_dependencies(tst_routing_real_proxies sorvane_network_helper_standin)
target_compile_definitions(tst_routing_real_proxies PRIVATE ${_routing_defs})
# The real network helper too, where this tree builds it.
if(TARGET sorvane-network)
  add_dependencies(tst_routing_real_proxies sorvane-network)
  target_compile_definitions(tst_routing_real_proxies PRIVATE SORVANE_NETWORK_HELPER="$<TARGET_FILE:sorvane-network>")
endif()
