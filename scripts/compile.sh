#!/usr/bin/env bash
# Compiler launcher for the builds of scripts/: compiles through ccache when it is installed, and keeps
# what the compiler printed beside the object as OBJECT.warnings, so that `scripts/test.sh --all` fails
# on a warning even in a file this run did not compile again.
object=
previous=
for argument; do
    [[ $previous == -o ]] && object=$argument
    previous=$argument
done
command -v ccache >/dev/null && set -- ccache "$@"
[[ -n $object ]] || exec "$@"
"$@" 2>"$object.warnings"
status=$?
cat "$object.warnings" >&2
exit $status
