#!/usr/bin/env python3
"""The static checks' runner: every source checked once, the largest first, a
test program's source without the path-sensitive analyzer, a failure's status
kept, and no second check started while memory is short."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "tidy_jobs.py"

# Stands in for clang-tidy: notes each check (its source and its arguments) as
# it starts and ends, and fails on a source whose text holds CRASH.
FAKE_TIDY = """#!/bin/sh
if [ "$1" = "--version" ]; then echo "fake tidy 1"; exit 0; fi
for last; do :; done
echo "start $last $*" >> "$TIDY_CALLS"
sleep 0.3
echo "$last: checked"
echo "end $last" >> "$TIDY_CALLS"
if grep -q CRASH "$last"; then echo "crashed on $last" >&2; exit 3; fi
exit 0
"""


class TidyJobsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        bin_folder = root / "bin"
        bin_folder.mkdir()
        tidy = bin_folder / "clang-tidy"
        tidy.write_text(FAKE_TIDY)
        tidy.chmod(0o755)
        self.build = root / "build"
        self.build.mkdir()
        (root / "tests").mkdir()
        self.sources = {
            "small.cpp": "int small();\n",
            "large.cpp": "int large();\n" * 40,
            "tests/unit.cpp": "int unit();\n" * 20,
        }
        entries = []
        for name, text in self.sources.items():
            (root / name).write_text(text)
            entries.append({"directory": str(self.build), "file": str(root / name),
                            "command": f"c++ -o x.o -c {root / name}"})
        (self.build / "compile_commands.json").write_text(json.dumps(entries))
        self.root = root
        self.calls = root / "calls.txt"
        self.env = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}", TIDY_CALLS=str(self.calls),
                        ORVEX_TIDY_CACHE="off")

    def tearDown(self):
        self.folder.cleanup()

    def run_jobs(self, jobs, reserve_mb="0"):
        listing = self.root / "list.txt"
        listing.write_text("".join(f"{self.root / name}\n" for name in self.sources))
        env = dict(self.env, JOBS=str(jobs), TIDY_RESERVE_MB=reserve_mb)
        result = subprocess.run([sys.executable, str(SCRIPT), str(self.build), str(listing),
                                 str(self.root / "out.log"), str(self.root / "messages.log"), "--quiet"],
                                capture_output=True, text=True, env=env, check=False)
        return result, self.calls.read_text().splitlines()

    def test_every_source_is_checked_once_the_largest_first_and_tests_without_the_analyzer(self):
        result, calls = self.run_jobs(jobs=1)
        self.assertEqual(result.returncode, 0, result.stderr)
        starts = [line.split() for line in calls if line.startswith("start")]
        self.assertEqual([pathlib.Path(start[1]).relative_to(self.root).as_posix() for start in starts],
                         ["large.cpp", "tests/unit.cpp", "small.cpp"])
        for start in starts:
            with self.subTest(source=start[1]):
                self.assertIn("--quiet", start)
                self.assertEqual("--checks=-clang-analyzer-*" in start, "/tests/" in start[1])
        output = (self.root / "out.log").read_text()
        self.assertEqual(sorted(output.splitlines()), sorted(f"{self.root / name}: checked" for name in self.sources))

    def test_a_failing_check_fails_the_run_and_the_others_still_run(self):
        (self.root / "small.cpp").write_text("// CRASH\n")
        result, calls = self.run_jobs(jobs=3)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(len([line for line in calls if line.startswith("end")]), 3)
        self.assertIn("crashed on", (self.root / "messages.log").read_text())

    def test_no_second_check_starts_while_memory_is_short(self):
        result, calls = self.run_jobs(jobs=3, reserve_mb=str(1 << 40))
        self.assertEqual(result.returncode, 0, result.stderr)
        running = 0
        for line in calls:
            running += 1 if line.startswith("start") else -1
            self.assertLessEqual(running, 1, calls)
        self.assertEqual(len(calls), 6)


if __name__ == "__main__":
    unittest.main()
