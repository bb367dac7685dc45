#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed set to another folder and plays
# the installed game there for a short while, headless, against the installed development server:
# the programs find their configuration and assets beside themselves, not in the source or build
# tree. Arguments: the build folder and the source folder.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/elsewhere"
prefix=$work/elsewhere
# No program holds the source folder as a path to look in (file names of the build's own records,
# such as the sanitizers', may mention it).
for program in idlerig idlerig-save idlerig-economy-report idlerig-devserver; do
  if strings "$prefix/bin/$program" | grep -qxF -e "$source" -e "$source/"; then
    echo "installed_game: $program holds the source folder $source" >&2
    exit 1
  fi
done

"$prefix/bin/idlerig-devserver" --db "$work/game.sqlite3" --port 0 >"$work/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 200); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "installed_game: the installed development server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

IDLERIG_DATA_DIR="$work/data" "$prefix/bin/idlerig" --headless --autoplay --fast-forward --seconds 60 \
  --server "http://127.0.0.1:$port" >"$work/out.txt"
cat "$work/out.txt"
grep -q '^ played ' "$work/out.txt"
# The save tool finds the pass phrase in the installed configuration.
echo '{"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":3}]}' >"$work/record.json"
"$prefix/bin/idlerig-save" encode "$work/record.json" "$work/default_saves" >/dev/null
"$prefix/bin/idlerig-save" check "$work/default_saves"
"$prefix/bin/idlerig-economy-report" --days 0.1 --svg "" >/dev/null
