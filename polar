#!/usr/bin/env bash
# Polar Lights: set up, build, test and run the plug-ins (32- and 64-bit Windows DLLs) on Debian.
#   ./polar build         install what is missing, configure, build both architectures;
#                         deliverables in dist/ (32-bit) and dist/x64/ (64-bit) (for another
#                         POLAR_BUILD folder: in that folder's dist/ and x64/dist/)
#   ./polar test [ARGS]   build, then run the whole suite of both architectures under Wine and
#                         Xvfb (ARGS go to ctest; the 64-bit tests' names begin with "x64.")
#   ./polar bench [SECTIONS]  build, then print the benchmark table (Markdown); the host rows
#                         (itunes, wmp) and the bridged frame (bridge) also for x64
#   ./polar endurance [N] build, then load, use and unload each plug-in N times (default 10000)
#                         in one process, printing the TLS index, handles, heap and memory it holds;
#                         the 32-bit plug-ins first, then the 64-bit ones
#   ./polar fuzz [SECONDS]  build the native sanitizer build, then run every fuzz target for
#                         SECONDS (default 600) in parallel; the grown corpus is kept
#   ./polar run [ARGS]    build, then play a few seconds through each plug-in in a stand-in player with
#                         the reference engine; writes out/itunes.png and out/wmp.png and prints a report
#                         (ARGS: --wav FILE, --seconds N, --size WxH, --title/--artist/--album TEXT,
#                         --cover FILE, --engine reference|recording, --itunes-set 10.5 for the older
#                         iTunes messages instead of today's, --windowless for the Media Player
#                         plug-in's windowless output; --arch x64 plays the 64-bit plug-ins
#                         with the 64-bit engine and writes into out/x64/, and with --engine
#                         bridged with the 32-bit engine through the bridge)
# POLAR_BUILD chooses the build folder (default: build/ in the checkout); the 64-bit build is
# the folder x64 inside it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${POLAR_BUILD:-$ROOT/build}"
# Wine rejects a relative prefix path: a relative POLAR_BUILD is taken from where we stand.
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
PREFIX="$BUILD/wineprefix"
# Where the build copies its deliverables (CMakeLists.txt): dist/ here (dist/x64/ for the
# 64-bit build) for the default build folder, the build folder's own dist/ for any other.
BUILD="${BUILD%/}"
# Each architecture has a prefix of its own: the 32-bit suite runs in a 32-bit prefix as
# always, the 64-bit one in a 64-bit prefix (which runs 32-bit programs too), so that the
# two suites, run side by side, share no files and no registry.
BUILD64="$BUILD/x64"
PREFIX64="$BUILD64/wineprefix"
if [ "$BUILD" = "$ROOT/build" ]; then DIST="$ROOT/dist" DIST64="$ROOT/dist/x64"
else DIST="$BUILD/dist" DIST64="$BUILD64/dist"; fi

PACKAGES=(g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686 nsis
          wine wine32:i386 xvfb xauth cmake ninja-build googletest libxrandr2:i386
          clang-14 libclang-rt-14-dev llvm-14 g++-multilib
          wine64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)

log() { printf '[polar] %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

setup_packages() {
  local missing=()
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture (for 32-bit Wine)"
    as_root dpkg --add-architecture i386
    as_root apt-get update -q
  fi
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  # The build downloads (does not install) libwine-dev:i386 for Wine's IDL files
  # (cmake/wine-idl.sh): apt's lists must know it.
  if ! apt-cache show libwine-dev:i386 >/dev/null 2>&1; then
    as_root apt-get update -q
  fi
}

wine_env() {
  export WINEPREFIX="$PREFIX" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# make_prefix PREFIX WINEARCH
make_prefix() {
  if [ ! -f "$1/.polar-ready" ]; then
    log "creating the Wine prefix $1 ($2)"
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    # No display here: the prefix's server is ended before any test starts a window.
    WINEPREFIX="$1" WINEARCH="$2" env -u DISPLAY wineboot -i >/dev/null 2>&1
    WINEPREFIX="$1" WINEARCH="$2" env -u DISPLAY wine reg add 'HKCU\Software\Wine\WineDbg' \
      /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    WINEPREFIX="$1" wineserver -w
    touch "$1/.polar-ready"
  fi
}

setup_prefix() {
  wine_env
  make_prefix "$PREFIX" win32 &
  local p32=$!
  make_prefix "$PREFIX64" win64 &
  local p64=$!
  wait $p32
  wait $p64
}

# configure_one FOLDER TOOLCHAIN PREFIX
configure_one() {
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S "$ROOT" -B "$1" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPOLAR_WINEPREFIX="$3" >/dev/null
  fi
}

# Each build needs a part of the other: the 32-bit one's installer carries the 64-bit
# plug-ins and engine (its configuration checks they are there), and the 64-bit one puts the
# 32-bit bridge program beside its plug-ins. So those parts are built first.
configure_and_build() {
  configure_one "$BUILD64" mingw-x86_64.cmake "$PREFIX64"
  cmake --build "$BUILD64" --target PolarLights_WMP PolarLights_iTunes PolarLightsReference
  configure_one "$BUILD" mingw-i686.cmake "$PREFIX"
  cmake --build "$BUILD" --target PolarLightsBridge32
  cmake --build "$BUILD64"
  cmake --build "$BUILD"
}

# The portable code built natively (32-bit, clang, sanitizers, libFuzzer): tests/native.
native_build() {
  if [ ! -f "$BUILD/native/build.ninja" ]; then
    cmake -S "$ROOT/tests/native" -B "$BUILD/native" -G Ninja \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  fi
  cmake --build "$BUILD/native"
}

# The Xvfb screen: the stand-ins' largest window (4096 pixels a side) with its frame fits
# on it whole; what lies off the screen would be left out of their pictures.
SCREEN=4200x4200x24

# Runs a command inside one Xvfb session with one live wineserver for each prefix.
in_session() {
  wine_env
  wineserver -k 2>/dev/null || true
  WINEPREFIX="$PREFIX64" wineserver -k 2>/dev/null || true
  POLAR_PREFIX64="$PREFIX64" xvfb-run -a -s "-screen 0 $SCREEN" bash -c '
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
    WINEPREFIX="$POLAR_PREFIX64" WINEARCH=win64 wineserver -p >/dev/null 2>&1
    WINEPREFIX="$POLAR_PREFIX64" WINEARCH=win64 wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
    set +e
    "$@"
    rc=$?
    wineserver -k >/dev/null 2>&1
    WINEPREFIX="$POLAR_PREFIX64" wineserver -k >/dev/null 2>&1
    exit $rc' polar-session "$@"
}

# The suite under Wine, with one narrow safety net: Wine 8.0 (i386) can still crash in its
# own exit path after a test program has passed. Such a test (a SIGSEGV after "[  PASSED  ]"),
# and only such a test, is run once more, and the summary names it; any other failure stands.
run_wine_suite() {
  local out="$BUILD/Testing/polar-ctest.txt" rc=0 others=0 list
  mkdir -p "$BUILD/Testing"
  in_session ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@" | tee "$out" || rc=$?
  if [ $rc -eq 0 ]; then
    log "summary: every test passed at the first run; none was run again"
    return 0
  fi
  list=$(sh "$ROOT/cmake/wine-exit-crashes.sh" "$out" "$BUILD/Testing/Temporary/LastTest.log") || others=1
  if [ -z "$list" ]; then
    log "summary: tests failed; none was run again"
    return $rc
  fi
  local crashed=() regex rerun_rc=0
  mapfile -t crashed <<<"$list"
  regex=$(printf '%s\n' "${crashed[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|')
  log "run once more after Wine's crash at exit (SIGSEGV after \"[  PASSED  ]\"): ${crashed[*]}"
  in_session ctest --test-dir "$BUILD" --output-on-failure -R "^($regex)\$" || rerun_rc=$?
  log "summary: run again after Wine's crash at exit: ${crashed[*]} ($([ $rerun_rc -eq 0 ] && echo "passed" || echo "FAILED again"))"
  [ $others -eq 0 ] || log "summary: other tests failed and were not run again"
  [ $others -eq 0 ] && [ $rerun_rc -eq 0 ]
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  build)
    setup_packages
    configure_and_build
    log "deliverables (32-bit):"; ls -1p "$DIST" | grep -v / >&2 || true
    log "deliverables (64-bit):"; ls -1 "$DIST64" >&2 || true
    ;;
  test)
    setup_packages
    configure_and_build
    setup_prefix
    # The native sanitizer build first: its tests and a short run of every fuzz target.
    native_build
    native_rc=0
    ctest --test-dir "$BUILD/native" --output-on-failure -j "$(nproc)" "$@" || native_rc=$?
    run_wine_suite "$@"
    exit $native_rc
    ;;
  endurance)
    setup_packages
    configure_and_build
    setup_prefix
    # Both architectures, one after the other; a failure of the first does not skip the second.
    export POLAR_ENDURANCE_CYCLES="${1:-10000}"
    rc=0
    for b in "$BUILD" "$BUILD64"; do
      [ "$b" = "$BUILD64" ] && log "the 64-bit plug-ins"
      in_session "$b/wine-run.sh" "$b/tests/endurance/test_endurance.exe" "${@:2}" || rc=$?
    done
    exit $rc
    ;;
  fuzz)
    setup_packages
    native_build
    "$ROOT/tests/fuzz/run_fuzz.sh" long "$BUILD/native" "${1:-600}" "${@:2}"
    ;;
  bench)
    setup_packages
    configure_and_build
    setup_prefix
    # The host rows (sections itunes and wmp) and the bridged frame (a 64-bit plug-in with a
    # 32-bit engine) are measured for x64 as well, printed as rows that follow the 32-bit
    # run's table.
    host_sections=()
    for s in itunes wmp bridge; do
      if [ $# -eq 0 ] || [[ " $* " == *" $s "* ]]; then host_sections+=("$s"); fi
    done
    in_session "$BUILD/wine-run.sh" "$BUILD/bench/PolarBench.exe" "$@"
    if [ ${#host_sections[@]} -gt 0 ]; then
      in_session "$BUILD64/wine-run.sh" "$BUILD64/bench/PolarBench.exe" --rows "${host_sections[@]}"
    fi
    ;;
  run)
    # --arch x86 (the default) or x64 picks the build whose plug-ins, engine and stand-ins play.
    args=() arch=x86
    while [ $# -gt 0 ]; do
      case "$1" in
        --arch)
          [ $# -ge 2 ] || { log "--arch needs x86 or x64"; exit 2; }
          arch="$2"; shift 2 ;;
        *) args+=("$1"); shift ;;
      esac
    done
    case "$arch" in
      x86) run_build="$BUILD" dist="$DIST" out="$ROOT/out" ;;
      x64) run_build="$BUILD64" dist="$DIST64" out="$ROOT/out/x64" ;;
      *) log "--arch $arch: x86 or x64"; exit 2 ;;
    esac
    setup_packages
    configure_and_build
    setup_prefix
    # The stand-ins install the engine themselves and remove it again afterwards.
    engine=()
    if [ ! -f "$dist/PolarLightsReference.dll" ] && [[ " ${args[*]} " != *" --engine "* ]]; then
      log "the reference engine is not built yet: playing with the recording engine (the pictures stay dark)"
      engine=(--engine recording)
    fi
    in_session bash "$ROOT/tools/run_standins.sh" "$run_build" "$dist" "$out" "${engine[@]}" "${args[@]}"
    ;;
  *)
    sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
