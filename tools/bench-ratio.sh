#!/usr/bin/env bash
# Shared by the tools/bench-*.sh scripts: runs one benchmark program pinned to a few processors with
# repetitions, and prints the median time of each benchmark and, for each "zr5 anchor" pair, the ratio of
# medians (zr5 / anchor). The machine is shared and loaded: medians of repetitions, pinned, say little
# about a single run. Usage: bench-ratio.sh PROGRAM RUNS CPUS "zr5-name anchor-name aim" ... (an aim that is
# not a number is printed as a label).
set -euo pipefail
program="$1" runs="$2" cpus="$3"
shift 3
csv="$(mktemp)"
trap 'rm -f "$csv"' EXIT
taskset -c "$cpus" "$program" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_color=false 2>/dev/null >"$csv"
# "name_median  time unit  cpu unit  iterations  counters...": the medians, in milliseconds.
medians=$(awk '$1 ~ /_median$/ { n = $1; sub(/_median$/, "", n); t = $2; if ($3 == "us") t /= 1000;
                                 if ($3 == "s") t *= 1000; print n, t }' "$csv")
echo "$medians" | awk '{ printf "%-60s %10.1f ms (median of '"$runs"')\n", $1, $2 }'
grep '_median' "$csv" | grep -o 'peak_rss_growth_MiB=[0-9.]*[kMG]*' | sed 's/^/memory (median): /' || true
for pair in "$@"; do
  read -r mine anchor aim <<<"$pair"
  echo "$medians" | awk -v m="$mine" -v a="$anchor" -v aim="$aim" '
    $1 == m { x = $2 } $1 == a { y = $2 }
    END { if (x && y) printf "ratio %-40s %6.2f  beside %s (%s%s)\n", m, x / y, a,
                             aim ~ /^[0-9.]+$/ ? "aim: " : "", aim }'
done
