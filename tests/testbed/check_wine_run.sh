#!/bin/sh
# The emulator with a stand-in "wine" first on PATH that prints its prefix and exits 7: the
# program must get the build's prefix, not the caller's, and its exit status unchanged.
#   check_wine_run.sh WINE_RUN BUILD_PREFIX
set -u
run="$1"; want="$2"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
printf '#!/bin/sh\necho "$WINEPREFIX $WINEARCH"\nexit 7\n' >"$dir/wine"
chmod +x "$dir/wine"

got=$(PATH="$dir:$PATH" WINEPREFIX="$HOME/.wine" WINEARCH=win64 sh "$run" program.exe)
rc=$?
fail=0
[ "$got" = "$want win32" ] || { echo "the program ran with \"$got\", not \"$want win32\""; fail=1; }
[ $rc -eq 7 ] || { echo "exit status $rc, not the program's 7"; fail=1; }
exit $fail
