#!/usr/bin/env bash
# Takes docs/screenshot.png, the main window at start, and docs/screenshot-folders.png, the folder
# selection step with an item's preview, on the sample Notes installation, under a virtual display
# of 1280 x 800 with a window manager (so the window is maximised as on a desktop); and the same two
# at the window's smallest size, 600 x 450 (docs/screenshot-small.png, docs/screenshot-folders-small.png),
# as the window's own pixels.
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
QT_QPA_PLATFORM=offscreen ./pavrel-screenshot --size 600x450 "${out%.png}-small.png"
QT_QPA_PLATFORM=offscreen ./pavrel-screenshot --size 600x450 --folder-step mail/jweiss.nsf "${folders%.png}-small.png"
echo "wrote $out, $folders and their 600 x 450 pictures"
