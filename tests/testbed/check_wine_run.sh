#!/bin/sh
# The emulator with a stand-in "wine" first on PATH that prints its prefix and exits 7: the
# program must get the build's prefix and architecture, not the caller's, and its exit
# status unchanged.
#   check_wine_run.sh WINE_RUN BUILD_PREFIX BUILD_WINEARCH
set -u
run="$1"; want="$2"; arch="$3"
case "$arch" in win32) other=win64 ;; *) other=win32 ;; esac
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
printf '#!/bin/sh\necho "$WINEPREFIX $WINEARCH"\nexit 7\n' >"$dir/wine"
chmod +x "$dir/wine"

got=$(PATH="$dir:$PATH" WINEPREFIX="$HOME/.wine" WINEARCH=$other sh "$run" program.exe)
rc=$?
fail=0
[ "$got" = "$want $arch" ] || { echo "the program ran with \"$got\", not \"$want $arch\""; fail=1; }
[ $rc -eq 7 ] || { echo "exit status $rc, not the program's 7"; fail=1; }
exit $fail
