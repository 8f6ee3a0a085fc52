#!/bin/sh
# Checks that DLLs carry none of the C++ runtime's exception and thread machinery, which a
# statically linked DLL sets up at every load and never gives back (the leak the endurance
# test measures over many cycles; this names the cause at once).
#   check_runtime.sh NM FILE...        fails on the first symbol of that machinery in any FILE
#   check_runtime.sh NM --must-reject FILE
#                                      passes only when FILE fails the check
set -u

NM="$1"; shift

# Exception objects and their emergency pool, the unwinder's personality, guarded statics,
# the threads library, emulated thread-local storage.
PATTERN='__cxa_allocate_exception|__gxx_personality|__cxa_guard_acquire|pthread_|__emutls_get_address'

check_file() {
    syms=$("$NM" "$1" 2>/dev/null) || { echo "$1: cannot read symbols"; return 1; }
    found=$(printf '%s\n' "$syms" | grep -E "$PATTERN" | awk '{print $NF}' | sort -u | head -5)
    if [ -n "$found" ]; then
        echo "$1: links the C++ runtime's exception or thread machinery:"
        printf '    %s\n' $found
        return 1
    fi
    return 0
}

if [ "${1:-}" = "--must-reject" ]; then
    if check_file "$2" >/dev/null; then
        echo "$2 passed the check, but it links the exception runtime"
        exit 1
    fi
    exit 0
fi

[ $# -gt 0 ] || { echo "no DLLs to check"; exit 1; }
rc=0
for f in "$@"; do
    check_file "$f" || rc=1
done
[ $rc -eq 0 ] && echo "checked: $*"
exit $rc
