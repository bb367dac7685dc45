#!/bin/sh
# Load test of the development server on loopback with wrk:
#   GET /api/v2/users/me and PUT /api/v2/users/default/state (a ten-line state).
# Usage: bench/server/run.sh [path/to/idlerig-devserver]   (default: build/release/server/idlerig-devserver)
# Environment: SERVER_CPUS (default 0,1: the server pinned to two cores), WRK_CPUS (default 2,3),
#              DURATION (default 10s), CONNECTIONS (default 8), PORT (default 3917).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=${1:-$root/build/release/server/idlerig-devserver}
server_cpus=${SERVER_CPUS:-0,1}
wrk_cpus=${WRK_CPUS:-2,3}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-8}
port=${PORT:-3917}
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
echo "server on CPUs $server_cpus, wrk on CPUs $wrk_cpus, $connections connections, $duration each"
echo "GET /api/v2/users/me"
taskset -c "$wrk_cpus" wrk -t2 -c"$connections" -d"$duration" --latency -s "$here/me.lua" "$base/api/v2/users/me" | grep -E "RESULT|Non-2xx"
echo "PUT /api/v2/users/default/state (ten lines)"
taskset -c "$wrk_cpus" wrk -t2 -c"$connections" -d"$duration" --latency -s "$here/put_state.lua" "$base/api/v2/users/default/state" | grep -E "RESULT|Non-2xx"
