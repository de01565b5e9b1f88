# The fallback resolver: scoring table, recorded searches through the real clients on loopback fakes,
# caches on disk, and the player's retry onto the next candidate on real libmpv (null output).
sorvane_add_test(tst_fallback_resolver LABELS resolver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fallback_resolver.cpp ${CMAKE_CURRENT_LIST_DIR}/player_test_util.h
  LIBS sorvane_resolver sorvane_player
  ENV "DBUS_SESSION_BUS_ADDRESS=disabled:" "DISPLAY=" TIMEOUT 300)

# The scorer alone: one table per title shape, and the romaniser it compares names through.
sorvane_add_test(tst_fallback_scorer LABELS resolver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fallback_scorer.cpp
  LIBS sorvane_resolver)
