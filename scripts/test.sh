#!/usr/bin/env bash
# Builds every test under AddressSanitizer and UndefinedBehaviorSanitizer and runs them all through CTest.
# With --release first, builds and runs the same suite optimised and without sanitizers instead: optimised code
# shows faults (uses after free, races) that the sanitizer build's timing hides.
# Extra arguments go to ctest (for example: -L player).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

release=0
if [ "${1:-}" = "--release" ]; then
  release=1
  shift
fi

ctest_args=()
if ((release)); then
  build="$root/build/release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_ARCHIVE_CREATE="<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>" \
    -DCMAKE_CXX_ARCHIVE_APPEND="<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>" \
    -DSORVANE_SANITIZE=OFF -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=ON
  # The fuzz targets are sanitizer builds of their own: the sanitizer run covers them.
  ctest_args+=(-E '_fuzz_')
else
  build="$root/build/test"
  # Line tables only, compressed, and thin archives: the sanitizers' reports keep their files and lines, while
  # the hundred-odd test programs, each linking the libraries it tests, fit in a few gigabytes instead of eight.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -gz" \
    -DCMAKE_CXX_ARCHIVE_CREATE="<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>" \
    -DCMAKE_CXX_ARCHIVE_APPEND="<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>" \
    -DSORVANE_SANITIZE=ON -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=ON
fi
cmake --build "$build" -j "$(nproc)"

cd "$build"
# One virtual display for the tests that need real pixels; the others draw offscreen.
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j "$(nproc)" --output-on-failure "${ctest_args[@]}" "$@"
