#!/usr/bin/env bash
# Starts the development server on a free loopback port with a database of its own, runs the
# main-screen measurements against it off-screen and, under xvfb-run, in a window, and stops the
# server. Expects a build with the benchmarks (BUILD=<build folder>, default build/release).
# Fails (status 2) when a frame that neither saves, sends a request nor loads a picture allocated.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/server/idlerig-devserver" --db "$work/game.sqlite" --host 127.0.0.1 --port 0 >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 200); do
  port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$' || true)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "${port:-}" ] || { cat "$work/server.log"; exit 1; }
SDL_VIDEODRIVER=dummy "$build/bench/screens/screens_bench" --server "http://127.0.0.1:$port" "$@"
if command -v xvfb-run >/dev/null; then
  env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 800x1400x24" \
    "$build/bench/screens/screens_bench" --server "http://127.0.0.1:$port" --window --seconds 0 "$@"
fi
