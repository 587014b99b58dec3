#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pavrel Migrator.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x "build/bin/Pavrel Migrator" ]; then
  echo "First run: installing the packages the build needs, then building the program from scratch" \
    "(about a minute and a half on 8 cores, see README.md)." >&2
fi
# Only what a user runs: the program, the engine it starts, and the tool that makes the sample
# installation. scripts/test.sh builds the rest into the same build without redoing any of this.
bash scripts/build.sh pavrel_migrator pavrel_engine pavrel-notesdata
# First run without a Notes installation: build the sample one where the program looks for it.
notes_default="${XDG_DATA_HOME:-$HOME/.local/share}/pavrel/notes"
if [ -z "${PAVREL_NOTES_DIR:-}" ] && [ ! -f "$notes_default/notes.json" ]; then
  build/bin/pavrel-notesdata --sample
fi
# Started in its own folder: Help looks for the user guide in the folder the program started in, and
# the folder mapping file "UserFolder.txt" lies beside the program.
cd build/bin
exec "./Pavrel Migrator" "$@"
