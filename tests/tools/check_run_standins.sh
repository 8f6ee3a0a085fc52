#!/usr/bin/env bash
# What `./polar run` runs after its build, in the suite's own session: bad arguments are
# refused once (not once per stand-in) and before either player starts; a run that is
# refused or fails leaves no picture of an earlier run in the output folder; a bridged run
# (64-bit) pictures only what Wine can show.
#   check_run_standins.sh RUN_STANDINS BUILD DIST
# Exit 0 passed, 1 failed.
set -uo pipefail

SCRIPT=$1 BUILD=$2 DIST=$3
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
OUT="$WORK/out"
FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# A WAV file of 24-bit samples, which the stand-ins do not take: RIFF, "fmt " (PCM, mono,
# 8000 Hz, 3 bytes a frame), "data" with one frame.
printf 'RIFF\x27\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\xc0\x5d\x00\x00\x03\x00\x18\x00data\x03\x00\x00\x00\x00\x00\x00' \
  >"$WORK/deep.wav"
printf 'just some words, no picture\n' >"$WORK/words.txt"

# Pictures as an earlier run left them.
earlier_pictures() {
  mkdir -p "$OUT"
  printf 'an earlier picture\n' >"$OUT/itunes.png"
  printf 'an earlier picture\n' >"$OUT/wmp.png"
}

# Output (standard output and error together) and exit code of one run.
run() {   # ARGS...
  bash "$SCRIPT" "$BUILD" "$DIST" "$OUT" "$@" </dev/null >"$WORK/run.txt" 2>&1
  echo $?
}

expect_no_pictures() {   # WHAT
  local picture
  for picture in "$OUT/itunes.png" "$OUT/wmp.png"; do
    [ -e "$picture" ] && fail "$1: $picture is still there"
  done
}

# Each refusal: exit code 2, the message exactly once, no player started, no pictures.
refusal() {   # MESSAGE ARGS...
  local message=$1; shift
  local rc count before=$FAILURES
  earlier_pictures
  rc=$(run "$@")
  [ "$rc" = 2 ] || fail "$*: exit code $rc, not 2"
  count=$(grep -cF -- "$message" "$WORK/run.txt")
  [ "$count" = 1 ] || fail "$*: \"$message\" said $count times"
  if grep -qF 'plug-in in the stand-in' "$WORK/run.txt"; then
    fail "$*: a player was started"
  fi
  expect_no_pictures "$*"
  [ "$FAILURES" -eq "$before" ] || sed 's/^/    /' "$WORK/run.txt"
}

refusal "missing.wav: no such file" --wav "$WORK/missing.wav"
refusal "only 8-bit and 16-bit samples are supported" --wav "$WORK/deep.wav"
refusal "--size 0x0: give WIDTHxHEIGHT" --size 0x0
refusal "not a picture" --cover "$WORK/words.txt"

# A run that fails once the players have started (a plug-in that is no library): exit code
# 1, and no earlier pictures.
earlier_pictures
rc=$(run --seconds 1 --engine recording --plugin "$WORK/words.txt")
[ "$rc" = 1 ] || { fail "a run with a plug-in that is no library: exit code $rc, not 1"; sed 's/^/    /' "$WORK/run.txt"; }
grep -qF 'stand-in run FAILED' "$WORK/run.txt" || fail "the failing run did not say so"
expect_no_pictures "a failing run"

# A bridged run: the 64-bit plug-ins (whose stand-ins have the bridge program beside them)
# with the 32-bit engine. The Media Player picture is drawn windowless; there is no iTunes
# picture, and the run says why once. A 32-bit build refuses it.
earlier_pictures
if [ -f "$BUILD/tools/PolarLightsBridge32.exe" ]; then
  rc=$(run --seconds 1 --engine bridged)
  [ "$rc" = 0 ] || fail "a bridged run: exit code $rc, not 0"
  [ -e "$OUT/itunes.png" ] && fail "a bridged run left an iTunes picture"
  [ -s "$OUT/wmp.png" ] && ! grep -q 'an earlier picture' "$OUT/wmp.png" || fail "a bridged run wrote no Media Player picture"
  count=$(grep -c 'no itunes.png: .*another process' "$WORK/run.txt")
  [ "$count" = 1 ] || fail "a bridged run said why there is no iTunes picture $count times"
  grep -qF 'windowless      : Render' "$WORK/run.txt" || fail "a bridged run's Media Player did not draw windowless"
  [ "$FAILURES" -eq 0 ] || sed 's/^/    /' "$WORK/run.txt"
else
  refusal "--engine bridged: a 32-bit player loads the 32-bit engine itself" --engine bridged
fi

[ "$FAILURES" -eq 0 ] && echo "passed"
[ "$FAILURES" -eq 0 ]
