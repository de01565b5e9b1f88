#!/usr/bin/env bash
# Link launcher: runs the link command with each static archive named only once. CMake repeats the
# app's whole archives wherever the libraries depend on each other; a whole archive is loaded in full
# the first time, and lld (unlike mold) loads it again at every repetition, defining everything twice.
set -euo pipefail
declare -A seen=()
args=()
for arg in "$@"; do
  if [[ $arg == *.a ]]; then
    [[ -n ${seen[$arg]:-} ]] && continue
    seen[$arg]=1
  fi
  args+=("$arg")
done
exec "${args[@]}"
