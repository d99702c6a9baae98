#!/bin/sh
# Checks cmake/RunTestEntry.sh, through which every CTest entry runs its test executable: only a
# crash of the leak checker itself after every test passed is run once more; everything else
# counts as it came; an entry killed for running out of time has passed on what it printed. Each
# case is a stand-in executable that answers from a list, one line per run.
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

# CTest kills an entry out of time with everything it started (SIGKILL, no chance to clean up).
# The stand-in prints the test it is in, waits until that line has come through the entry, and
# then kills its whole process group as CTest would.
cat > "$work/program" <<PROGRAM
#!/bin/sh
echo '[ RUN      ] Slow.StillRunning'
tries=0
until grep -q 'Slow.StillRunning' "$work/output" || [ \$tries -ge 200 ]; do
    tries=\$((tries + 1))
    sleep 0.05
done
kill -KILL 0
PROGRAM
chmod +x "$work/program"
: > "$work/output"
setsid -w "$entry" "$work/program" > "$work/output" 2>&1
if grep -q 'Slow.StillRunning' "$work/output"; then
    echo "ok an entry killed out of time has passed on what it printed"
else
    echo "FAILED an entry killed out of time has passed on what it printed: nothing came through"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
