#!/bin/sh
# Checks scripts/setup where a package is missing: run by someone other than root on a system
# without sudo, it installs nothing and says in one line what to run as root instead; with sudo, it
# installs through it. Stand-ins on PATH play the package database, id, sudo and apt-get.
set -u
setup="$1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

mkdir "$work/bin" "$work/bin-sudo"
# Every package is missing; the user is not root; apt-get notes how it was called.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$work/bin/id"
printf '#!/bin/sh\necho "apt-get $*" >> "%s/calls"\n' "$work" > "$work/bin/apt-get"
printf '#!/bin/sh\necho "sudo" >> "%s/calls"\nexec "$@"\n' "$work" > "$work/bin-sudo/sudo"
chmod +x "$work/bin/"* "$work/bin-sudo/"*
# The shell and the few tools the script itself uses, and nothing else of the system's.
for tool in bash grep; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done

: > "$work/calls"
PATH="$work/bin" bash "$setup" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$work/calls" ] && [ "$(wc -l < "$work/err")" -eq 1 ] \
    && grep -q "as root, run: apt-get update && apt-get install .*libcurl4-openssl-dev" "$work/err"; then
    echo "ok without sudo it says what to run as root"
else
    echo "FAILED without sudo: status $status, calls:"
    cat "$work/calls" "$work/out" "$work/err"
    failures=$((failures + 1))
fi

: > "$work/calls"
PATH="$work/bin-sudo:$work/bin" bash "$setup" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" -eq 0 ] && grep -q "^apt-get install" "$work/calls" && [ "$(grep -c '^sudo' "$work/calls")" -eq 2 ]; then
    echo "ok with sudo it installs through sudo"
else
    echo "FAILED with sudo: status $status, calls:"
    cat "$work/calls" "$work/out" "$work/err"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
