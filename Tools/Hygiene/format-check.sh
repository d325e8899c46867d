#!/bin/sh
# Checks every source of Tools/Hygiene/sources.sh against .clang-format,
# JOBS files at a time, changing nothing; names each file whose layout differs
# and exits non-zero when there is one (`make format` applies the layout).
cd "$(dirname "$0")/../.." || exit 1
JOBS=${JOBS:-8}
differing=$(sh Tools/Hygiene/sources.sh | xargs -P "$JOBS" -n 40 sh -c '
    for file; do
        clang-format --style=file "$file" | cmp -s - "$file" || echo "$file"
    done' sh | sort)
if [ -n "$differing" ]; then
    echo "$differing"
    echo "format-check: $(echo "$differing" | wc -l) files differ from .clang-format (make format applies it)" >&2
    exit 1
fi
echo "format-check: every source is formatted"
