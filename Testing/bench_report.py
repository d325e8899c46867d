#!/usr/bin/env python3
"""Runs the benchmarks that carry a goal and prints one table against the goals.

The rows come from Testing/bench_goals.tsv (program, benchmark, baseline,
goal; the file's head explains the columns). Each program runs once, in one
process, with only the benchmarks its rows name, repeated; the table shows
the median ratio (or difference) of each row and whether the goal is met.
A row names a benchmark without the run settings its registration may fix
(iterations:N, repeats:N, min_time:S), which the run's name carries:

    benchmark | baseline | goal | median ratio | met

Usage: bench_report.py [--build DIR] [--goals FILE] [--repetitions N]
                       [--min-time S] [--programs]
  --programs  prints the programs the rows need (one a line) and exits, for
              the build step before the run.
Exit status 0 when every program ran (met or not); 1 when one failed or a
row's benchmark was not found.
"""

import argparse
import json
import os
import re
import subprocess
import time
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# One program's run; the whole report is meant to take under ten minutes.
PROGRAM_TIMEOUT_SECONDS = 240
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Row:
    def __init__(self, program, benchmark, baseline, goal, line):
        self.program = program
        self.benchmark = benchmark
        self.baselines = [] if baseline == "-" else [b.strip() for b in baseline.split(" + ")]
        self.baseline_text = baseline
        self.goal_text = goal
        self.line = line
        match = re.fullmatch(r"(\d+(?:\.\d+)?)x", goal)
        if match:
            self.kind, self.limit = "ratio", float(match.group(1))
        elif re.fullmatch(r"\+\d+(?:\.\d+)?ns", goal):
            self.kind, self.limit = "added", float(goal[1:-2])
        elif re.fullmatch(r"\d+(?:\.\d+)?ns/item", goal):
            self.kind, self.limit = "per_item", float(goal[:-7])
        else:
            raise ValueError(f"line {line}: goal {goal!r} is none of 1.2x, +10ns, 20ns/item")
        if (self.kind == "per_item") != (not self.baselines):
            raise ValueError(f"line {line}: a per-item goal and only it takes the baseline '-'")

    def names(self):
        return [self.benchmark] + self.baselines

    def goal_label(self):
        if self.kind == "ratio":
            if self.limit < 1.0:
                return f"{1.0 / self.limit:.3g}x faster"
            return f"at most {self.limit:g}x"
        if self.kind == "added":
            return f"at most +{self.limit:g} ns"
        return f"at most {self.limit:g} ns/item"


def read_goals(path):
    rows = []
    with open(path, encoding="utf-8") as goals:
        for number, text in enumerate(goals, 1):
            text = text.rstrip("\n")
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            fields = text.split("\t")
            if len(fields) != 4:
                raise ValueError(f"{path}:{number}: four tab-separated fields expected, found {len(fields)}")
            rows.append(Row(*[f.strip() for f in fields], number))
    return rows


# How a registration may fix its run (->Iterations(2000)->Repetitions(5)):
# the run's name carries these, a row names the benchmark without them.
RUN_SETTING = re.compile(r"(iterations|repeats|min_time|min_warmup_time):[^/]*")


def name_key(name):
    """The benchmark's name with its arguments in their order and its '/' options in any order (real_time,
    threads:N ...), less the run settings."""
    parts = [p for p in name.split("/")[1:] if not RUN_SETTING.fullmatch(p)]
    arguments = tuple(p for p in parts if re.fullmatch(r"-?\d+", p))
    options = tuple(sorted(p for p in parts if not re.fullmatch(r"-?\d+", p)))
    return (name.split("/")[0], arguments, options)


def run_program(path, names, repetitions, min_time):
    # Names go to the filter as exact alternatives; the options after the
    # arguments are matched again by key below.
    families = sorted({re.escape(n.split("/")[0]) for n in names})
    # The results go to a file of their own: some programs print to stdout.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [
            os.path.abspath(path),
            "--benchmark_filter=^(" + "|".join(families) + ")(/|$)",
            f"--benchmark_repetitions={repetitions}",
            "--benchmark_report_aggregates_only=true",
            f"--benchmark_min_time={min_time}",
            f"--benchmark_out={out.name}",
            "--benchmark_out_format=json",
        ]
        try:
            result = subprocess.run(command, capture_output=True, text=True, cwd=os.path.dirname(command[0]),
                                    timeout=PROGRAM_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return None, [f"still running after {PROGRAM_TIMEOUT_SECONDS} s"]
        if result.returncode != 0:
            return None, (result.stderr + result.stdout).strip().splitlines()[-5:]
        with open(out.name, encoding="utf-8") as results:
            report = json.load(results)
    medians = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        scale = UNIT_NS[entry.get("time_unit", "ns")]
        items = entry.get("items_per_second")
        # The time the benchmark reports: wall-clock time where it asks for
        # it (threads, waits), else the calling thread's CPU time.
        wall = re.search(r"/(real|manual)_time(/|$)", entry["run_name"]) is not None
        medians[name_key(entry["run_name"])] = {
            "ns": entry["real_time" if wall else "cpu_time"] * scale,
            "ns_per_item": 1e9 / items if items else None,
        }
    return medians, []


def evaluate(row, medians):
    """(value text, met) for a row, or (reason, None) when a name is missing."""
    found = [medians.get(name_key(n)) for n in row.names()]
    missing = [n for n, f in zip(row.names(), found) if f is None]
    if missing:
        return "not found: " + ", ".join(missing), None
    subject = found[0]
    if row.kind == "per_item":
        if subject["ns_per_item"] is None:
            return "no items reported", None
        value = subject["ns_per_item"]
        return f"{value:.1f} ns/item", value <= row.limit
    baseline = sum(f["ns"] for f in found[1:])
    if row.kind == "added":
        value = subject["ns"] - baseline
        return f"{value:+.1f} ns", value <= row.limit
    value = subject["ns"] / baseline
    return f"{value:.2f}x", value <= row.limit


def print_table(lines):
    header = ("benchmark", "baseline", "goal", "median ratio", "met")
    widths = [max(len(str(line[i])) for line in [header] + lines) for i in range(5)]
    for index, line in enumerate([header] + lines):
        print(" | ".join(str(cell).ljust(width) for cell, width in zip(line, widths)).rstrip())
        if index == 0:
            print("-|-".join("-" * width for width in widths))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build", "bench"))
    parser.add_argument("--goals", default=os.path.join(HERE, "bench_goals.tsv"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", default="0.1")
    parser.add_argument("--programs", action="store_true")
    arguments = parser.parse_args()

    rows = read_goals(arguments.goals)
    programs = list(dict.fromkeys(row.program for row in rows))
    if arguments.programs:
        print("\n".join(programs))
        return 0

    failed = False
    results = {}
    for program in programs:
        path = os.path.join(arguments.build, "benchmarks", program)
        names = [n for row in rows if row.program == program for n in row.names()]
        if not os.access(path, os.X_OK):
            print(f"{program}: not built ({path})", file=sys.stderr)
            results[program] = None
            failed = True
            continue
        print(f"running {program} ...", file=sys.stderr, flush=True)
        started = time.monotonic()
        medians, errors = run_program(path, names, arguments.repetitions, arguments.min_time)
        print(f"  {program}: {time.monotonic() - started:.1f} s", file=sys.stderr, flush=True)
        if medians is None:
            print(f"{program}: failed\n  " + "\n  ".join(errors), file=sys.stderr)
            failed = True
        results[program] = medians

    lines = []
    for row in rows:
        medians = results.get(row.program)
        if medians is None:
            value, met = "program did not run", None
        else:
            value, met = evaluate(row, medians)
        if met is None:
            failed = True
        lines.append((row.benchmark, row.baseline_text, row.goal_label(), value,
                      "-" if met is None else ("yes" if met else "NO")))
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    print_table(lines)
    print(f"\n{sum(1 for line in lines if line[4] == 'yes')} of {len(lines)} rows met; load average {load}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
