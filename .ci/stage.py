#!/usr/bin/env python3
"""Times one stage of the CI run and keeps its figures for the closing table.

    stage.py <log> <stage name> -- <command...>
        Runs the command, prints the stage's wall time and CPU time (user and
        system of every process it waited for) as it ends, and appends one
        line to <log>. Exits with the command's status.

    stage.py <log> --table [--total SECONDS]
        Prints every stage recorded in <log>, in the order they ended.

A line of the log is "<name>\t<wall seconds>\t<cpu seconds>\t<status>".
"""

import os
import resource
import subprocess
import sys
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_stage(log, name, command):
    started, cpu_before = time.monotonic(), children_cpu()
    try:
        status = subprocess.call(command)
    except OSError as error:
        print("stage %s: cannot run %s: %s" % (name, command[0], error), file=sys.stderr)
        status = 127
    wall, cpu = time.monotonic() - started, children_cpu() - cpu_before
    print("== stage %s: %.0f s (cpu %.0f s)%s" % (name, wall, cpu, "" if status == 0 else ", exit %d" % status),
          flush=True)
    with open(log, "a") as out:
        out.write("%s\t%.1f\t%.1f\t%d\n" % (name, wall, cpu, status))
    return status


def print_table(log, total):
    rows = []
    if os.path.exists(log):
        with open(log) as lines:
            for line in lines:
                name, wall, cpu, status = line.rstrip("\n").split("\t")
                rows.append((name, float(wall), float(cpu), int(status)))
    width = max([len("stage")] + [len(row[0]) for row in rows])
    print("%-*s  %7s  %8s  %s" % (width, "stage", "wall s", "cpu s", "status"))
    for name, wall, cpu, status in rows:
        print("%-*s  %7.0f  %8.0f  %s" % (width, name, wall, cpu, "ok" if status == 0 else "exit %d" % status))
    if total is not None:
        print("%-*s  %7.0f" % (width, "whole run", total))


def main(arguments):
    if len(arguments) >= 2 and arguments[1] == "--table":
        total = float(arguments[3]) if len(arguments) >= 4 and arguments[2] == "--total" else None
        print_table(arguments[0], total)
        return 0
    if len(arguments) < 4 or arguments[2] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    return run_stage(arguments[0], arguments[1], arguments[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
