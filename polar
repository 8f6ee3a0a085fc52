#!/usr/bin/env bash
# Polar Lights: set up, build, test and run the plug-ins (32-bit Windows DLLs) on Debian.
#   ./polar build         install what is missing, configure, build; deliverables in dist/
#                         (for another POLAR_BUILD folder: in that folder's dist/)
#   ./polar test [ARGS]   build, then run the whole suite under Wine and Xvfb (ARGS go to ctest)
#   ./polar bench [SECTIONS]  build, then print the benchmark table (Markdown)
#   ./polar endurance [N] build, then load, use and unload each plug-in N times (default 10000)
#                         in one process, printing the TLS index, handles, heap and memory it holds
#   ./polar fuzz [SECONDS]  build the native sanitizer build, then run every fuzz target for
#                         SECONDS (default 600) in parallel; the grown corpus is kept
#   ./polar run [ARGS]    build, then play a few seconds through each plug-in in a stand-in player with
#                         the reference engine; writes out/itunes.png and out/wmp.png and prints a report
#                         (ARGS: --wav FILE, --seconds N, --size WxH, --title/--artist/--album TEXT,
#                         --cover FILE, --engine reference|recording, --itunes-set 10.5 for the older
#                         iTunes messages instead of today's)
# POLAR_BUILD chooses the build folder (default: build/ in the checkout).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${POLAR_BUILD:-$ROOT/build}"
# Wine rejects a relative prefix path: a relative POLAR_BUILD is taken from where we stand.
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
PREFIX="$BUILD/wineprefix"
# Where the build copies its deliverables (CMakeLists.txt): dist/ here for the default build
# folder, the build folder's own dist/ for any other.
BUILD="${BUILD%/}"
if [ "$BUILD" = "$ROOT/build" ]; then DIST="$ROOT/dist"; else DIST="$BUILD/dist"; fi

PACKAGES=(g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686 nsis
          wine wine32:i386 xvfb xauth cmake ninja-build googletest libxrandr2:i386
          clang-14 libclang-rt-14-dev llvm-14 g++-multilib)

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

setup_prefix() {
  wine_env
  if [ ! -f "$PREFIX/.polar-ready" ]; then
    log "creating the Wine prefix $PREFIX"
    rm -rf "$PREFIX"
    mkdir -p "$BUILD"
    # No display here: the prefix's server is ended before any test starts a window.
    env -u DISPLAY wineboot -i >/dev/null 2>&1
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$PREFIX/.polar-ready"
  fi
}

configure_and_build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPOLAR_WINEPREFIX="$PREFIX" >/dev/null
  fi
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

# Runs a command inside one Xvfb session with one live wineserver for the prefix.
in_session() {
  wine_env
  wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 $SCREEN" bash -c '
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
    set +e
    "$@"
    rc=$?
    wineserver -k >/dev/null 2>&1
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
    log "deliverables:"; ls -1 "$DIST" >&2 || true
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
    export POLAR_ENDURANCE_CYCLES="${1:-10000}"
    in_session "$BUILD/wine-run.sh" "$BUILD/tests/endurance/test_endurance.exe" "${@:2}"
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
    in_session "$BUILD/wine-run.sh" "$BUILD/bench/PolarBench.exe" "$@"
    ;;
  run)
    setup_packages
    configure_and_build
    setup_prefix
    # The stand-ins install the engine themselves and remove it again afterwards.
    engine=()
    if [ ! -f "$DIST/PolarLightsReference.dll" ] && [[ " $* " != *" --engine "* ]]; then
      log "the reference engine is not built yet: playing with the recording engine (the pictures stay dark)"
      engine=(--engine recording)
    fi
    in_session bash "$ROOT/tools/run_standins.sh" "$BUILD" "$DIST" "$ROOT/out" "${engine[@]}" "$@"
    ;;
  *)
    sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
