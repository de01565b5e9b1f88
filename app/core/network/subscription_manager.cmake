# The store of proxy subscriptions: groups, selection, the snapshot file and the timed refresh.
add_library(sorvane_subscription_manager STATIC
  ${CMAKE_CURRENT_LIST_DIR}/subscription_manager.cpp ${CMAKE_CURRENT_LIST_DIR}/subscription_manager.h
)
set_target_properties(sorvane_subscription_manager PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_subscription_manager PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_subscription_manager PUBLIC
  sorvane_subscription_parser sorvane_network_routing sorvane_platform
  Qt6::Core Qt6::Network Qt6::Concurrent QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_subscription_manager)
