#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin). Arguments go to the CMake
# configuration (for example -DPAVREL_UI_THREAD_CHECKS=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
