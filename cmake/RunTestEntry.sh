#!/bin/sh
# Runs one CTest entry (a test executable and its arguments) and passes its output and exit status
# on. The one exception: when every test passed and the only fault is LeakSanitizer's own tracer
# crashing at exit ("LeakSanitizer has encountered a fatal error", a known fault of the runtime
# when a thread starts or ends during the leak check), the entry runs once more and that run
# counts. A leak report, a failed test or any other crash counts at once.
output=$(mktemp) || exit 1
trap 'rm -f "$output"' EXIT
"$@" > "$output" 2>&1
status=$?
cat "$output"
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
