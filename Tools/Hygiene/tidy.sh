#!/bin/sh
# Runs the checks of .clang-tidy over every project source that the ci build
# compiles (the compile_commands.json of the sources preset), JOBS at a time. Exits non-zero when a
# check reports anything; the findings, one a line, are in build/sources/tidy.log.
cd "$(dirname "$0")/../.." || exit 1
JOBS=${JOBS:-8}
BUILD=${BUILD:-build/sources}
if ! command -v clang-tidy > /dev/null 2>&1; then
    echo "tidy: clang-tidy is not installed (it is in Tools/deps.txt: make deps)" >&2
    exit 1
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
    echo "tidy: $BUILD/compile_commands.json is missing (cmake --preset sources)" >&2
    exit 1
fi
log="$BUILD/tidy.log"
# Only translation units the build compiles have the flags the checks need;
# a source several programs compile is checked once.
python3 - "$BUILD/compile_commands.json" > "$BUILD/tidy-files.txt" <<'PY' || exit 1
import json, os, subprocess, sys
root = os.getcwd()
tracked = set(subprocess.run(["sh", "Tools/Hygiene/sources.sh"], capture_output=True, text=True,
                             check=True).stdout.split())
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path in tracked and path not in seen:
        seen.add(path)
        print(path)
PY
# The build's GCC-only warning flags mean nothing to clang: it is told to let
# them pass; it is given the sized delete operators GCC provides unasked. One
# source a process: the analyzer carries state from one file to the next
# within a process and then reports faults the file alone does not have.
# A run that crashes or cannot read a source fails too, with or without a
# finding: its messages are kept in tidy-messages.log.
xargs -P "$JOBS" -n 1 clang-tidy -p "$BUILD" --quiet --extra-arg=-Wno-unknown-warning-option \
    --extra-arg=-fsized-deallocation \
    < "$BUILD/tidy-files.txt" > "$BUILD/tidy-output.log" 2> "$BUILD/tidy-messages.log"
status=$?
grep -E '^[^ ].*: (warning|error): ' "$BUILD/tidy-output.log" | sort -u > "$log"
if [ -s "$log" ]; then
    cat "$log"
    echo "tidy: $(wc -l < "$log") findings (also in $log)" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$BUILD/tidy-messages.log" >&2
    echo "tidy: clang-tidy failed (xargs exit $status) with no finding reported; its messages are in $BUILD/tidy-messages.log" >&2
    exit 1
fi
echo "tidy: no findings in $(wc -l < "$BUILD/tidy-files.txt") sources"
