# Bulk download through a WireGuard tunnel in two network namespaces of its own: our helper's local proxy
# against Debian's wireguard-go as the client on the same path, and the first-request (handshake) time.
# Needs root (network namespaces), wireguard-go, wg, dnsmasq and curl.
if(TARGET sorvane-network)
  add_executable(bench_network_tunnel ${CMAKE_CURRENT_LIST_DIR}/network_tunnel.cpp)
  target_link_libraries(bench_network_tunnel PRIVATE Qt6::Core)
  target_compile_definitions(bench_network_tunnel PRIVATE SORVANE_NETWORK_HELPER="$<TARGET_FILE:sorvane-network>"
    SORVANE_NETNS_LAB="${PROJECT_SOURCE_DIR}/tests/network_helper/netns_lab.sh")
  add_dependencies(bench_network_tunnel sorvane-network)
endif()
