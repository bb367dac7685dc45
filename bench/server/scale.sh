#!/bin/sh
# The game's state upload (PUT /api/v2/users/default/state, a ten-line state, a new connection per
# request: devserver-load's game mode) from CLIENTS clients acting as PLAYERS players, against:
#   1. one server on SQLite, reached directly (the single-machine baseline);
#   2. a cluster (server/cluster/run) of 1, 2 and 4 processes behind HAProxy on one PostgreSQL;
#   3. 4 processes while a rolling restart runs, while PostgreSQL restarts, and with one process
#      killed with SIGKILL (how many requests failed, and how long until HAProxy stopped sending to
#      it);
#   4. 4 processes at 256 clients straight to PostgreSQL and through PgBouncer in transaction mode.
# PostgreSQL is the cluster's throw-away one with fsync on and commits not waiting for their flush
# (synchronous_commit off: the promise of SQLite's synchronous=NORMAL in WAL mode). Process i runs
# on the i-th CPU pair of SERVER_CPUS, PostgreSQL (and PgBouncer) on PG_CPUS, HAProxy on
# BALANCER_CPUS, the load on LOAD_CPUS. Every run is bounded by DURATION (after a WARMUP that is not
# counted) and talks to loopback only.
# Usage: bench/server/scale.sh [idlerig-devserver [devserver-load]]
#   (default: build/release/server/idlerig-devserver and build/release/bench/server/devserver-load)
# Environment: SERVER_CPUS (default "0,1 2,3 4,5 6,7"), PG_CPUS (default 8-9), BALANCER_CPUS
#   (default 10-11), LOAD_CPUS (default 12-14), DURATION (seconds, default 10),
#   WARMUP (default 2), CLIENTS (default 64), PLAYERS (default 64), PORT (HAProxy's, default 3930;
#   the processes take the ports after it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=${1:-$root/build/release/server/idlerig-devserver}
load=${2:-$root/build/release/bench/server/devserver-load}
server_cpus=${SERVER_CPUS:-0,1 2,3 4,5 6,7}
pg_cpus=${PG_CPUS:-8-9}
balancer_cpus=${BALANCER_CPUS:-10-11}
load_cpus=${LOAD_CPUS:-12-14}
duration=${DURATION:-10}
warmup=${WARMUP:-2}
clients=${CLIENTS:-64}
players=${PLAYERS:-64}
port=${PORT:-3930}

work=$(mktemp -d)
state=$work/cluster
sqlite_pid=""
cleanup() {
  [ -z "$sqlite_pid" ] || kill -TERM "$sqlite_pid" 2>/dev/null || true
  "$root/server/cluster/run" --stop --state "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

cluster() {
  taskset -c "$balancer_cpus" "$root/server/cluster/run" --server "$server" --port "$port" --state "$state" \
    --server-cpus "$server_cpus" --pg-cpus "$pg_cpus" \
    --pg fsync=on --pg full_page_writes=on --pg synchronous_commit=off --pg shared_buffers=256MB "$@" >/dev/null
}

# Signs PLAYERS devices in through PORT; writes their tokens to FILE.
sign_in() {
  file=$1
  config=$root/config/idlerig.json
  id=$(sed -n 's/.*"client_id": *"\([^"]*\)".*/\1/p' "$config" | head -1)
  secret=$(sed -n 's/.*"client_secret": *"\([^"]*\)".*/\1/p' "$config" | head -1)
  : >"$file"
  for n in $(seq "$players"); do
    reply=$(curl -sf -X POST "http://127.0.0.1:$port/api/v2/users/sign_in" \
      --data-urlencode "device_uuid=bench-player-$n" --data-urlencode "client_id=$id" \
      --data-urlencode "client_secret=$secret" --data-urlencode "platform=android")
    echo "$reply" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p' >>"$file"
  done
  [ "$(grep -c . "$file")" -eq "$players" ] || { echo "sign-in failed" >&2; exit 1; }
}

# The load for SECONDS with COUNT clients; prints devserver-load's result line.
run_load() {
  seconds=$1 many=$2
  taskset -c "$load_cpus" "$load" --port "$port" --tokens-file "$work/tokens" --mode game --clients "$many" \
    --seconds "$seconds" --method PUT --path /api/v2/users/default/state --body-file "$here/ten_lines.form"
}

measure() {
  label=$1 many=${2:-$clients}
  run_load "$warmup" "$many" >/dev/null
  printf '%-40s %s\n' "$label" "$(run_load "$duration" "$many")"
}

# Runs the load for SECONDS while COMMAND runs (started after a second); prints the result line.
measure_during() {
  label=$1 seconds=$2
  shift 2
  run_load "$seconds" "$clients" >"$work/during" &
  sleep 1
  "$@" >"$work/command" 2>&1
  wait
  printf '%-40s %s\n' "$label" "$(cat "$work/during")"
}

# Kills process 1 with SIGKILL and prints how long HAProxy kept it up.
kill_one() {
  killed=$(date +%s.%N)
  kill -KILL "$(cat "$state/server-1.pid")"
  while [ "$("$root/server/cluster/run" --status --state "$state" | awk '$1 == "s1" { print $2 }')" != DOWN ]; do
    sleep 0.05
  done
  awk "BEGIN { printf \"HAProxy marked the killed process down after %.2f s\n\", $(date +%s.%N) - $killed }"
}

echo "PUT state, $clients clients as $players players, a new connection per request, ${duration}s each;"
echo "processes on CPUs [$server_cpus], PostgreSQL on $pg_cpus, HAProxy on $balancer_cpus, load on $load_cpus"

taskset -c "${server_cpus%% *}" "$server" --db "$work/bench.sqlite3" --port "$port" --log-level error &
sqlite_pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && break
  sleep 0.1
done
sign_in "$work/tokens"
measure "sqlite, 1 server, direct"
kill -TERM "$sqlite_pid"
wait "$sqlite_pid" || true
sqlite_pid=""

for processes in 1 2 4; do
  cluster --servers "$processes"
  sign_in "$work/tokens"
  measure "postgres, $processes process(es), HAProxy"
  [ "$processes" -lt 4 ] || break
  "$root/server/cluster/run" --stop --state "$state" >/dev/null
done

# 4 processes: faults under load.
rolling_seconds=$((4 * 5 + 4))
measure_during "4 processes, rolling restart" "$rolling_seconds" \
  "$root/server/cluster/run" --rolling-restart --state "$state"
sed -n 's/^cluster: /  /p' "$work/command"
measure_during "4 processes, PostgreSQL restart" 6 "$root/server/cluster/run" --restart-database --state "$state"
measure "4 processes, 256 clients" 256
measure_during "4 processes, one killed (SIGKILL)" 6 kill_one
sed 's/^/  /' "$work/command"
"$root/server/cluster/run" --stop --state "$state" >/dev/null

cluster --servers 4 --pgbouncer
sign_in "$work/tokens"
measure "4 processes, 256 clients, PgBouncer" 256
measure_during "4 processes, PgBouncer, PostgreSQL restart" 6 \
  "$root/server/cluster/run" --restart-database --state "$state"
