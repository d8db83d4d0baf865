#!/usr/bin/env bash
# Runs one test of the sanitizer build (make test-sanitize). Every process the test
# starts inherits the options below: the test itself, the programs it runs from its
# copy of the program folder and their tools. Each writes its reports into a folder
# of this run's own, and any report there fails the test, also that of a program
# whose exit the test did not look at.
set -u

here=$(cd "$(dirname "$0")" && pwd)
reports=$(mktemp -d "${TMPDIR:-/tmp}/qeromux-sanitizer-XXXXXX")

# A fault ends the process at once (abort, so a test waiting on it sees a crash);
# leaks are reported when a process ends, less those of libraries we do not own.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:log_path=$reports/report${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$reports/report${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

"$@"
status=$?

# A fault is a report with an error in it; a note of the sanitizer's own (such as a
# thread it could not stop for the leak check) is shown but fails nothing.
found=0
for report in "$reports"/report*; do
    [ -e "$report" ] || continue
    echo "=== sanitizer report ${report##*/} ==="
    cat "$report"
    if grep -qE "ERROR: |runtime error:" "$report"; then
        found=1
    fi
done
rm -rf "$reports"
if [ "$found" -eq 1 ]; then
    echo "FAIL: the sanitizers reported the faults above"
    [ "$status" -eq 0 ] && status=1
fi
exit "$status"
