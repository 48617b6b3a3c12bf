#!/bin/sh
# Plays the bundled game through Quorvane in a scratch directory, demo/: a
# configuration whose first data file's line is the bundled game, kept in
# demo/twgame.state between runs. Remove demo/ to start over.
set -e
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$ROOT/demo"
cd "$ROOT/demo"
GAME="$ROOT/$BUILD/sim/twgame --seed 1 --state twgame.state"
if [ ! -f QUORVANE.CFG ]; then
  "$ROOT/$BUILD/qvnsetup" --script --add GAME1.QVN --line "1=exec:$GAME" \
    --set AnsiOn=1 --set InstructionsOn=0 >/dev/null
fi
if [ ! -f GAME1.QVN ]; then
  # Creates the data file of the 1000-sector game (Enter answers the size
  # question), so that the first screen is the game's command prompt.
  printf '\r/q' | "$ROOT/$BUILD/quorvane" 1 >/dev/null 2>&1 || true
fi
exec "$ROOT/$BUILD/quorvane" 1
