#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the committed .clang-format says; with --fix,
# formats the ones that are not. Exit 1 (listing them) when files differ and --fix was not given.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed" >&2; exit 1; }
differ=()
while IFS= read -r -d '' file; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then differ+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#differ[@]} -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
  "$format" --style=file -i "${differ[@]}"
  echo "check-format: formatted ${#differ[@]} files"
  exit 0
fi
printf 'check-format: not formatted as .clang-format says:\n' >&2
printf '  %s\n' "${differ[@]}" >&2
printf 'run tools/check-format.sh --fix\n' >&2
exit 1
