#!/usr/bin/env bash
# Takes docs/screenshot.png, the main window at start, and docs/screenshot-folders.png, the folder
# selection step with an item's preview, on the sample Notes installation, under a virtual display
# with a window manager (so the window is maximised as on a desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PAVREL_NOTES_DIR="$work/notes"
build/bin/pavrel-notesdata --sample >/dev/null
out="$PWD/docs/screenshot.png"
folders="$PWD/docs/screenshot-folders.png"
cd build/bin
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox & wm=$!
  sleep 1
  ./pavrel-screenshot "$0" && ./pavrel-screenshot --folder-step mail/jweiss.nsf "$1"
  status=$?
  kill $wm 2>/dev/null || true
  exit $status' "$out" "$folders"
echo "wrote $out and $folders"
