#!/usr/bin/env bash
# The executable's smoke test: zr5 --frames on a copy of the staged sample package, its server list served
# by zr5-serve on a free port. Passes when zr5 exits 0, the scripts' Main ran, the sample's fight got its head
# bars and pop-up canvases, and the main road logged no error and no missing template.
#
#   smoke_test.sh ZR5 ZR5_SERVE SAMPLE_PACKAGE SAMPLE_SERVER
set -euo pipefail
zr5=$1 serve=$2 package=$3 server_folder=$4

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "smoke test: $*" >&2
  for log in "$work"/*.out; do
    [ -f "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

# Port 0 for both servers: each takes a free port, and zr5-serve names them once they listen (the account
# API's server list names the game server's).
"$serve" "$server_folder" --port 0 --game-port 0 >"$work/serve.out" 2>&1 &
server=$!
port=""
for ((i = 0; i < 200; i++)); do
  # The server's shell may not have made its log yet.
  port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/serve.out" 2>/dev/null || true)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || fail "zr5-serve ended before it listened"
  sleep 0.05
done
[ -n "$port" ] || fail "zr5-serve named no port within 10 s"

cp -r "$package" "$work/package"
config="$work/package/assets/Android/config.txt"
grep -q '^server_link=' "$config" || fail "the sample's config.txt names no server_link"
sed -i "s|^server_link=.*|server_link=127.0.0.1:$port/serverlist.json|" "$config"
sed -i "s|^sdk_server_link=.*|sdk_server_link=http://127.0.0.1:$port/api.php|" "$config"

status=0
"$zr5" --package "$work/package" --data "$work/data" --frames 30 >"$work/zr5.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "zr5 --frames 30 exited with $status"
grep -q 'zr5 sample: Main' "$work/zr5.out" || fail "the scripts' Main did not run"
grep -q "the scripts' Main has run; 30 more frames" "$work/zr5.out" || fail "no frames after Main"
grep -q 'zr5 sample: fighter 101 has its head bar' "$work/zr5.out" || fail "the fight showed no head bar"
grep -q 'zr5 sample: fighter 201 has its pop-up canvas' "$work/zr5.out" || fail "the fight showed no pop-up canvas"
if grep -n -e 'load prefab error' -e '\[error\]' "$work/zr5.out" >"$work/errors.out"; then
  fail "the main road logged errors: $(head -n 5 "$work/errors.out")"
fi
echo "smoke test: zr5 reached the scripts' Main and stepped 30 more frames"
