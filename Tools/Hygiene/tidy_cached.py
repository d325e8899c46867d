#!/usr/bin/env python3
"""Runs clang-tidy over one source, skipping it when the same input was found clean before.

    tidy_cached.py <build dir> <source> [clang-tidy argument ...]

The input of a check is the source preprocessed with its compile command (every
header it reads, with the paths below the repository root as the line markers
give them), the compile command itself, the checks' configuration and the
clang-tidy version. A run that exits 0 and reports no finding leaves a mark
named by the hash of that input in the cache folder (ORVEX_TIDY_CACHE, else
$XDG_CACHE_HOME/orvex-tidy, else ~/.cache/orvex-tidy); a later run over the
same input, in this checkout or another clone, prints nothing and exits 0. A
finding, a failure or a source that cannot be preprocessed is never cached: it
runs the checks every time. ORVEX_TIDY_CACHE=off turns the cache off.
"""
import hashlib
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FINDING_MARKERS = (": warning: ", ": error: ")


def cache_folder():
    configured = os.environ.get("ORVEX_TIDY_CACHE")
    if configured == "off":
        return None
    if configured:
        return configured
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "orvex-tidy")


def compile_entry(build, source):
    wanted = os.path.realpath(source)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            if path == wanted:
                return entry
    return None


def preprocess_arguments(entry):
    """The entry's compile command turned into one that writes the preprocessed source to stdout."""
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    result = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument == "-o":
            skip = True
            continue
        if argument == "-c" or argument.startswith("-o"):
            continue
        result.append(argument)
    return arguments, result + ["-E"]


def input_key(build, source, tidy_arguments):
    entry = compile_entry(build, source)
    if entry is None:
        return None
    arguments, preprocess = preprocess_arguments(entry)
    run = subprocess.run(preprocess, cwd=entry["directory"], capture_output=True)
    if run.returncode != 0:
        return None
    root = ROOT.encode()
    digest = hashlib.sha256()
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    digest.update(version)
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        digest.update(f.read())
    digest.update(os.path.relpath(os.path.realpath(source), ROOT).encode())
    for argument in arguments + ["--"] + tidy_arguments:
        digest.update(argument.encode().replace(root, b"@ROOT@") + b"\0")
    digest.update(run.stdout.replace(root, b"@ROOT@"))
    return digest.hexdigest()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, source, tidy_arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    folder = cache_folder()
    key = input_key(build, source, tidy_arguments) if folder else None
    mark = os.path.join(folder, key[:2], key) if key else None
    if mark and os.path.exists(mark):
        return 0
    run = subprocess.run(["clang-tidy", "-p", build, *tidy_arguments, source], capture_output=True)
    sys.stdout.buffer.write(run.stdout)
    sys.stderr.buffer.write(run.stderr)
    found = any(marker in line for line in run.stdout.decode(errors="replace").splitlines()
                for marker in FINDING_MARKERS)
    if mark and run.returncode == 0 and not found:
        os.makedirs(os.path.dirname(mark), exist_ok=True)
        with open(mark, "w", encoding="utf-8"):
            pass
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
