#!/usr/bin/env python3
"""Runs every GoogleTest program of a build tree whole, once, in one process.

CTest runs one test per process, so state one test leaves behind never
reaches the next there. This run gives each program all of its tests in one
process, in an order shuffled with a fixed seed that is printed, so a test
that passes only alone shows up and its order can be replayed:

    <program> --gtest_shuffle --gtest_random_seed=<seed>

The programs, their working folders and environments come from CTest's own
list (ctest --show-only=json-v1), with the environment CTest gives them
(ENVIRONMENT, then ENVIRONMENT_MODIFICATION), so a program discovered with
two environments (the OpenGL ES programs at two API levels) runs once per
environment. Programs CTest runs whole already (no --gtest_filter) are left
out: they follow a process's life in order and must not be shuffled. A
program the tree lists but has not built fails the run, unless
--allow-unbuilt is given (a tree where only some programs were built).

The longest programs start first, so the run does not end on one long program
started last: a program's length is the sum of its tests' times in CTest's
cost data of the tree (the last ctest run's) with the start-up counted once
(each test's time holds one: the program's shortest test stands for it), or
its number of tests when the tree has none.

Usage: run_whole_programs.py <build dir> [--seed N] [--jobs N] [--timeout S] [--allow-unbuilt]
Exit status 0 when every program passed.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time


# The tests gtest_discover_tests adds for a program that was not built.
NOT_BUILT_SUFFIX = "_NOT_BUILT"
# Where CTest keeps each test's average time, below the build tree.
COST_DATA = os.path.join("Testing", "Temporary", "CTestCostData.txt")


def list_programs(build_dir):
    """The GoogleTest programs of the tree, one entry per program and environment, and the names of the
    programs the tree lists but has not built."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    programs = {}
    unbuilt = set()
    for test in json.loads(listing).get("tests", []):
        command = test.get("command") or []
        if test.get("name", "").endswith(NOT_BUILT_SUFFIX):
            unbuilt.add(test["name"][:-len(NOT_BUILT_SUFFIX)])
            continue
        if not command or not any(argument.startswith("--gtest_filter=") for argument in command[1:]):
            continue
        properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
        environment = (tuple(properties.get("ENVIRONMENT", [])), tuple(properties.get("ENVIRONMENT_MODIFICATION", [])))
        # A program run through a wrapper (its emulator) keeps the wrapper in front of it.
        first_option = next(i for i, argument in enumerate(command) if argument.startswith("--gtest_filter="))
        launcher = tuple(command[:first_option - 1])
        program = command[first_option - 1]
        folder = properties.get("WORKING_DIRECTORY", os.path.dirname(program))
        key = (launcher, program, environment)
        programs.setdefault(key, {"program": program, "launcher": launcher, "environment": environment,
                                  "folder": folder, "tests": 0, "names": []})
        programs[key]["tests"] += 1
        programs[key]["names"].append(test.get("name", ""))
    return sorted(programs.values(), key=lambda entry: (entry["program"], entry["launcher"], entry["environment"])), \
        sorted(unbuilt)


def read_costs(build_dir):
    """Each test's average seconds from CTest's cost data of the tree (empty when there is none)."""
    costs = {}
    try:
        with open(os.path.join(build_dir, COST_DATA)) as lines:
            for line in lines:
                if line.startswith("---"):
                    break
                fields = line.split()
                if len(fields) == 3:
                    try:
                        costs[fields[0]] = float(fields[2])
                    except ValueError:
                        continue
    except OSError:
        pass
    return costs


def longest_first(programs, costs):
    """The programs in the order to start them: by their tests' summed times, or their number of tests."""
    if costs:
        def length(entry):
            # Each test's time holds the process's start-up, which the whole run pays once: the program's
            # shortest test stands for it.
            times = [costs.get(name, 0.0) for name in entry["names"]]
            return sum(times) - (len(times) - 1) * min(times)
    else:
        length = lambda entry: entry["tests"]
    return sorted(programs, key=length, reverse=True)


def apply_modification(environment, baseline, entry):
    """One ENVIRONMENT_MODIFICATION entry, NAME=op:value, applied as CTest applies it."""
    name, _, rest = entry.partition("=")
    operation, separator, value = rest.partition(":")
    if not name or not separator:
        raise ValueError("malformed ENVIRONMENT_MODIFICATION entry: " + entry)
    current = environment.get(name)
    if operation == "reset":
        if baseline.get(name) is None:
            environment.pop(name, None)
        else:
            environment[name] = baseline[name]
    elif operation == "set":
        environment[name] = value
    elif operation == "unset":
        environment.pop(name, None)
    elif operation == "string_append":
        environment[name] = (current or "") + value
    elif operation == "string_prepend":
        environment[name] = value + (current or "")
    elif operation in ("path_list_append", "path_list_prepend", "cmake_list_append", "cmake_list_prepend"):
        separator = os.pathsep if operation.startswith("path") else ";"
        if not current:
            environment[name] = value
        elif operation.endswith("append"):
            environment[name] = current + separator + value
        else:
            environment[name] = value + separator + current
    else:
        raise ValueError("unknown ENVIRONMENT_MODIFICATION operation: " + entry)


def program_environment(assignments, modifications):
    environment = dict(os.environ)
    for assignment in assignments:
        name, _, value = assignment.partition("=")
        environment[name] = value
    baseline = dict(environment)
    for modification in modifications:
        apply_modification(environment, baseline, modification)
    return environment


def describe(entry):
    assignments, modifications = entry["environment"]
    settings = list(assignments) + list(modifications)
    return entry["program"] + (" [" + " ".join(settings) + "]" if settings else "")


def run_program(entry, seed, timeout):
    environment = program_environment(*entry["environment"])
    command = list(entry["launcher"]) + [entry["program"], "--gtest_shuffle", "--gtest_random_seed=%d" % seed,
               "--gtest_also_run_disabled_tests"]
    started = time.monotonic()
    try:
        result = subprocess.run(command, cwd=entry["folder"], env=environment, capture_output=True, text=True,
                                errors="replace", timeout=timeout)
        status, output = result.returncode, result.stdout + result.stderr
    except subprocess.TimeoutExpired as expired:
        status = "timeout"
        output = (expired.stdout or b"").decode(errors="replace") if isinstance(expired.stdout, bytes) else (
            expired.stdout or "")
    return entry, status, output, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("ORVEX_SHUFFLE_SEED", "20261218")))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--timeout", type=float, default=1200.0)
    parser.add_argument("--allow-unbuilt", action="store_true",
                        help="leave out the programs the tree lists but has not built instead of failing")
    arguments = parser.parse_args()

    build_dir = os.path.abspath(arguments.build_dir)
    programs, unbuilt = list_programs(build_dir)
    programs = longest_first(programs, read_costs(build_dir))
    print("Running %d test programs whole, shuffled with --gtest_random_seed=%d" % (len(programs), arguments.seed),
          flush=True)
    failed = []
    for name in unbuilt:
        print("%-10s %s" % ("Left out" if arguments.allow_unbuilt else "***Not built", name), flush=True)
        if not arguments.allow_unbuilt:
            failed.append(name + " (not built)")
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, arguments.jobs)) as pool:
        runs = [pool.submit(run_program, entry, arguments.seed, arguments.timeout) for entry in programs]
        for run in concurrent.futures.as_completed(runs):
            entry, status, output, seconds = run.result()
            label = describe(entry)
            verdict = "Passed" if status == 0 else "***Failed (%s)" % status
            print("%-10s %6.1f s  %4d tests  %s" % (verdict, seconds, entry["tests"], label), flush=True)
            if status != 0:
                failed.append(label)
                sys.stdout.write(output[-20000:])
                sys.stdout.write("\n")
    passed = len(programs) - sum(1 for label in failed if not label.endswith(" (not built)"))
    print("%d of %d programs passed whole in %.0f s (seed %d)" %
          (passed, len(programs), time.monotonic() - started, arguments.seed))
    for label in failed:
        print("  failed: " + label)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
