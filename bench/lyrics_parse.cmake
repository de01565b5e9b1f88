# Lyrics parsing: the largest recorded TTML and LRC files parsed, next to a plain read of the same
# bytes. Takes the folder of recorded lyrics as its argument (the shared fixtures by default).
add_executable(bench_lyrics_parse ${CMAKE_CURRENT_LIST_DIR}/lyrics_parse.cpp)
target_link_libraries(bench_lyrics_parse PRIVATE sorvane_lyrics Qt6::Core)
target_compile_definitions(bench_lyrics_parse PRIVATE
  SORVANE_RECORDED_LYRICS="${PROJECT_SOURCE_DIR}/../shared/fixtures/real/lyrics")
