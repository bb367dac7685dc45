#!/bin/sh
# Load tests of the development server on loopback (server pinned to two cores):
#   1. wrk, kept-alive connections: GET /api/v2/users/me and PUT /api/v2/users/default/state
#      (a ten-line state, ten_lines.form);
#   2. the game's pattern (devserver-load, game mode): CLIENTS concurrent clients, each opening a new
#      connection per request, for the same two requests;
#   3. slow connections (devserver-load, slow mode): IDLE silent, KEEPALIVE idle kept-alive and
#      TRICKLE connections sending a header byte per second, while a probe client sends a request
#      every 10 ms on a new connection.
# Every run is bounded by DURATION and talks to 127.0.0.1 only.
# Usage: bench/server/run.sh [idlerig-devserver [devserver-load]]
#   (default: build/release/server/idlerig-devserver and build/release/bench/server/devserver-load)
# Environment: SERVER_CPUS (default 0,1), LOAD_CPUS (default 2-5), DURATION (seconds, default 10),
#   CONNECTIONS (wrk, default 8), CLIENTS (default 64), IDLE (64), KEEPALIVE (128), TRICKLE (64),
#   PORT (default 3917), ONLY (wrk, game or slow: run just that part).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=${1:-$root/build/release/server/idlerig-devserver}
load=${2:-$root/build/release/bench/server/devserver-load}
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2-5}
duration=${DURATION:-10}
connections=${CONNECTIONS:-8}
clients=${CLIENTS:-64}
idle=${IDLE:-64}
keepalive=${KEEPALIVE:-128}
trickle=${TRICKLE:-64}
port=${PORT:-3917}
only=${ONLY:-}
base=http://127.0.0.1:$port

work=$(mktemp -d)
taskset -c "$server_cpus" "$server" --db "$work/bench.sqlite3" --port "$port" --log-level warn &
pid=$!
trap 'kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT INT TERM

for _ in $(seq 50); do
  curl -sf "$base/api/v2/users/server_time" >/dev/null 2>&1 && break
  sleep 0.1
done

config=$root/config/idlerig.json
id=$(sed -n 's/.*"client_id": *"\([^"]*\)".*/\1/p' "$config" | head -1)
secret=$(sed -n 's/.*"client_secret": *"\([^"]*\)".*/\1/p' "$config" | head -1)
token=$(curl -sf -X POST "$base/api/v2/users/sign_in" \
  --data-urlencode "device_uuid=bench-device" --data-urlencode "client_id=$id" \
  --data-urlencode "client_secret=$secret" --data-urlencode "platform=android" |
  sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "sign-in failed" >&2; exit 1; }

export TOKEN="$token" BENCH_DIR="$here"
echo "server on CPUs $server_cpus, load on CPUs $load_cpus, ${duration}s each"
if [ -z "$only" ] || [ "$only" = wrk ]; then
  echo "wrk, $connections kept-alive connections: GET /api/v2/users/me"
  taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$here/me.lua" \
    "$base/api/v2/users/me" | grep -E "RESULT|Non-2xx"
  echo "wrk, $connections kept-alive connections: PUT /api/v2/users/default/state (ten lines)"
  taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$here/put_state.lua" \
    "$base/api/v2/users/default/state" | grep -E "RESULT|Non-2xx"
fi
if [ -z "$only" ] || [ "$only" = game ]; then
  echo "game pattern, $clients clients, a new connection per request: GET /api/v2/users/me"
  taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode game --clients "$clients" \
    --seconds "$duration"
  echo "game pattern, $clients clients, a new connection per request: PUT /api/v2/users/default/state"
  taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode game --clients "$clients" \
    --seconds "$duration" --method PUT --path /api/v2/users/default/state --body-file "$here/ten_lines.form"
fi
if [ -z "$only" ] || [ "$only" = slow ]; then
  echo "slow connections ($idle silent, $keepalive idle kept-alive, $trickle trickling a byte a second)" \
    "and a probe every 10 ms: GET /api/v2/users/me"
  taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode slow --idle "$idle" \
    --keepalive "$keepalive" --trickle "$trickle" --seconds "$duration"
fi
