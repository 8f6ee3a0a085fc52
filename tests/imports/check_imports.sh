#!/bin/sh
# Checks that DLLs import only Windows system DLLs (a plug-in that needs the compiler's
# runtime DLLs will not load inside a player).
#   check_imports.sh OBJDUMP ROOT [--exclude DIR]... [--require NAME]... [--doubles DIR]
#                    [--format FORMAT] [--program NAME]...
#       every *.dll and *.qts under ROOT, and every program of such a NAME (the bridge
#       program that runs beside the plug-ins); each --require NAME must be among them.
#       Test doubles under a --doubles DIR may also import DLLs of this build (a probe
#       library that needs its neighbour); nothing else may. With --format, every file must be of that
#       object format as objdump names it (pei-i386, pei-x86-64): a player loads only
#       DLLs of its own architecture.
#   check_imports.sh OBJDUMP --must-reject NAME FILE
#       passes only when FILE fails the check and NAME is reported
#   check_imports.sh OBJDUMP --must-reject-format FORMAT FILE
#       passes only when FILE, a DLL of another architecture, fails the format check
set -u

OBJDUMP="$1"; shift

# Lower-case names of the system DLLs a deliverable may import.
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
msvcrt.dll winmm.dll urlmon.dll wininet.dll comctl32.dll comdlg32.dll shlwapi.dll version.dll
ntdll.dll rpcrt4.dll imm32.dll uxtheme.dll dwmapi.dll msimg32.dll ws2_32.dll crypt32.dll"

is_system() {
    lower=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
    for s in $SYSTEM_DLLS; do
        [ "$lower" = "$s" ] && return 0
    done
    return 1
}

BUILT_NAMES=""
DOUBLES=""
FORMAT=""

# A test double importing a DLL this build made.
is_built_neighbour() {
    for d in $DOUBLES; do
        case "$1" in
            "$d"/*)
                lower=$(printf '%s' "$2" | tr 'A-Z' 'a-z')
                for b in $BUILT_NAMES; do
                    [ "$lower" = "$b" ] && return 0
                done ;;
        esac
    done
    return 1
}

# Prints "FILE: NAME" for each import of FILE that is not a system DLL; fails on any,
# and when objdump cannot read FILE.
check_file() {
    names=$("$OBJDUMP" -p "$1" 2>/dev/null) || { echo "$1: cannot read imports"; return 1; }
    bad=0
    if [ -n "$FORMAT" ]; then
        format=$(printf '%s\n' "$names" | sed -n 's/.*file format \([^[:space:]]*\).*/\1/p' | head -n 1)
        if [ "$format" != "$FORMAT" ]; then
            echo "$1: file format ${format:-unknown}, not $FORMAT"
            bad=1
        fi
    fi
    for name in $(printf '%s\n' "$names" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p'); do
        if ! is_system "$name" && ! is_built_neighbour "$1" "$name"; then
            echo "$1: imports $name, not a system DLL"
            bad=1
        fi
    done
    return $bad
}

if [ "${1:-}" = "--must-reject" ]; then
    want="$2"; file="$3"
    out=$(check_file "$file"); rc=$?
    printf '%s\n' "$out"
    if [ $rc -eq 0 ]; then echo "FAIL: $file passed the check"; exit 1; fi
    if ! printf '%s\n' "$out" | grep -qiF "imports $want,"; then echo "FAIL: $want not reported"; exit 1; fi
    echo "rejected as expected"
    exit 0
fi

if [ "${1:-}" = "--must-reject-format" ]; then
    FORMAT="$2"; file="$3"
    out=$(check_file "$file"); rc=$?
    printf '%s\n' "$out"
    if [ $rc -eq 0 ]; then echo "FAIL: $file passed the check"; exit 1; fi
    # An objdump of one architecture may not read the other's files at all.
    if ! printf '%s\n' "$out" | grep -qF -e "not $FORMAT" -e "cannot read"; then
        echo "FAIL: the format was not reported"; exit 1
    fi
    echo "rejected as expected"
    exit 0
fi

root="$1"; shift
excludes=""; requires=""; programs=""
while [ $# -gt 0 ]; do
    case "$1" in
        --exclude) excludes="$excludes $2"; shift 2 ;;
        --require) requires="$requires $2"; shift 2 ;;
        --doubles) DOUBLES="$DOUBLES $2"; shift 2 ;;
        --format) FORMAT="$2"; shift 2 ;;
        --program) programs="$programs -o -name $2"; shift 2 ;;
        *) echo "unknown argument $1"; exit 2 ;;
    esac
done

prune=""
for d in $excludes; do prune="$prune -path $d -prune -o"; done
# shellcheck disable=SC2086
files=$(find "$root" $prune -type f \( -iname '*.dll' -o -iname '*.qts' $programs \) -print | sort)

for f in $files; do
    BUILT_NAMES="$BUILT_NAMES $(basename "$f" | tr 'A-Z' 'a-z')"
done

status=0
for f in $files; do
    if check_file "$f"; then echo "ok: $f"; else status=1; fi
done
for name in $requires; do
    if ! printf '%s\n' "$files" | grep -q "/$name\$"; then
        echo "missing: no $name under $root"
        status=1
    fi
done
exit $status
