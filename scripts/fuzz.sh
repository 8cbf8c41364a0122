#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each from its committed
# corpus in tests/fuzz/corpus/<target>/ for a fixed time.
#
#   scripts/fuzz.sh                          every target for 60 s, two at a time (CI)
#   scripts/fuzz.sh --minutes 60             every target for an hour
#   scripts/fuzz.sh --jobs 4 receive modem   some targets, four at a time
#   scripts/fuzz.sh --make-seeds             writes the seed corpora again (regress-* files stay)
#
# A crash, a sanitizer report, a leak of the program's own, a hang of more than 5 s
# or an allocation of more than 2 GB fails the run: the target's log and its
# reproducer (hex and base64) are printed, and the reproducer is kept in
# build-fuzz/findings/<target>/. Each target's executions and coverage are printed
# at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=60
jobs=2
make_seeds=0
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --minutes) seconds=$(($2 * 60)); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --make-seeds) make_seeds=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

"$top/scripts/install-deps.sh" --fuzz
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKRVN_FUZZ=ON -DKRVN_BENCHMARKS=OFF >/dev/null
build_targets=(fuzz_all)
((make_seeds)) && build_targets+=(picture_fixtures)   # the test pictures join the picture seeds
cmake --build "$build" --target "${build_targets[@]}" -j"$(nproc)"

corpus_root=$top/tests/fuzz/corpus
export LSAN_OPTIONS=suppressions=$top/tests/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

if ((make_seeds)); then
  for dir in "$corpus_root"/*/; do
    [ -d "$dir" ] && find "$dir" -type f ! -name 'regress-*' -delete
  done
  "$build/bin/fuzz_seeds" "$corpus_root" "$build/fixtures/pictures"
  for dir in "$corpus_root"/*/; do echo "$(basename "$dir"): $(find "$dir" -type f | wc -l) inputs"; done
  exit 0
fi

if ((${#targets[@]} == 0)); then
  for source in "$top"/tests/fuzz/targets/*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
  done
fi

work=$build/fuzz-work
findings=$build/findings
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"

# One target: its own fresh corpus folder first (new inputs go there), the committed one second.
run_target() {
  local name=$1 log=$work/$1.log
  local corpus=$corpus_root/$name fresh=$work/$1-corpus
  mkdir -p "$fresh" "$findings/$name"
  local dirs=("$fresh")
  [ -d "$corpus" ] && dirs+=("$corpus")
  local status=0
  timeout --kill-after=30 $((seconds + 300)) "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=5 \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$name/" \
    "${dirs[@]}" >"$log" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

running=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/bin/fuzz_$name" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  echo "fuzz_$name: ${seconds} s"
  run_target "$name" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '\n%-14s %-8s %12s %8s %8s  %s\n' target result executions cov ft corpus
for name in "${targets[@]}"; do
  log=$work/$name.log
  status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  result=ok
  if [ "$status" != 0 ]; then
    result=FAILED
    failed=1
  fi
  printf '%-14s %-8s %12s %8s %8s  %s\n' "$name" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
done

if ((failed)); then
  for name in "${targets[@]}"; do
    [ "$(cat "$work/$name.status" 2>/dev/null || echo 1)" = 0 ] && continue
    echo
    echo "==================== fuzz_$name failed: its log ===================="
    tail -n 150 "$work/$name.log"
    for artifact in "$findings/$name"/*; do
      [ -f "$artifact" ] || continue
      echo "---- reproducer $(basename "$artifact") ($(stat -c %s "$artifact") bytes), kept at $artifact"
      xxd "$artifact" | head -n 64
      echo "---- base64"
      head -c 65536 "$artifact" | base64 -w 100
      echo "---- replay: $build/bin/fuzz_$name $artifact"
    done
  done
  exit 1
fi
