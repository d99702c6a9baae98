#!/bin/sh
# Runs one CTest entry (a test executable and its arguments) and passes its output and exit status
# on. The output goes on as it comes, a copy kept for the check below: CTest kills an entry that
# runs out of time together with everything it started, and what the entry printed by then (the
# tests that passed, the one still running) is what tells why.
#
# The one exception: when every test passed and the only fault is LeakSanitizer's own tracer
# crashing at exit ("LeakSanitizer has encountered a fatal error", a known fault of the runtime
# when a thread starts or ends during the leak check), the entry runs once more and that run
# counts. A leak report, a failed test or any other crash counts at once.
output=$(mktemp) || exit 1
statusFile=$(mktemp) || exit 1
trap 'rm -f "$output" "$statusFile"' EXIT
{
    "$@" 2>&1
    echo $? > "$statusFile"
} | tee "$output"
status=$(cat "$statusFile")
if [ -z "$status" ]; then
    echo "The entry's exit status was lost."
    exit 1
fi
if [ "$status" -ne 0 ] \
    && grep -q "LeakSanitizer has encountered a fatal error" "$output" \
    && grep -q '^\[  PASSED  \]' "$output" \
    && ! grep -q '^\[  FAILED  \]' "$output" \
    && ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$output"; then
    echo "The leak checker itself crashed after every test passed: running the entry once more."
    "$@"
    status=$?
fi
exit "$status"
