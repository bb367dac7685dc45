#!/usr/bin/env bash
# Starts the development server on a free loopback port with a database of its own, runs the
# main-screen measurements against it off-screen and, under xvfb-run, in a window, and stops the
# server. Expects a build with the benchmarks (BUILD=<build folder>, default build/release).
# In a window it measures SDL's software renderer and its accelerated one (OpenGL; llvmpipe
# without a graphics card). With perf installed, it then prints the three functions that take the
# largest share of an off-screen run.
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
  for renderer in "" --accelerated; do
    env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 800x1400x24 +extension GLX" \
      "$build/bench/screens/screens_bench" --server "http://127.0.0.1:$port" --window $renderer --seconds 0 "$@"
  done
fi
if command -v perf >/dev/null; then
  SDL_VIDEODRIVER=dummy perf record -q -o "$work/perf.data" \
    "$build/bench/screens/screens_bench" --server "http://127.0.0.1:$port" --frames 2000 --seconds 0 >/dev/null 2>&1 || true
  echo "largest shares of 2000 off-screen frames (self time; SDL without its symbols shows addresses):"
  perf report -i "$work/perf.data" --no-children --sort dso,symbol --stdio 2>/dev/null |
    grep -E '^ +[0-9]' | head -3 | sed -E 's/ +$//; s/ {2,}/  /g' 
fi
