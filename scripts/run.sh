#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pavrel Migrator.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program a user runs is built without the wizard's thread checks, which only the tests need.
bash scripts/build.sh -DPAVREL_UI_THREAD_CHECKS=OFF
# First run without a Notes installation: build the sample one where the program looks for it.
notes_default="${XDG_DATA_HOME:-$HOME/.local/share}/pavrel/notes"
if [ -z "${PAVREL_NOTES_DIR:-}" ] && [ ! -f "$notes_default/notes.json" ]; then
  build/bin/pavrel-notesdata --sample
fi
# Started in its own folder: Help looks for the user guide in the folder the program started in, and
# the folder mapping file "UserFolder.txt" lies beside the program.
cd build/bin
exec "./Pavrel Migrator" "$@"
