#!/usr/bin/env bash
# Runs the libFuzzer targets of the native build (tests/native).
#   run_fuzz.sh smoke NATIVE_BUILD NAME RUNS
#       one target, fixed seed and number of runs, from its seed corpus; new inputs go to
#       a scratch folder that is emptied first, so every test run does the same
#   run_fuzz.sh long NATIVE_BUILD SECONDS [NAME...]
#       every target (or those named) in parallel for SECONDS each; the corpus grown in
#       NATIVE_BUILD/fuzz/corpus/NAME is kept for the next run, findings land in
#       NATIVE_BUILD/fuzz/findings/NAME/; prints the runs and findings of each target
# The sanitizers stop a target at its first report (ASAN_OPTIONS/UBSAN_OPTIONS below).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SEEDS="$HERE/corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1:max_allocation_size_mb=1536}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# An input that takes this long is a hang, and a finding.
TIMEOUT=10

mode="${1:-}"
native="${2:-}"
if [ -z "$mode" ] || [ -z "$native" ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi

case "$mode" in
  smoke)
    name="$3"; runs="$4"
    work="$native/fuzz-smoke/$name"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    exec "$native/fuzz_$name" -seed=1 -runs="$runs" -timeout="$TIMEOUT" \
      -artifact_prefix="$work/" "$work/corpus" "$SEEDS/$name"
    ;;
  long)
    seconds="$3"
    shift 3
    if [ $# -gt 0 ]; then
      names=("$@")
    else
      mapfile -t names < "$native/fuzz-targets.txt"
    fi
    out="$native/fuzz"
    pids=()
    for name in "${names[@]}"; do
      [ -n "$name" ] || continue
      mkdir -p "$out/corpus/$name" "$out/findings/$name"
      "$native/fuzz_$name" -max_total_time="$seconds" -timeout="$TIMEOUT" -print_final_stats=1 \
        -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" "$SEEDS/$name" \
        > "$out/$name.log" 2>&1 &
      pids+=("$!")
    done
    echo "[fuzz] ${#pids[@]} targets for ${seconds} s each; logs in $out" >&2
    failed=0
    for pid in "${pids[@]}"; do
      wait "$pid" || failed=1
    done
    printf '%-14s %12s %8s %9s  %s\n' target runs corpus findings log
    for name in "${names[@]}"; do
      [ -n "$name" ] || continue
      runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log" | tail -1)"
      corpus="$(find "$out/corpus/$name" -type f | wc -l)"
      findings="$(find "$out/findings/$name" -type f | wc -l)"
      [ "$findings" -eq 0 ] || failed=1
      printf '%-14s %12s %8s %9s  %s\n' "$name" "${runs:-?}" "$corpus" "$findings" "$out/$name.log"
    done
    exit "$failed"
    ;;
  *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
