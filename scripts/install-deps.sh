#!/bin/sh
# Installs the Debian packages that building, testing and the CI checks need,
# if any are missing. Silent when all are there. As root it runs apt-get;
# otherwise it prints the command to run and fails.
#   install-deps.sh            everything: the programs, the tests, the
#                              benchmarks and the format check
#   install-deps.sh --runtime  only what building the programs needs (make demo)
# The package lists are split on blanks on purpose.
# shellcheck disable=SC2086
set -eu

RUNTIME="cmake make g++ pkg-config libncurses-dev libsdl2-dev libpng-dev"
DEVELOPMENT="libgtest-dev libgmock-dev libbenchmark-dev clang-format tmux xvfb xdotool telnet"

case "${1:-}" in
  "") PACKAGES="$RUNTIME $DEVELOPMENT" ;;
  --runtime) PACKAGES="$RUNTIME" ;;
  *)
    echo "usage: install-deps.sh [--runtime]" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: no dpkg here; install the equivalents of:" $PACKAGES >&2
  exit 0
fi

# One dpkg-query for all: a package counts when its state is "installed"
# (not merely known, or removed with its configuration kept).
installed=" $(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $PACKAGES 2>/dev/null |
  awk '$2 == "installed" { printf "%s ", $1 }')"
missing=""
for p in $PACKAGES; do
  case "$installed" in
    *" $p "*) ;;
    *) missing="$missing $p" ;;
  esac
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing Debian packages:$missing" >&2
  echo "install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -q $missing
