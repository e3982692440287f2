#!/usr/bin/env bash
# Runs every fuzz target (tests/fuzz) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, SECONDS seconds each (default 60):
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds with clang into build-fuzz/ (KUVO_FUZZ_BUILD_DIR to change it),
# installing clang and libFuzzer from Debian when they are missing. Each
# target starts from its seed corpus (tests/fuzz/corpus/<target>) and keeps
# what it learns in build-fuzz/fuzz-corpus/<target>; an input that fails is
# written to build-fuzz/fuzz-crashes/<target>/ and each target's output to
# build-fuzz/fuzz-logs/<target>.log (KUVO_FUZZ_LOG_DIR to change it). Copy
# such an input into tests/fuzz/regressions/<target>/ once it is mended: the
# normal build then replays it as a test. Exits 1 when any target failed.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KUVO_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${1:-60}"
shift || true

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKUVO_FUZZ=ON -DKUVO_BUILD_TESTS=OFF -DKUVO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target kuvo_fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$top"/tests/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# Qt's own leaks at exit are not ours; a finding stops the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

failed=0
summary=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  crashes="$build/fuzz-crashes/$target"
  log="${KUVO_FUZZ_LOG_DIR:-$build/fuzz-logs}/$target.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  echo "== $target: $seconds s"
  status=0
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$top/tests/fuzz/corpus/$target" \
    >"$log" 2>&1 || status=$?
  executions="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
  found="$(find "$crashes" -type f | wc -l)"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    summary+=("$target: FAILED after ${executions:-?} executions ($found inputs in $crashes, log $log)")
  else
    summary+=("$target: ${executions:-?} executions in $seconds s, no failure")
  fi
  echo "${summary[-1]}"
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
