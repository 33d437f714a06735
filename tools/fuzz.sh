#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# a build folder of their own, then runs each for a while from its seeds: the committed ones in
# fuzz/seeds/<target>/, and bundles, archives, pose clips, templates, clips and images taken or packed from
# the tests' fixtures and the sample (tests/data/, sample/). A run that finds a fault stops with the
# failing input in <build>/fuzz/findings/ and the script fails.
#
# Usage: tools/fuzz.sh [seconds per target] [target...]   (default 20 s, every target)
# Environment: FUZZ_BUILD (default build-fuzz), FUZZ_JOBS (default: nproc), CXX/CC (default clang++-14,
# clang-14 or plain clang++/clang).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

seconds="${1:-20}"
shift || true
build="${FUZZ_BUILD:-build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"
all=(ini config update_lists archive unwrap bundle byte_buffer frames server_list login_lists digest_records
  protobuf template audio_clip font image pose_clip chat part_texture)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

pick() { for c in "$@"; do if command -v "$c" >/dev/null; then echo "$c"; return; fi; done; }
cxx="${CXX:-$(pick clang++-14 clang++)}"
cc="${CC:-$(pick clang-14 clang)}"
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "fuzz.sh: clang is needed (apt-get install clang libclang-rt-dev)" >&2
  exit 1
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DZR5_FUZZ=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target zr5_fuzz zr5-pack

# Seeds packed or copied from the tests' fixtures and the sample, made once per build folder (again when
# this list of them changes: the marker names its version).
seeds="$build/fuzz/packed-seeds"
if [ ! -f "$seeds/.made-2" ]; then
  rm -rf "$seeds" "$seeds.tmp"
  mkdir -p "$seeds.tmp"/{bundle,archive,unwrap,ini,config,template,audio_clip,font,image,pose_clip}
  pack="$build/tools/pack/zr5-pack"
  for folder in tests/data/resources/bundles/*/; do
    "$pack" "$folder" -o "$seeds.tmp/bundle/$(basename "$folder").ab" >/dev/null
  done
  "$pack" --manifest tests/data/resources/manifest.txt -o "$seeds.tmp/bundle/manifest.ab" >/dev/null
  "$pack" --archive tests/data/pack/folder -o "$seeds.tmp/unwrap/folder.bin" >/dev/null
  zstd -q -d -c "$seeds.tmp/unwrap/folder.bin" >"$seeds.tmp/archive/folder.records"
  cp tests/data/config/full_config.txt "$seeds.tmp/ini/"
  cp tests/data/config/full_config.txt "$seeds.tmp/config/"
  i=0
  while IFS= read -r -d '' file; do
    cp "$file" "$seeds.tmp/template/$((i++)).json"
  done < <(find tests/data/ui tests/data/startup sample/resources sample/bundles \( -name '*.json' -o -name '*.prefab' \) \
    ! -name '*.QVAni.json' -print0)
  cp tests/data/audio/*.ogg "$seeds.tmp/audio_clip/"
  # The tests' and the sample's font (Debian's fonts-dejavu-core) when it is there.
  font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  [ -f "$font" ] && cp "$font" "$seeds.tmp/font/"
  cp sample/assets/Android/loading/*.png tests/data/resources/bundles/common/assets/res/atlas/common.png \
    "$seeds.tmp/image/"
  for clip in sample/bundles/fight/assets/res/rolemodels/char/*/*.QVAni.json; do
    "$pack" --clip "$clip" -o "$seeds.tmp/pose_clip/$(basename "$clip" .json)" >/dev/null
  done
  touch "$seeds.tmp/.made-2"
  mv "$seeds.tmp" "$seeds"
fi

# Leaks inside third-party libraries (fuzz/lsan.supp) are not faults of ours.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failed=()
for t in "${targets[@]}"; do
  bin="$build/fuzz/zr5_fuzz_$t"
  corpus="$build/fuzz/corpus/$t"
  findings="$build/fuzz/findings/$t"
  mkdir -p "$corpus" "$findings"
  case "$t" in
    bundle | archive | unwrap | template | audio_clip | image | pose_clip | part_texture) max_len=65536 ;;
    font) max_len=1048576 ;;  # the seed font is 740 KiB
    *) max_len=4096 ;;
  esac
  # Player texts lay out in bounded time: a chat input that takes more than two seconds is a fault.
  timeout=10
  [ "$t" = chat ] && timeout=2
  dirs=("$corpus")
  for d in "fuzz/seeds/$t" "$seeds/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  echo "== $t: ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}" \
      >"$build/fuzz/$t.log" 2>&1; then
    tail -n 40 "$build/fuzz/$t.log"
    failed+=("$t")
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+ *DONE" "$build/fuzz/$t.log" | tail -n 2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: faults found by: ${failed[*]} (inputs in $build/fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds}s each without a fault"
