#!/bin/sh
# A small ctest project whose tests end in every way a test can: passed; crashed by SIGSEGV
# after "[  PASSED  ]" (the Wine exit crash); crashed after "[  FAILED  ]"; crashed with no
# output; failed after "[  PASSED  ]". wine-exit-crashes.sh must pick the one exit crash and
# report that the others failed; with only exit crashes it must report nothing else.
#   check_exit_crashes.sh SCRIPT CMAKE CTEST WORKDIR
set -u
script="$1"; cmake="$2"; ctest="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work"
fail=0

# project NAME TEST... : TEST is name=shell-command
project() {
    dir="$work/$1"; shift
    mkdir -p "$dir/src"
    {
        echo 'cmake_minimum_required(VERSION 3.20)'
        echo 'project(exit_crashes NONE)'
        echo 'enable_testing()'
        for t in "$@"; do
            echo "add_test(NAME ${t%%=*} COMMAND sh -c \"${t#*=}\")"
        done
    } >"$dir/src/CMakeLists.txt"
    "$cmake" -G Ninja -S "$dir/src" -B "$dir/build" >/dev/null || { echo "cannot configure $dir"; exit 1; }
    "$ctest" --test-dir "$dir/build" -j 4 >"$dir/out.txt" 2>&1
    picked=$(sh "$script" "$dir/out.txt" "$dir/build/Testing/Temporary/LastTest.log")
    status=$?
}

passed="echo '[  PASSED  ] 3 tests.'"
segv='kill -SEGV \$\$'
project mixed \
    "suite.Passes=$passed" \
    "suite.Case/0.CrashesAfterPassing=$passed; $segv" \
    "suite.CrashesAfterFailing=echo '[  FAILED  ] 1 test, listed below:'; $segv" \
    "suite.CrashesSilently=$segv" \
    "suite.FailsAfterPassing=$passed; exit 1"
[ "$picked" = "suite.Case/0.CrashesAfterPassing" ] || { echo "mixed: picked \"$picked\""; fail=1; }
[ $status -eq 1 ] || { echo "mixed: exit $status, but three tests failed otherwise"; fail=1; }

project only_crashes \
    "a.Passes=$passed" \
    "a.CrashesAfterPassing=$passed; $segv" \
    "b.CrashesAfterPassing=$passed; $segv"
picked=$(printf '%s\n' "$picked" | sort | tr '\n' ' ')
[ "$picked" = "a.CrashesAfterPassing b.CrashesAfterPassing " ] || { echo "only crashes: picked \"$picked\""; fail=1; }
[ $status -eq 0 ] || { echo "only crashes: exit $status, but no test failed otherwise"; fail=1; }
exit $fail
