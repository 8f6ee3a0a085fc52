#!/bin/sh
# Wine 8.0 (i386) can crash in its own exit path after a test program has passed: the
# process dies by SIGSEGV after GoogleTest printed "[  PASSED  ]". From one ctest run,
# prints the names of the failed tests that failed only so, one a line.
#   wine-exit-crashes.sh CTEST_OUTPUT LAST_TEST_LOG
# CTEST_OUTPUT is what ctest printed, LAST_TEST_LOG its Testing/Temporary/LastTest.log.
# Exits 0 when every failed test is such a crash, 1 when any other test failed.
set -u
out="$1"; log="$2"

# "  27 - framework.UtilStr.CopyToHonoursMaximum (SEGFAULT)" -> name TAB kind
failed=$(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9][0-9]* - \(.*\) (\([A-Za-z ]*\))$/\1	\2/p' "$out")

# Whether NAME's output in the log shows every case passed and none failed.
passed_in_log() {
    awk -v name="$1" '
        /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); inside = ($0 == name); next }
        inside && /^\[  PASSED  \]/ { passed = 1 }
        inside && /^\[  FAILED  \]/ { failed = 1 }
        inside && /^<end of output>$/ { inside = 0 }
        END { exit !(passed && !failed) }' "$log"
}

rc=0
tab=$(printf '\t')
while IFS="$tab" read -r name kind; do
    [ -n "$name" ] || continue
    if [ "$kind" = SEGFAULT ] && passed_in_log "$name"; then
        printf '%s\n' "$name"
    else
        rc=1
    fi
done <<EOF_LIST
$failed
EOF_LIST
exit $rc
