#!/usr/bin/env python3
"""The static checks' cache: a source found clean is not checked again until its
input changes (itself, a header it reads, its compile command); a finding or a
failure is checked every time."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "tidy_cached.py"

# Stands in for clang-tidy: counts its checks and reports a finding in any
# source whose text holds FINDING, or fails when it holds CRASH.
FAKE_TIDY = """#!/bin/sh
if [ "$1" = "--version" ]; then echo "fake tidy 1"; exit 0; fi
for last; do :; done
echo "$last" >> "$TIDY_CALLS"
if grep -q FINDING "$last"; then echo "$last:1:1: warning: a finding [check]"; fi
if grep -q CRASH "$last"; then echo "crashed" >&2; exit 3; fi
exit 0
"""


class TidyCacheTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        self.bin = root / "bin"
        self.bin.mkdir()
        tidy = self.bin / "clang-tidy"
        tidy.write_text(FAKE_TIDY)
        tidy.chmod(0o755)
        self.build = root / "build"
        self.build.mkdir()
        self.calls = root / "calls.txt"
        self.cache = root / "cache"
        self.header = root / "shared.h"
        self.header.write_text("int shared();\n")
        self.source = root / "unit.cpp"
        self.source.write_text('#include "shared.h"\nint unit() { return shared(); }\n')
        self.write_commands("-DLEVEL=1")

    def tearDown(self):
        self.folder.cleanup()

    def write_commands(self, define):
        entry = {"directory": str(self.build), "file": str(self.source),
                 "command": f"c++ {define} -I{self.header.parent} -o unit.o -c {self.source}"}
        (self.build / "compile_commands.json").write_text(json.dumps([entry]))

    def check(self, cache=None):
        env = dict(os.environ, PATH=f"{self.bin}:{os.environ['PATH']}", TIDY_CALLS=str(self.calls),
                   ORVEX_TIDY_CACHE=cache or str(self.cache))
        return subprocess.run([sys.executable, str(SCRIPT), str(self.build), str(self.source), "--quiet"],
                              capture_output=True, text=True, env=env, check=False)

    def checks_run(self):
        return len(self.calls.read_text().splitlines()) if self.calls.exists() else 0

    def test_a_clean_source_is_checked_again_only_when_its_input_changes(self):
        changes = [
            ("nothing changed", None, False),
            ("the source", lambda: self.source.write_text(self.source.read_text() + "int more();\n"), True),
            ("a header it reads", lambda: self.header.write_text("int shared(); int other();\n"), True),
            ("its compile command", lambda: self.write_commands("-DLEVEL=2"), True),
            ("nothing changed again", None, False),
        ]
        self.assertEqual(self.check().returncode, 0)
        self.assertEqual(self.checks_run(), 1)
        for name, change, checked in changes:
            with self.subTest(change=name):
                before = self.checks_run()
                if change:
                    change()
                result = self.check()
                self.assertEqual(result.returncode, 0)
                self.assertEqual(self.checks_run() - before, 1 if checked else 0)

    def test_a_finding_or_a_failure_is_reported_every_time(self):
        for text, code in (("// FINDING\n", 0), ("// CRASH\n", 3)):
            with self.subTest(text=text):
                self.source.write_text(text)
                before = self.checks_run()
                for _ in range(2):
                    result = self.check()
                    self.assertEqual(result.returncode, code)
                self.assertEqual(self.checks_run() - before, 2)
                if code == 0:
                    self.assertIn("warning: a finding", result.stdout)

    def test_the_cache_turned_off_checks_every_time(self):
        for _ in range(2):
            self.assertEqual(self.check(cache="off").returncode, 0)
        self.assertEqual(self.checks_run(), 2)


if __name__ == "__main__":
    unittest.main()
