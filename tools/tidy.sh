#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over the C++ files of a configured build's
# compile_commands.json: the libraries, the executable, the tools and the tests by default (tests/ has a
# .clang-tidy of its own), or the files and the folders given. Exit 1 (listing the findings) when clang-tidy finds anything.
#
#   tools/tidy.sh                  every file of build/ outside bench/ and fuzz/
#   tools/tidy.sh -j 3 ui network  only the files under ui/ and network/, three at a time
#   tools/tidy.sh ui/text/chat_lua.cpp   one file
#   tools/tidy.sh -p build-werror  the files of another build folder
#
# Slow (seconds per file): it runs one clang-tidy per core unless -j says fewer. The build folder needs no
# build, only its configuration, unless a file includes generated headers (the tests' protobuf fixtures).
set -euo pipefail
cd "$(dirname "$0")/.."
tidy=${CLANG_TIDY:-clang-tidy}
jobs=$(nproc)
build=build
while getopts "j:p:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    p) build=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is not installed (tools/install-deps.sh)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json; configure first" >&2; exit 1; }

list='
import json, os, sys
root, build = os.getcwd(), os.path.relpath(os.path.abspath(sys.argv[1]))
wanted = [os.path.normpath(f) for f in sys.argv[2:]]
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    # Sources outside the tree and generated ones are not ours to check.
    if path.startswith("..") or path.startswith(build + "/") or path in seen:
        continue
    if wanted:
        if not any(path == f or path.startswith(f + "/") for f in wanted):
            continue
    elif path.split("/")[0] in ("bench", "fuzz"):
        continue
    seen.add(path)
    print(path)
'
files=$(python3 -c "$list" "$build" "$@")
[ -n "$files" ] || { echo "tidy: no files to check" >&2; exit 1; }

# Findings in the tree's own headers count; those of the system's and third-party headers do not.
headers="^$(pwd)/(app|baking|core|engine|fight|foundation|network|resources|skill|startup|tests|tools|ui|view)/"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "tidy: $(wc -l <<<"$files") files, $jobs at a time"
# Each file's findings go to a file of their own, so parallel runs do not mix their lines.
xargs -P "$jobs" -I{} sh -c \
  '"$0" -p "$1" --quiet --header-filter="$3" "$4" >"$2/$(printf %s "$4" | tr / _).txt" 2>&1 || true' \
  "$tidy" "$build" "$out" "$headers" {} <<<"$files"
# A header's findings come once from each file that includes it: each is listed once.
findings=$(cat "$out"/*.txt | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):|^Error while processing' | sort -u || true)
if [ -z "$findings" ]; then
  echo "tidy: no findings"
  exit 0
fi
printf '%s\n' "$findings"
cat "$out"/*.txt >"$build/tidy.log"
echo "tidy: $(wc -l <<<"$findings") findings; with their notes in $build/tidy.log" >&2
exit 1
