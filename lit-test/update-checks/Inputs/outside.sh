#!/usr/bin/env bash
# outside.sh TEST COMMAND...: runs COMMAND on a copy of TEST in a fresh
# folder outside the build tree, so that no lit configuration lies above it,
# then prints the copy; the folder is removed.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
copy=$dir/$(basename "$1")
cp "$1" "$copy"
shift
"$@" "$copy" | sed "s|$dir/||"
cat "$copy"
