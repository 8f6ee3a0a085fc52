#!/usr/bin/env bash
# Polar Lights: set up, build, test and run the plug-ins (32-bit Windows DLLs) on Debian.
#   ./polar build         install what is missing, configure, build; deliverables in dist/
#   ./polar test [ARGS]   build, then run the whole suite under Wine and Xvfb (ARGS go to ctest)
#   ./polar bench [SECTIONS]  build, then print the benchmark table (Markdown)
#   ./polar fuzz [SECONDS]  build the native sanitizer build, then run every fuzz target for
#                         SECONDS (default 600) in parallel; the grown corpus is kept
#   ./polar run [ARGS]    build, then run the iTunes plug-in in the stand-in host and print a report
#                         (ARGS: --seconds N, at most 6)
# POLAR_BUILD chooses the build folder (default: build/ in the checkout).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${POLAR_BUILD:-$ROOT/build}"
PREFIX="$BUILD/wineprefix"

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

# Runs a command inside one Xvfb session with one live wineserver for the prefix.
in_session() {
  wine_env
  wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
    set +e
    "$@"
    rc=$?
    wineserver -k >/dev/null 2>&1
    exit $rc' polar-session "$@"
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  build)
    setup_packages
    configure_and_build
    log "deliverables:"; ls -1 "$ROOT/dist" >&2 || true
    ;;
  test)
    setup_packages
    configure_and_build
    setup_prefix
    # The native sanitizer build first: its tests and a short run of every fuzz target.
    native_build
    native_rc=0
    ctest --test-dir "$BUILD/native" --output-on-failure -j "$(nproc)" "$@" || native_rc=$?
    # Wine 8.0 now and then dies in its own thread teardown (SIGSEGV in ntdll's exit path,
    # after the test has passed) when many processes end at once: a failing test is run
    # again, up to three times; a real failure fails every time.
    in_session ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" \
      --repeat until-pass:3 "$@"
    exit $native_rc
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
    runner="$BUILD/tests/doubles/fake_itunes/PolarStandIn.exe"
    if [ ! -f "$runner" ]; then
      log "the stand-in host was not built ($runner)"; exit 1
    fi
    in_session "$BUILD/wine-run.sh" "$runner" --plugin "$ROOT/dist/PolarLights_iTunes.dll" "$@"
    ;;
  *)
    sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
