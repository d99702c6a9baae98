#!/bin/sh
# Checks cmake/RunTestEntry.sh, through which every CTest entry runs its test executable: only a
# crash of the leak checker itself after every test passed is run once more; everything else
# counts as it came. Each case is a stand-in executable that answers from a list, one line per run.
set -u
entry="$1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

passed='[  PASSED  ] 3 tests.'
failed='[  FAILED  ] 1 test, listed below:'
tracer='==1==LeakSanitizer has encountered a fatal error.'
leaks='==1==ERROR: LeakSanitizer: detected memory leaks'

# check <case> <expected status> <expected runs> <run 1 output|status> [<run 2 output|status>]
check() {
    name=$1 expectedStatus=$2 expectedRuns=$3
    shift 3
    : > "$work/runs"
    i=0
    for answer in "$@"; do
        i=$((i + 1))
        printf '%s\n' "$answer" > "$work/answer$i"
    done
    cat > "$work/program" <<PROGRAM
#!/bin/sh
echo run >> "$work/runs"
run=\$(wc -l < "$work/runs")
answer=\$(cat "$work/answer\$run")
printf '%b\n' "\${answer%|*}"
exit "\${answer##*|}"
PROGRAM
    chmod +x "$work/program"
    "$entry" "$work/program" > "$work/output" 2>&1
    status=$?
    runs=$(wc -l < "$work/runs")
    if [ "$status" -ne "$expectedStatus" ] || [ "$runs" -ne "$expectedRuns" ]; then
        echo "FAILED $name: status $status after $runs runs, expected $expectedStatus after $expectedRuns"
        cat "$work/output"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

check "a passing entry runs once" 0 1 "$passed|0"
check "the tracer's crash after every test passed runs it once more" 0 2 "$passed\n$tracer|134" "$passed|0"
check "the second run's fault counts" 134 2 "$passed\n$tracer|134" "$passed\n$tracer|134"
check "a failed test is not run again" 1 1 "$failed\n$passed\n$tracer|1"
check "a leak report is not run again" 1 1 "$passed\n$leaks\n$tracer|1"
check "a crash before the tests ended is not run again" 134 1 "$tracer|134"

[ "$failures" -eq 0 ]
