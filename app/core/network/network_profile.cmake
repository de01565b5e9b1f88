# Proxy profiles of subscriptions: the record, its identity digest and the document the proxy engine runs.
add_library(sorvane_network_profile STATIC
  ${CMAKE_CURRENT_LIST_DIR}/network_profile.cpp ${CMAKE_CURRENT_LIST_DIR}/network_profile.h
  ${CMAKE_CURRENT_LIST_DIR}/routing_errors.h
  ${CMAKE_CURRENT_LIST_DIR}/private_files.cpp ${CMAKE_CURRENT_LIST_DIR}/private_files.h
)
target_include_directories(sorvane_network_profile PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_network_profile PUBLIC sorvane_platform Qt6::Core)
sorvane_register_app_library(sorvane_network_profile)
