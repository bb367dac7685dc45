#!/bin/sh
# Load tests of the development server on loopback (server pinned to two cores):
#   1. wrk, kept-alive connections: GET /api/v2/users/me and PUT /api/v2/users/default/state
#      (a ten-line state, ten_lines.form);
#   2. the game's pattern (devserver-load, game mode): CLIENTS concurrent clients, each opening a new
#      connection per request, for the same two requests; then the same GET against nginx serving
#      a static reply of the same size on the same cores (the ceiling), and the ratio of the two;
#   3. slow connections (devserver-load, slow mode): IDLE silent, KEEPALIVE idle kept-alive and
#      TRICKLE connections sending a header byte per second, while a probe client sends a request
#      every 10 ms on a new connection.
# Every run is bounded by DURATION and talks to 127.0.0.1 only. The servers listen on free ports:
# the development server picks its own, nginx gets one found free just before it starts. Load goes
# only to a port that the started process itself is seen listening on; when a server did not
# start, the script stops.
# Usage: bench/server/run.sh [idlerig-devserver [devserver-load]]
#   (default: build/release/server/idlerig-devserver and build/release/bench/server/devserver-load)
# Environment: SERVER_CPUS (default 0,1), LOAD_CPUS (default 2-5), DURATION (seconds, default 10),
#   CONNECTIONS (wrk, default 8), CLIENTS (default 64), IDLE (64), KEEPALIVE (128), TRICKLE (64),
#   ONLY (wrk, game, ceiling or slow: run just that part), NGINX (default nginx from PATH or
#   /usr/sbin/nginx; Debian's nginx-light).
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
only=${ONLY:-}
nginx=${NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}

work=$(mktemp -d)
pid=
nginx_pid=
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill -TERM "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The loopback TCP port process $1 listens on, waiting up to five seconds; empty when none.
listening_port() {
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || return 0
    found=$(ss -Hltnp 2>/dev/null | grep "pid=$1," | awk '{print $4}' | sed -n 's/^127\.0\.0\.1:\([0-9]*\)$/\1/p' | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
}

# A loopback port nobody listens on right now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

taskset -c "$server_cpus" "$server" --db "$work/bench.sqlite3" --host 127.0.0.1 --port 0 --log-level warn \
  >"$work/server.log" 2>&1 &
pid=$!
port=$(listening_port "$pid")
if [ -z "$port" ]; then
  echo "the development server did not start; not sending any load" >&2
  cat "$work/server.log" >&2
  exit 1
fi
base=http://127.0.0.1:$port
curl -sf "$base/api/v2/users/server_time" >/dev/null || { echo "the development server does not answer on $port" >&2; exit 1; }

config=$root/config/idlerig.json
id=$(sed -n 's/.*"client_id": *"\([^"]*\)".*/\1/p' "$config" | head -1)
secret=$(sed -n 's/.*"client_secret": *"\([^"]*\)".*/\1/p' "$config" | head -1)
token=$(curl -sf -X POST "$base/api/v2/users/sign_in" \
  --data-urlencode "device_uuid=bench-device" --data-urlencode "client_id=$id" \
  --data-urlencode "client_secret=$secret" --data-urlencode "platform=android" |
  sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "sign-in failed" >&2; exit 1; }

export TOKEN="$token" BENCH_DIR="$here"
echo "server on CPUs $server_cpus (port $port), load on CPUs $load_cpus, ${duration}s each"
if [ -z "$only" ] || [ "$only" = wrk ]; then
  echo "wrk, $connections kept-alive connections: GET /api/v2/users/me"
  taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$here/me.lua" \
    "$base/api/v2/users/me" | grep -E "RESULT|Non-2xx"
  echo "wrk, $connections kept-alive connections: PUT /api/v2/users/default/state (ten lines)"
  taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$here/put_state.lua" \
    "$base/api/v2/users/default/state" | grep -E "RESULT|Non-2xx"
fi
game_result=
if [ -z "$only" ] || [ "$only" = game ] || [ "$only" = ceiling ]; then
  echo "game pattern, $clients clients, a new connection per request: GET /api/v2/users/me"
  game_result=$(taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode game --clients "$clients" \
    --seconds "$duration")
  echo "$game_result"
fi
if [ -z "$only" ] || [ "$only" = game ]; then
  echo "game pattern, $clients clients, a new connection per request: PUT /api/v2/users/default/state"
  taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode game --clients "$clients" \
    --seconds "$duration" --method PUT --path /api/v2/users/default/state --body-file "$here/ten_lines.form"
fi
if [ -z "$only" ] || [ "$only" = ceiling ] || [ "$only" = game ]; then
  if [ ! -x "$nginx" ]; then
    echo "no nginx ($nginx): install Debian's nginx-light for the ceiling" >&2
  else
    # The same reply body as the development server's, served as a file.
    mkdir -p "$work/nginx/www" "$work/nginx/temp"
    curl -sf -H "Authorization: Bearer $token" "$base/api/v2/users/me" >"$work/nginx/www/me.json"
    # nginx's workers may run as another user (www-data when started as root): they may pass
    # through the folders and read the reply, nothing else.
    chmod 711 "$work" "$work/nginx"
    chmod 755 "$work/nginx/www"
    chmod 644 "$work/nginx/www/me.json"
    mark=$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')
    nginx_port=$(free_port)
    cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path $work/nginx/temp;
    proxy_temp_path $work/nginx/temp;
    fastcgi_temp_path $work/nginx/temp;
    uwsgi_temp_path $work/nginx/temp;
    scgi_temp_path $work/nginx/temp;
    server {
        listen 127.0.0.1:$nginx_port;
        location = /api/v2/users/me {
            default_type application/json;
            add_header X-Bench-Mark $mark;
            alias $work/nginx/www/me.json;
        }
    }
}
CONF
    taskset -c "$server_cpus" "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/error.log" &
    nginx_pid=$!
    seen=$(listening_port "$nginx_pid")
    answer=$(curl -sf -D - -o /dev/null "http://127.0.0.1:$nginx_port/api/v2/users/me" 2>/dev/null |
      tr -d '\r' | sed -n 's/^X-Bench-Mark: //p')
    if [ "$seen" != "$nginx_port" ] || [ "$answer" != "$mark" ]; then
      echo "nginx did not start on port $nginx_port; not sending it any load" >&2
      cat "$work/nginx/error.log" >&2
      exit 1
    fi
    echo "ceiling: nginx $("$nginx" -v 2>&1 | sed 's/.*\///'), a static reply of $(wc -c <"$work/nginx/www/me.json") bytes, same CPUs, same clients"
    ceiling_result=$(taskset -c "$load_cpus" "$load" --port "$nginx_port" --token "$token" --mode game \
      --clients "$clients" --seconds "$duration")
    echo "$ceiling_result"
    kill -TERM "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    nginx_pid=
    rate() { echo "$1" | sed -n 's/.*requests_per_second=\([0-9.]*\).*/\1/p'; }
    p99() { echo "$1" | sed -n 's/.*p99_ms=\([0-9.]*\).*/\1/p'; }
    awk -v a="$(rate "$game_result")" -v b="$(rate "$ceiling_result")" -v p="$(p99 "$game_result")" \
      'BEGIN { if (b > 0) printf "RATIO devserver/nginx requests per second %.2f (goal >= 0.60), devserver p99 %.3f ms (goal < 10)\n", a / b, p }'
  fi
fi
if [ -z "$only" ] || [ "$only" = slow ]; then
  echo "slow connections ($idle silent, $keepalive idle kept-alive, $trickle trickling a byte a second)" \
    "and a probe every 10 ms: GET /api/v2/users/me"
  taskset -c "$load_cpus" "$load" --port "$port" --token "$token" --mode slow --idle "$idle" \
    --keepalive "$keepalive" --trickle "$trickle" --seconds "$duration"
fi
