#!/usr/bin/env python3
"""Runs every GoogleTest program of a build tree whole, once, in one process.

CTest runs one test per process, so state one test leaves behind never
reaches the next there. This run gives each program all of its tests in one
process, in an order shuffled with a fixed seed that is printed, so a test
that passes only alone shows up and its order can be replayed:

    <program> --gtest_shuffle --gtest_random_seed=<seed>

The programs, their working folders and environments come from CTest's own
list (ctest --show-only=json-v1), so a program discovered with two
environments (the OpenGL ES programs at two API levels) runs once per
environment. Programs CTest runs whole already (no --gtest_filter) are left
out: they follow a process's life in order and must not be shuffled.

Usage: run_whole_programs.py <build dir> [--seed N] [--jobs N] [--timeout S]
Exit status 0 when every program passed.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time


def list_programs(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    programs = {}
    for test in json.loads(listing).get("tests", []):
        command = test.get("command") or []
        if not command or not any(argument.startswith("--gtest_filter=") for argument in command[1:]):
            continue
        properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
        environment = tuple(sorted(properties.get("ENVIRONMENT", [])))
        folder = properties.get("WORKING_DIRECTORY", os.path.dirname(command[0]))
        key = (command[0], environment)
        programs.setdefault(key, {"program": command[0], "environment": environment, "folder": folder, "tests": 0})
        programs[key]["tests"] += 1
    return sorted(programs.values(), key=lambda entry: (entry["program"], entry["environment"]))


def run_program(entry, seed, timeout):
    environment = dict(os.environ)
    for assignment in entry["environment"]:
        name, _, value = assignment.partition("=")
        environment[name] = value
    command = [entry["program"], "--gtest_shuffle", "--gtest_random_seed=%d" % seed,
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
    arguments = parser.parse_args()

    programs = list_programs(arguments.build_dir)
    print("Running %d test programs whole, shuffled with --gtest_random_seed=%d" % (len(programs), arguments.seed),
          flush=True)
    failed = []
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, arguments.jobs)) as pool:
        runs = [pool.submit(run_program, entry, arguments.seed, arguments.timeout) for entry in programs]
        for run in concurrent.futures.as_completed(runs):
            entry, status, output, seconds = run.result()
            label = entry["program"] + (" [" + " ".join(entry["environment"]) + "]" if entry["environment"] else "")
            verdict = "Passed" if status == 0 else "***Failed (%s)" % status
            print("%-10s %6.1f s  %4d tests  %s" % (verdict, seconds, entry["tests"], label), flush=True)
            if status != 0:
                failed.append(label)
                sys.stdout.write(output[-20000:])
                sys.stdout.write("\n")
    print("%d of %d programs passed whole in %.0f s (seed %d)" %
          (len(programs) - len(failed), len(programs), time.monotonic() - started, arguments.seed))
    for label in failed:
        print("  failed: " + label)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
