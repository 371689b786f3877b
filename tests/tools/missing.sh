#!/bin/sh
# missing.sh REASON
#
# Stands for a test whose packages this machine lacks, so that the test is counted: it is
# reported as skipped (exit 77) with the reason, and fails under CI=true, where the whole suite
# must run.
if [ "${CI:-}" = true ]; then
    echo "missing.sh: CI=true and this test cannot run: $1" >&2
    exit 1
fi
echo "missing.sh: skipped: $1"
exit 77
