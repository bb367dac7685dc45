#!/usr/bin/env bash
# Runs the number bench with the break_infinity.js peer figures beside it. Arguments go to
# numbers_bench (for example --benchmark_filter=Add). The bench binary is taken from
# $NUMBERS_BENCH or the release build of this checkout.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bench="${NUMBERS_BENCH:-$root/build/release/bench/numbers/numbers_bench}"
if [ ! -x "$bench" ]; then
    echo "build it first: cmake --preset release && cmake --build --preset release --target numbers_bench" >&2
    exit 1
fi
peer="$(mktemp)"
trap 'rm -f "$peer"' EXIT
if bash "$here/peer_break_infinity.sh" > "$peer"; then
    "$bench" --peer="$peer" "$@"
else
    echo "run.sh: the peer bench did not run; numbers_bench alone follows" >&2
    "$bench" "$@"
fi
