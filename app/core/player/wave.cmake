# My Wave: the controller behind the player's wave operations, the own recommendation engine, the
# learned listening profile and the catalogue of services it searches.
add_library(sorvane_wave STATIC
  ${CMAKE_CURRENT_LIST_DIR}/async_gather.h
  ${CMAKE_CURRENT_LIST_DIR}/wave_catalog.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_catalog.h
  ${CMAKE_CURRENT_LIST_DIR}/wave_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/wave_profile.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_profile.h
  ${CMAKE_CURRENT_LIST_DIR}/wave_recommender.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_recommender.h
)
set_target_properties(sorvane_wave PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_wave PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_wave PUBLIC sorvane_platform sorvane_models sorvane_player sorvane_storage
  sorvane_api_web sorvane_api_catalog sorvane_shell Qt6::Core Qt6::Network QCoro6::Core)
sorvane_register_app_library(sorvane_wave)
