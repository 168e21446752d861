#!/usr/bin/env bash
# Runs a test program with its output in a file of its own, then prints it
# and ends with the program's exit code. Wine starts its desktop process
# (explorer.exe /desktop) from whichever program first needs it, and that
# process, which outlives the test, keeps the program's standard streams:
# were they CTest's pipe, CTest would wait for it to close until the test's
# timeout. A file that stays open costs nothing.
# Usage: own-output.sh <command...>
set -u
log="$(mktemp "${TMPDIR:-/tmp}/tpm-test-output.XXXXXX")"
"$@" >"$log" 2>&1 </dev/null
result=$?
cat "$log"
rm -f "$log"
exit "$result"
