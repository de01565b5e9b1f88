# Proxy subscription texts to profiles: share links, Base64 bodies, engine JSON, Clash YAML, .conf files.
find_package(yaml-cpp REQUIRED)
add_library(sorvane_subscription_parser STATIC
  ${CMAKE_CURRENT_LIST_DIR}/subscription_parser.cpp ${CMAKE_CURRENT_LIST_DIR}/subscription_parser.h
)
target_include_directories(sorvane_subscription_parser PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_subscription_parser PUBLIC sorvane_network_profile Qt6::Core yaml-cpp)
sorvane_register_app_library(sorvane_subscription_parser)
