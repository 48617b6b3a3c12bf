#!/bin/sh
# Plays the bundled game through Quorvane in a scratch directory.
set -e
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$ROOT/demo"
cd "$ROOT/demo"
exec "$ROOT/$BUILD/quorvane" --line "exec:$ROOT/$BUILD/sim/twgame --seed 1"
