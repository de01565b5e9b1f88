# Subscription parsing: the largest recorded subscription file and a generated 10,000-link Base64
# body parsed, next to reading the same bytes. Takes the folder of recorded inputs as its argument.
add_executable(bench_subscription_parse ${CMAKE_CURRENT_LIST_DIR}/subscription_parse.cpp)
target_link_libraries(bench_subscription_parse PRIVATE sorvane_subscription_parser Qt6::Core)
target_compile_definitions(bench_subscription_parse PRIVATE
  SORVANE_RECORDED_INPUTS="${PROJECT_SOURCE_DIR}/../shared/fixtures/real")
