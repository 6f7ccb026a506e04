#!/bin/sh
# Runs each test file given in a `node --test` of its own, one after another, and fails when any
# failed. Files, never folders: from Node 21 on a folder given to --test is read as a file name, and
# Node 18 has no --test-concurrency.
status=0
for file in "$@"; do
    node --test "$file" || status=1
done
exit $status
