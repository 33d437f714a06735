#!/usr/bin/env bash
# Warm start-up: the wall time of `zr5 --frames 0` (boot to the scripts' Main, then exit) on the sample
# package whose data folder is extracted already, with the data folder as extracted and with 10,000 more
# recorded files in it. Prints the median of RUNS interleaved runs of each, and their ratio.
# Usage: tools/bench-startup.sh [build-folder] [runs] [cpus]; files go to $ZR5_BENCH_DIR or
# ./zr5-bench-files (on disk: the records' writes are part of what is measured).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)" runs="${2:-9}" cpus="${3:-2-5}"
base="${ZR5_BENCH_DIR:-$PWD/zr5-bench-files}/startup"
rm -rf "$base"
mkdir -p "$base"
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$base"' EXIT

# The sample's server list, on a free port, named by a copy of the package.
mkdir "$base/server"
"$build/tools/serve/zr5-serve" "$build/sample-server" --port 0 --game-port 0 >"$base/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q 'serving' "$base/server.out" && break; sleep 0.05; done
port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$base/server.out")
[ -n "$port" ] || { echo "zr5-serve did not start" >&2; exit 1; }
cp -rL "$build/sample-package" "$base/package"
sed -i "s|127.0.0.1:18530|127.0.0.1:$port|" "$base/package/assets/Android/config.txt"

run() { taskset -c "$cpus" "$build/app/zr5" --package "$base/package" --data "$1" --frames 0 >/dev/null 2>&1; }

# Both data folders are extracted by a first start; the second gets 10,000 files and their records.
run "$base/plain"
run "$base/large"
python3 - "$base/large/zr5" <<'EOF'
import hashlib, json, os, sys
data = sys.argv[1]
prefs_path = os.path.join(data, "custom_prefs.json")
prefs = json.load(open(prefs_path))
for i in range(10000):
    name = "extra/f%02d/file%05d.bytes" % (i % 100, i)
    body = ("file %d\n" % i).encode() * 20
    os.makedirs(os.path.dirname(os.path.join(data, name)), exist_ok=True)
    with open(os.path.join(data, name), "wb") as f:
        f.write(body)
    prefs[name + "_md5"] = hashlib.md5(body).hexdigest()
with open(prefs_path, "w") as f:
    json.dump(prefs, f)
EOF
run "$base/plain"
run "$base/large"

# Interleaved runs, wall time in milliseconds.
: >"$base/plain.ms"
: >"$base/large.ms"
for _ in $(seq "$runs"); do
  for which in plain large; do
    start=$(date +%s%N)
    run "$base/$which"
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >>"$base/$which.ms"
  done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }
plain=$(median "$base/plain.ms")
large=$(median "$base/large.ms")
echo "warm start to Main, --frames 0, sample data folder:        $plain ms (median of $runs; aim: <= 30)"
echo "warm start to Main, --frames 0, with 10,000 more files:    $large ms (median of $runs)"
awk -v p="$plain" -v l="$large" 'BEGIN { printf "ratio 10,000 files / sample: %.2f (aim: <= 1.10)\n", l / p }'
