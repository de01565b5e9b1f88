#!/usr/bin/env bash
# Builds every test under AddressSanitizer and UndefinedBehaviorSanitizer and runs them all through CTest.
# Extra arguments go to ctest (for example: -L player).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/test"
# Line tables only, compressed, and thin archives: the sanitizers' reports keep their files and lines, while
# the hundred-odd test programs, each linking the libraries it tests, fit in a few gigabytes instead of eight.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -gz" \
  -DCMAKE_CXX_ARCHIVE_CREATE="<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>" \
  -DCMAKE_CXX_ARCHIVE_APPEND="<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>" \
  -DSORVANE_SANITIZE=ON -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

cd "$build"
# One virtual display for the tests that need real pixels; the others draw offscreen.
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j "$(nproc)" --output-on-failure "$@"
