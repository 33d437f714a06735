#!/usr/bin/env bash
# Two zr5 processes on one data folder, against the real executable on a copy of the staged sample
# package (its server list served by zr5-serve on a free port). Started together on a fresh folder, one
# runs and the other is refused at once with status 3 and says why; the folder the first one left is
# whole (every packaged file there with its digest record) and boots again. A zr5 started while another
# runs on the folder is refused and names that process; once it has ended, the next start runs.
#
#   two_processes_test.sh ZR5 ZR5_SERVE SAMPLE_PACKAGE SAMPLE_SERVER
set -euo pipefail
zr5=$1 serve=$2 package=$3 server_folder=$4

work=$(mktemp -d)
server="" held=""
cleanup() {
  for pid in $held $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "two processes test: $*" >&2
  for log in "$work"/*.out; do
    [ -f "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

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
sed -i "s|^server_link=.*|server_link=127.0.0.1:$port/serverlist.json|" "$work/package/assets/Android/config.txt"

run() { "$zr5" --package "$work/package" --data "$1" "${@:2}"; }

# The folder a finished extraction leaves: every packaged file there, recorded with its digest.
whole() {
  local data=$1/zr5 name md5
  [ -f "$data/extract.txt" ] || fail "no extraction marker in $data"
  while IFS='|' read -r name md5; do
    [ -n "$name" ] || continue
    case "$name" in *.bin) continue ;; esac
    [ -f "$data/$name" ] || fail "$name is missing from $data"
    [ "$(md5sum <"$data/$name" | cut -d' ' -f1)" = "$md5" ] || fail "$name is not the packaged file"
    grep -q "\"${name}_md5\":\"$md5\"" "$data/custom_prefs.json" || fail "no record of $name"
  done <"$work/package/assets/Android/packlist.txt"
  [ -f "$data/lua/md5.txt" ] || fail "the scripts are missing from $data"
}

for round in 1 2 3; do
  data="$work/data$round"
  run "$data" --frames 30 >"$work/first$round.out" 2>&1 &
  a=$!
  run "$data" --frames 30 >"$work/second$round.out" 2>&1 &
  b=$!
  sa=0 sb=0
  wait "$a" || sa=$?
  wait "$b" || sb=$?
  [ "$(printf '%s\n' "$sa" "$sb" | sort | tr '\n' ' ')" = "0 3 " ] ||
    fail "round $round: the two exited with $sa and $sb, not one 0 and one 3"
  refused="$work/first$round.out"
  [ "$sa" -eq 3 ] || refused="$work/second$round.out"
  # Its holder's id, unless the holder had not written it yet.
  grep -Eq "is in use by another zr5( \(process [0-9]+\))?; only one can use it at a time" "$refused" ||
    fail "round $round: the refused one did not say why"
  if grep -q "zr5 sample: Main" "$refused"; then fail "round $round: the refused one ran the scripts"; fi
  whole "$data"
  run "$data" --frames 0 >"$work/again$round.out" 2>&1 || fail "round $round: the folder does not boot again"
done

# A zr5 that runs on (no --frames) holds the folder until it ends.
# Started directly, so that $! is the zr5 process itself.
"$zr5" --package "$work/package" --data "$work/held" >"$work/held.out" 2>&1 &
held=$!
for ((i = 0; i < 600; i++)); do
  grep -q "zr5 sample: Main" "$work/held.out" && break
  kill -0 "$held" 2>/dev/null || fail "the long-running zr5 ended early"
  sleep 0.05
done
grep -q "zr5 sample: Main" "$work/held.out" || fail "the long-running zr5 did not reach Main"
status=0
run "$work/held" --frames 0 >"$work/beside.out" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "a zr5 beside a running one exited with $status"
grep -q "in use by another zr5 (process $held)" "$work/beside.out" || fail "the holder was not named"
kill -TERM "$held"
wait "$held" || true
held=""
run "$work/held" --frames 0 >"$work/after.out" 2>&1 || fail "the folder stayed locked after its holder ended"
whole "$work/held"
echo "two processes test: one zr5 at a time on a data folder; the folder stays whole"
