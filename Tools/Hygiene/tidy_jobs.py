#!/usr/bin/env python3
"""Runs the static checks over a list of sources, several at once, on the cores the machine leaves.

    tidy_jobs.py <build dir> <source list> <output log> <messages log> [clang-tidy argument ...]

Each source is checked by tidy_cached.py in a process of its own, the largest
first. A source of a test program (one under a folder named "tests") is
checked without the path-sensitive analyzer: a test body is one function of
dozens of assertions, each a branch the analyzer follows, and on those it
spent about four times what every other check costs together, most of it
before giving up on the function; a fault it looks for in a test is one that
the test's own run under the address and undefined-behaviour sanitizers meets.

At most JOBS checks run at once (the environment; 8 when unset). A check
beyond the first starts only when a core is idle (measured over the last half
second) and MemAvailable holds TIDY_RESERVE_MB (4096 when unset) besides:
the checks run beside the test runs in CI and take what those leave, without
pushing them out of memory. The first always runs, so the list is never held
up. Every check's output goes to the output log and its messages to the
messages log, each check's block whole. Exits 0 when every check exited 0,
else with the first failing check's status.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TEST_ONLY_ARGUMENTS = ["--checks=-clang-analyzer-*"]
POLL_SECONDS = 0.5


def is_test_source(path):
    return "tests" in os.path.normpath(path).split(os.sep)[:-1]


def cpu_sample():
    try:
        with open("/proc/stat", encoding="ascii") as f:
            fields = [int(value) for value in f.readline().split()[1:]]
    except OSError:
        return None
    idle = fields[3] + (fields[4] if len(fields) > 4 else 0)
    return sum(fields), idle


def available_mb():
    try:
        with open("/proc/meminfo", encoding="ascii") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return None


class Gate:
    """Says whether the machine has a core and the memory for one more check."""

    def __init__(self, reserve_mb):
        self.reserve_mb = reserve_mb
        self.cores = os.cpu_count() or 1
        self.last = cpu_sample()
        self.idle_cores = float(self.cores)

    def sample(self):
        now = cpu_sample()
        if now is None or self.last is None:
            return
        total, idle = now[0] - self.last[0], now[1] - self.last[1]
        if total > 0:
            self.idle_cores = self.cores * idle / total
            self.last = now

    def allows_another(self):
        memory = available_mb()
        return self.idle_cores >= 1.0 and (memory is None or memory >= self.reserve_mb)


def command_for(build, source, tidy_arguments):
    arguments = tidy_arguments + (TEST_ONLY_ARGUMENTS if is_test_source(source) else [])
    return [sys.executable, os.path.join(HERE, "tidy_cached.py"), build, source, *arguments]


def largest_first(sources):
    def size(path):
        try:
            return os.path.getsize(path)
        except OSError:
            return 0

    return sorted(sources, key=lambda path: (-size(path), path))


def run(build, sources, output, messages, tidy_arguments, jobs, gate):
    waiting = largest_first(sources)
    running = []
    status = 0
    while waiting or running:
        gate.sample()
        while waiting and len(running) < jobs and (not running or gate.allows_another()):
            source = waiting.pop(0)
            # Into files, not pipes: a check's output waits whole until it ends.
            out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
            process = subprocess.Popen(command_for(build, source, tidy_arguments), stdout=out, stderr=err)
            running.append((process, out, err))
            # A check started counts as a busy core until the next sample sees it.
            gate.idle_cores -= 1.0
        time.sleep(POLL_SECONDS)
        for job in [job for job in running if job[0].poll() is not None]:
            process, out, err = job
            for written, log in ((out, output), (err, messages)):
                written.seek(0)
                log.write(written.read())
                written.close()
            if process.returncode != 0 and status == 0:
                status = process.returncode
            running.remove(job)
    return status


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    build, listing, output_path, messages_path = sys.argv[1:5]
    tidy_arguments = sys.argv[5:]
    with open(listing, encoding="utf-8") as f:
        sources = [line.strip() for line in f if line.strip()]
    jobs = max(1, int(os.environ.get("JOBS") or 8))
    gate = Gate(int(os.environ.get("TIDY_RESERVE_MB") or 4096))
    with open(output_path, "wb") as output, open(messages_path, "wb") as messages:
        return run(build, sources, output, messages, tidy_arguments, jobs, gate)


if __name__ == "__main__":
    sys.exit(main())
