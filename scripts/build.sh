#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin). Arguments that start with -D go to the
# CMake configuration (for example -DCMAKE_BUILD_TYPE=Debug); the others name the targets to build,
# everything when there are none. The program and the tests share this one build, so building for
# one never rebuilds what was built for the other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
configure=()
targets=()
for argument in "$@"; do
  case "$argument" in
    -D*) configure+=("$argument") ;;
    *) targets+=("$argument") ;;
  esac
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build build --parallel "$(nproc)"
else
  cmake --build build --parallel "$(nproc)" --target "${targets[@]}"
fi
