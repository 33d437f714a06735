#!/usr/bin/env bash
# 64 KiB game-server messages into Lua beside the same messages stopping at the C++ side: each in a process
# of its own (the peak resident memory is the process's), and the Lua figures as ratios to their C++
# anchor. Usage: tools/bench-messages.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-3}"
bench="$build/bench/zr5_bench_network_bench"
if [ ! -x "$bench" ]; then
  echo "missing $bench: build first (cmake --build $build)" >&2
  exit 1
fi

# One run of BM_LargeMessages/<arg>: "<messages per second> <peak MiB>".
measure() {
  "$bench" --benchmark_filter="BM_LargeMessages/$1/" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i } next }
             { print $col["msgs_per_s"], $col["peak_MiB"] }'
}

# The median of each figure over `runs` runs, the two sides interleaved.
cpp=() lua=()
for _ in $(seq "$runs"); do
  cpp+=("$(measure 0)")
  lua+=("$(measure 1)")
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpp_rate=$(printf '%s\n' "${cpp[@]}" | awk '{ print $1 }' | median)
cpp_peak=$(printf '%s\n' "${cpp[@]}" | awk '{ print $2 }' | median)
lua_rate=$(printf '%s\n' "${lua[@]}" | awk '{ print $1 }' | median)
lua_peak=$(printf '%s\n' "${lua[@]}" | awk '{ print $2 }' | median)

printf 'C++ side  %8.0f messages/s  peak %6.1f MiB\n' "$cpp_rate" "$cpp_peak"
printf 'into Lua  %8.0f messages/s  peak %6.1f MiB\n' "$lua_rate" "$lua_peak"
awk -v a="$lua_peak" -v b="$cpp_peak" 'BEGIN { printf "peak      %8.2f  (Lua / C++ side; aim: at most 1.30)\n", a / b }'
awk -v a="$lua_rate" -v b="$cpp_rate" 'BEGIN { printf "rate      %8.2f  (Lua / C++ side)\n", a / b }'
