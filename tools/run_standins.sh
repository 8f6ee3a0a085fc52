#!/usr/bin/env bash
# What `./polar run` does once it has built: plays through the iTunes plug-in in
# iTunesStandIn.exe, then through the Media Player plug-in in wmplayer.exe, each writing its
# picture into OUT. Runs inside the caller's session (a display and the build's prefix).
#   run_standins.sh BUILD DIST OUT [ARGS]
# BUILD: the build folder; DIST: where the plug-ins were put; ARGS: the stand-ins' options.
# The arguments are checked once, before either player starts, so a refusal is said once.
# Pictures of an earlier run are removed first: a run that is refused or fails must leave
# none that could be taken for its own. With --engine bridged (the 64-bit plug-ins with the
# 32-bit engine through the bridge) the Media Player stand-in has the plug-in draw
# windowless, the one output of another process Wine shows here, and the iTunes one writes
# no picture. Exit code: the refusal's (2), 1 when a player failed, else 0.
set -uo pipefail

BUILD=$1 DIST=$2 OUT=$3
shift 3
RUN="$BUILD/wine-run.sh"

log() { printf '[polar] %s\n' "$*" >&2; }

mkdir -p "$OUT"
rm -f "$OUT/itunes.png" "$OUT/wmp.png"

"$RUN" "$BUILD/tools/iTunesStandIn.exe" --check "$@"
rc=$?
[ $rc -eq 0 ] || exit $rc

bridged=0 prev=
for arg in "$@"; do
  [ "$prev" = --engine ] && [ "$arg" = bridged ] && bridged=1
  prev=$arg
done
itunes_picture=(--snapshot "$OUT/itunes.png") wmp_output=()
if [ $bridged -eq 1 ]; then
  itunes_picture=()
  wmp_output=(--windowless)
fi

log "the iTunes plug-in in the stand-in iTunes"
if [ $bridged -eq 1 ]; then
  log "no itunes.png: the bridged engine draws into the player's window from the bridge process, and under Wine what another process draws into a window cannot be shown"
fi
"$RUN" "$BUILD/tools/iTunesStandIn.exe" "${itunes_picture[@]}" "$@" || rc=1
if [ -f "$DIST/PolarLights_WMP.dll" ] && [ -f "$BUILD/tools/wmplayer.exe" ]; then
  log "the Media Player plug-in in the stand-in Media Player${wmp_output:+ (windowless output)}"
  "$RUN" "$BUILD/tools/wmplayer.exe" --snapshot "$OUT/wmp.png" "${wmp_output[@]}" "$@" || rc=1
else
  log "the Media Player plug-in is not built yet: only the iTunes half ran"
fi
[ $rc -eq 0 ] && log "pictures in $OUT/"
exit $rc
