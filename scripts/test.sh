#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests run with the wizard's thread checks (see migrator/wizard/support/UiThread.h).
bash scripts/build.sh -DPAVREL_UI_THREAD_CHECKS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
