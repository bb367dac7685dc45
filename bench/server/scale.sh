#!/bin/sh
# The game's state upload (PUT /api/v2/users/default/state, a ten-line state, a new connection per
# request: devserver-load's game mode) from CLIENTS clients acting as PLAYERS players, against:
#   1. one server on SQLite, pinned to two CPUs;
#   2. 1, 2 and 3 servers on one PostgreSQL database, each pinned to two CPUs of its own, every request
#      sent to one of them at random (as behind a load balancer).
# PostgreSQL is a throw-away cluster (scripts/test-postgres) on PG_CPUS, with fsync on and commits not
# waiting for their flush (synchronous_commit off), the same promise as SQLite's synchronous=NORMAL in
# WAL mode: a crash of the machine may lose the last moments, never corrupt. Every run is bounded by
# DURATION (after a WARMUP that is not counted) and talks to loopback and a local socket only.
# Usage: bench/server/scale.sh [idlerig-devserver [devserver-load]]
#   (default: build/release/server/idlerig-devserver and build/release/bench/server/devserver-load)
# Environment: SERVER_CPUS (CPU pairs, default "0,1 2,3 4,5"), PG_CPUS (default 6-9), LOAD_CPUS
#   (default 10-13), DURATION (seconds, default 10), WARMUP (default 2), CLIENTS (default 64), PLAYERS
#   (default 64), THREADS (request threads per server; default: the configuration's), PORT (first port,
#   default 3930).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=${1:-$root/build/release/server/idlerig-devserver}
load=${2:-$root/build/release/bench/server/devserver-load}
server_cpus=${SERVER_CPUS:-0,1 2,3 4,5}
pg_cpus=${PG_CPUS:-6-9}
load_cpus=${LOAD_CPUS:-10-13}
duration=${DURATION:-10}
warmup=${WARMUP:-2}
clients=${CLIENTS:-64}
players=${PLAYERS:-64}
threads=${THREADS:-}
port=${PORT:-3930}

work=$(mktemp -d)
pids=""
stop_servers() {
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  pids=""
}
cleanup() {
  stop_servers
  "$root/scripts/test-postgres" stop "$work/postgres" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Starts COUNT servers on DATABASE, the i-th on port+i and the i-th CPU pair; sets $ports.
start_servers() {
  database=$1 count=$2 i=0 ports=""
  for cpus in $server_cpus; do
    [ "$i" -lt "$count" ] || break
    # shellcheck disable=SC2086
    taskset -c "$cpus" "$server" --db "$database" --port $((port + i)) --log-level error ${threads:+--threads $threads} &
    pids="$pids $!"
    ports="${ports:+$ports,}$((port + i))"
    for _ in $(seq 100); do
      curl -sf "http://127.0.0.1:$((port + i))/api/v2/users/server_time" >/dev/null 2>&1 && break
      sleep 0.1
    done
    i=$((i + 1))
  done
}

# Signs PLAYERS devices in through the first server; writes their tokens to FILE.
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

measure() {
  label=$1 tokens=$2
  put="--method PUT --path /api/v2/users/default/state --body-file $here/ten_lines.form"
  # shellcheck disable=SC2086
  taskset -c "$load_cpus" "$load" --port "$ports" --tokens-file "$tokens" --mode game --clients "$clients" \
    --seconds "$warmup" $put >/dev/null
  # shellcheck disable=SC2086
  printf '%-24s %s\n' "$label" "$(taskset -c "$load_cpus" "$load" --port "$ports" --tokens-file "$tokens" \
    --mode game --clients "$clients" --seconds "$duration" $put)"
}

echo "PUT state, $clients clients as $players players, a new connection per request, ${duration}s each;"
echo "servers on CPUs [$server_cpus], PostgreSQL on $pg_cpus, load on $load_cpus"

start_servers "$work/bench.sqlite3" 1
sign_in "$work/sqlite.tokens"
measure "sqlite, 1 server" "$work/sqlite.tokens"
stop_servers

taskset -c "$pg_cpus" "$root/scripts/test-postgres" start "$work/postgres" fsync=on full_page_writes=on \
  synchronous_commit=off shared_buffers=256MB >/dev/null
maintenance=$(cat "$work/postgres/address")
psql -q "$maintenance" -c "CREATE DATABASE bench"
database=$(echo "$maintenance" | sed 's|/postgres?|/bench?|')
for count in 1 2 3; do
  start_servers "$database" "$count"
  [ "$count" -gt 1 ] || sign_in "$work/postgres.tokens"
  measure "postgres, $count server(s)" "$work/postgres.tokens"
  stop_servers
done
