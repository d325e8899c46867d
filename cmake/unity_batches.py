#!/usr/bin/env python3
"""Finds the batches of sources that compile as one unit, for the batched
(unity) builds of the test presets, and writes them to cmake/UnityBatches.txt.

Most of a unit's compile time under the sanitizers goes into the inline and
template functions of the headers it includes, which every unit generates
again. A batch is one unit that includes several sources of one target and one
folder, so those functions are generated once per batch. Sources of one unit
share one scope, so two sources that define the same internal name, or whose
overloads meet, cannot share a batch: this script tries each batch with the
compiler's syntax check (the target's own command) and moves a source that
clashes to a later batch, or leaves it on its own.

    unity_batches.py <build dir> [--size N] [--jobs N] [--output FILE]

<build dir> is a configured tree without batches (its compile_commands.json
lists every source): for example
    cmake --preset ci -B build/unity-scan -DORVEX_UNITY=OFF
A source not in the file compiles on its own, so a new source needs no entry;
run the script again to batch it.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def source_root(build_dir):
    """The source folder the tree was configured from (its cache's home directory)."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return os.path.realpath(line.split("=", 1)[1].strip())
    return ROOT
OBJECT_DIR = re.compile(r"CMakeFiles/([^/]+)\.dir/")
DIAGNOSTIC = re.compile(r"^(/[^:]+):\d+:\d+: (?:error|warning)", re.M)
# Targets whose sources compile on their own, with the reason: a static
# library whose programs each link a part of it, where one source of a batch
# would bring in the references of the others (the Data writer's line shaders
# without its canvas demo, whose UI classes such programs do not link).
SEPARATE = {
    "SampleData": "its parts are linked one at a time",
}
HEADER = ("# Batches of the batched (unity) builds: <target>: <source> <source> ...\n"
          "# Written by cmake/unity_batches.py; a source not listed compiles on its own.\n")


def read_entries(build_dir):
    """{(target, flags): [source, ...]} of the C++ sources below the repository, one command each."""
    with open(os.path.join(build_dir, "compile_commands.json")) as handle:
        entries = json.load(handle)
    groups = collections.defaultdict(list)
    for entry in entries:
        source = os.path.realpath(entry["file"])
        if not source.startswith(ROOT + os.sep) or not source.endswith(".cpp"):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1]
        match = OBJECT_DIR.search(output)
        if not match:
            continue
        flags = []
        skip = False
        for argument in arguments[1:]:
            if skip:
                skip = False
                continue
            if argument in ("-o", "-c"):
                skip = argument == "-o"
                continue
            if os.path.realpath(os.path.join(entry["directory"], argument)) == source:
                continue
            flags.append(argument)
        key = (match.group(1), arguments[0], tuple(flags), entry["directory"])
        groups[key].append(os.path.relpath(source, ROOT))
    return groups


def check(compiler, flags, directory, sources):
    """The compiler's diagnostics for one unit that includes the sources, or "" when it is clean."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as unit:
        for source in sources:
            unit.write('#include "%s"\n' % source)
        name = unit.name
    try:
        result = subprocess.run([compiler, *flags, "-I" + ROOT, "-fsyntax-only", name], cwd=directory,
                                capture_output=True, text=True)
    finally:
        os.unlink(name)
    return "" if result.returncode == 0 and "warning:" not in result.stderr else result.stderr or "failed"


def culprit(diagnostics, sources):
    """The index of the batch source to move out: the last one the diagnostics name, else the last."""
    named = [os.path.relpath(os.path.realpath(path), ROOT) for path in DIAGNOSTIC.findall(diagnostics)]
    named += [os.path.relpath(os.path.realpath(path), ROOT)
              for path in re.findall(r"^(/[^:]+):\d+:\d+: note", diagnostics, re.M)]
    indices = [sources.index(path) for path in named if path in sources]
    return max(indices) if indices else len(sources) - 1


def batch_folder(compiler, flags, directory, sources, size):
    """Batches of one folder's sources (each of two or more) that pass the syntax check."""
    pending = list(sources)
    moved = collections.Counter()
    batches = []
    while len(pending) > 1:
        batch = pending[:size]
        rest = pending[size:]
        while len(batch) > 1:
            diagnostics = check(compiler, flags, directory, batch)
            if not diagnostics:
                break
            index = culprit(diagnostics, batch)
            if index == 0:
                # The first source clashes with what follows it only if another is named too: move the
                # last instead, so that the first stays and the batch shrinks.
                index = len(batch) - 1
            source = batch.pop(index)
            moved[source] += 1
            if moved[source] < 3:
                rest.append(source)
        if len(batch) > 1:
            batches.append(batch)
        pending = rest
    return batches


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--size", type=int, default=8, help="most sources in one batch")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--output", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "UnityBatches.txt"))
    parser.add_argument("--targets", nargs="*", help="only these targets (a trial)")
    arguments = parser.parse_args()
    ROOT = source_root(arguments.build_dir)

    # A target's sources with flags of their own (a source property) compile on their own.
    largest = {}
    for key, sources in read_entries(arguments.build_dir).items():
        if len(sources) > len(largest.get(key[0], (None, []))[1]):
            largest[key[0]] = (key, sources)
    largest = {target: value for target, value in largest.items() if target not in SEPARATE}
    if arguments.targets:
        largest = {target: value for target, value in largest.items() if target in arguments.targets}
    work = []
    for (target, compiler, flags, directory), sources in sorted(largest.values()):
        folders = collections.defaultdict(list)
        for source in sorted(set(sources)):
            folders[os.path.dirname(source)].append(source)
        for folder in sorted(folders):
            # A large folder is tried in runs of a few batches each, side by side.
            run = 4 * arguments.size
            for start in range(0, len(folders[folder]), run):
                if len(folders[folder][start:start + run]) > 1:
                    work.append((target, compiler, list(flags), directory, folders[folder][start:start + run]))
    # Each run of sources once tried is kept in the build tree, so that a scan
    # stopped part-way goes on where it was.
    done_path = os.path.join(arguments.build_dir, "unity-scan-done.json")
    done = {}
    if os.path.exists(done_path):
        with open(done_path) as handle:
            done = json.load(handle)
    lines = []
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        futures = {}
        for target, compiler, flags, directory, sources in work:
            key = "%s %s" % (target, " ".join(sources))
            if key not in done:
                futures[key] = pool.submit(batch_folder, compiler, flags, directory, sources, arguments.size)
        for index, (key, future) in enumerate(futures.items()):
            done[key] = future.result()
            with open(done_path, "w") as handle:
                json.dump(done, handle)
            print("%d of %d runs tried" % (index + 1, len(futures)), flush=True)
    for target, compiler, flags, directory, sources in work:
        for batch in done["%s %s" % (target, " ".join(sources))]:
            lines.append("%s: %s" % (target, " ".join(batch)))
    with open(arguments.output, "w") as out:
        out.write(HEADER)
        for line in sorted(lines):
            out.write(line + "\n")
    batched = sum(len(line.split()) - 1 for line in lines)
    print("%d batches of %d sources" % (len(lines), batched))
    return 0


if __name__ == "__main__":
    sys.exit(main())
