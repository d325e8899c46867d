#!/bin/sh
# Runs the checks of .clang-tidy over every project source that the ci build
# compiles (the compile_commands.json of the sources preset), JOBS at a time. Exits non-zero when a
# check reports anything; the findings, one a line, are in build/sources/tidy.log.
#
# With SINCE_DAYS=<n>, only the sources that the commits of the n days before
# the last commit changed: each changed source the build compiles, and for
# each changed header the source of its name or else the first compiled
# source that includes it (the header's findings are reported through it).
cd "$(dirname "$0")/../.." || exit 1
JOBS=${JOBS:-8}
BUILD=${BUILD:-build/sources}
SINCE_DAYS=${SINCE_DAYS:-}
if ! command -v clang-tidy > /dev/null 2>&1; then
    echo "tidy: clang-tidy is not installed (it is in Tools/deps.txt: make deps)" >&2
    exit 1
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
    echo "tidy: $BUILD/compile_commands.json is missing (cmake --preset sources)" >&2
    exit 1
fi
log="$BUILD/tidy.log"
# The headers the build writes (the shader grammar's parser header) are made
# first: a configured, unbuilt tree lacks them, and a source that includes one
# cannot be checked without it.
generated=$(ninja -C "$BUILD" -t targets all 2> /dev/null |
    sed -n 's/^\([^/][^:]*\.\(h\|hpp\)\): CUSTOM_COMMAND$/\1/p')
if [ -n "$generated" ] && ! ninja -C "$BUILD" $generated > "$BUILD/tidy-generated.log" 2>&1; then
    tail -n 20 "$BUILD/tidy-generated.log" >&2
    echo "tidy: the generated headers could not be made (their log: $BUILD/tidy-generated.log)" >&2
    exit 1
fi
# Only translation units the build compiles have the flags the checks need;
# a source several programs compile is checked once.
python3 - "$BUILD/compile_commands.json" "$SINCE_DAYS" > "$BUILD/tidy-files.txt" <<'PY' || exit 1
import json, os, re, subprocess, sys
root = os.getcwd()
tracked = set(subprocess.run(["sh", "Tools/Hygiene/sources.sh"], capture_output=True, text=True,
                             check=True).stdout.split())
compiled = []
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path in tracked and path not in compiled:
        compiled.append(path)
if not sys.argv[2]:
    print("\n".join(compiled))
    sys.exit(0)
last = int(subprocess.run(["git", "log", "-1", "--format=%ct"], capture_output=True, text=True,
                          check=True).stdout)
since = last - int(sys.argv[2]) * 86400
changed = set(subprocess.run(["git", "log", f"--since=@{since}", "--name-only", "--pretty=format:"],
                             capture_output=True, text=True, check=True).stdout.split()) & tracked
chosen = [path for path in compiled if path in changed]
headers = sorted(path for path in changed if path.endswith(".h"))
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
includers = {}
if headers:
    wanted = set(headers)
    for source in compiled:
        with open(source, encoding="utf-8", errors="replace") as f:
            for line in f:
                match = include.match(line)
                if not match:
                    continue
                for candidate in (match.group(1), os.path.normpath(os.path.join(os.path.dirname(source),
                                                                                match.group(1)))):
                    if candidate in wanted:
                        includers.setdefault(candidate, source)
                        break
unreached = 0
for header in headers:
    stem = os.path.splitext(header)[0]
    own = next((stem + suffix for suffix in (".cpp", ".c", ".mm") if stem + suffix in compiled), None)
    source = own or includers.get(header)
    if source is None:
        unreached += 1
    elif source not in chosen:
        chosen.append(source)
print(f"tidy: {len(changed)} sources changed in the {sys.argv[2]} day(s) before the last commit; "
      f"{len(chosen)} compiled sources to check ({unreached} changed headers no compiled source includes)",
      file=sys.stderr)
print("\n".join(chosen))
PY
# The build's GCC-only warning flags mean nothing to clang: it is told to let
# them pass; it is given the sized delete operators GCC provides unasked. One
# source a process: the analyzer carries state from one file to the next
# within a process and then reports faults the file alone does not have.
# Tools/Hygiene/tidy_jobs.py runs JOBS of them at once, the largest first, a
# check beyond the first only on an idle core with memory to spare (the checks
# run beside the tests in CI), and test programs' sources without the
# path-sensitive analyzer (its reasons are in that script).
# A run that crashes or cannot read a source fails too, with or without a
# finding: its messages are kept in tidy-messages.log.
# A source whose input (its preprocessed text, compile command, the checks and
# clang-tidy's version) was found clean before is not checked again
# (Tools/Hygiene/tidy_cached.py: ORVEX_TIDY_CACHE=off checks every one).
JOBS="$JOBS" python3 Tools/Hygiene/tidy_jobs.py "$BUILD" "$BUILD/tidy-files.txt" "$BUILD/tidy-output.log" \
    "$BUILD/tidy-messages.log" --quiet --extra-arg=-Wno-unknown-warning-option --extra-arg=-fsized-deallocation
status=$?
grep -E '^[^ ].*: (warning|error): ' "$BUILD/tidy-output.log" | sort -u > "$log"
if [ -s "$log" ]; then
    cat "$log"
    echo "tidy: $(wc -l < "$log") findings (also in $log)" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$BUILD/tidy-messages.log" >&2
    echo "tidy: clang-tidy failed (a check exited $status) with no finding reported; its messages are in $BUILD/tidy-messages.log" >&2
    exit 1
fi
echo "tidy: no findings in $(grep -c . "$BUILD/tidy-files.txt") sources"
