#!/usr/bin/env python3
"""The benchmark report on a fixture: a stand-in benchmark program writes the
JSON a benchmark program writes, with run names that carry the settings a
registration fixes (iterations, repeats) and options (real_time); the report
finds every row whatever those suffixes, and a row whose benchmark is not
there still fails the report."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPORT = os.path.join(os.path.dirname(HERE), 'bench_report.py')

# Answers the report's command line with medians for the names it is given.
PROGRAM = '''#!/usr/bin/env python3
import json, sys
RUNS = %r
out = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out=")][0]
benchmarks = [{"run_name": name, "aggregate_name": "median", "time_unit": "ns", "cpu_time": ns, "real_time": ns}
              for name, ns in RUNS]
with open(out, "w") as f:
    json.dump({"benchmarks": benchmarks}, f)
'''


class BenchReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='bench-report-')
        os.mkdir(os.path.join(self.folder, 'benchmarks'))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def program(self, name, runs):
        path = os.path.join(self.folder, 'benchmarks', name)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(PROGRAM % (runs,))
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def report(self, rows):
        goals = os.path.join(self.folder, 'goals.tsv')
        with open(goals, 'w', encoding='utf-8') as f:
            f.write('# program\tbenchmark\tbaseline\tgoal\n')
            for row in rows:
                f.write('\t'.join(row) + '\n')
        result = subprocess.run([sys.executable, REPORT, '--build', self.folder, '--goals', goals],
                                capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout

    def test_rows_are_found_whatever_the_registrations_suffixes(self):
        self.program('ClientBench', [('BM_ClientDrawBatchWritesOnly/iterations:2000/repeats:5', 150.0),
                                     ('BM_DirectDrawBatch/iterations:2000/repeats:5', 100.0),
                                     ('BM_Wait/repeats:3/real_time', 30.0),
                                     ('BM_Sized/64/iterations:10', 20.0)])
        code, out = self.report([('ClientBench', 'BM_ClientDrawBatchWritesOnly', 'BM_DirectDrawBatch', '2x'),
                                 ('ClientBench', 'BM_Wait/real_time', '-', '40ns/item'),
                                 ('ClientBench', 'BM_Sized/64', 'BM_DirectDrawBatch', '+10ns')])
        self.assertNotIn('not found', out)
        lines = {line.split(' | ')[0].strip(): line for line in out.splitlines() if ' | ' in line}
        self.assertIn('1.50x', lines['BM_ClientDrawBatchWritesOnly'])
        self.assertIn('-80.0 ns', lines['BM_Sized/64'])
        # A per-item goal needs items: the row is found, and says so.
        self.assertIn('no items reported', lines['BM_Wait/real_time'])
        self.assertEqual(1, code, 'a row without its value fails the report')

    def test_every_row_found_exits_0_and_a_missing_name_exits_1(self):
        self.program('ClientBench', [('BM_ClientDrawBatchWritesOnly/iterations:2000/repeats:5', 150.0),
                                     ('BM_DirectDrawBatch/iterations:2000/repeats:5', 100.0)])
        code, out = self.report([('ClientBench', 'BM_ClientDrawBatchWritesOnly', 'BM_DirectDrawBatch', '2x')])
        self.assertEqual(0, code, out)
        self.assertIn('1 of 1 rows met', out)
        code, out = self.report([('ClientBench', 'BM_ClientDrawBatchWritesOnly', 'BM_Missing', '2x')])
        self.assertEqual(1, code)
        self.assertIn('not found: BM_Missing', out)

    def test_other_options_and_the_arguments_order_still_tell_benchmarks_apart(self):
        cases = [
            ('one argument', [('BM_Sized/64/iterations:10', 20.0), ('BM_Sized/128/iterations:10', 40.0)],
             ('BM_Sized/128', 'BM_Sized/64'), '2.00x'),
            ('the same arguments in another order',
             [('BM_Kernel/1/0', 10.0), ('BM_Kernel/0/1', 40.0), ('BM_Kernel/1/1/real_time', 20.0)],
             ('BM_Kernel/1/0', 'BM_Kernel/0/1'), '0.25x'),
        ]
        for name, runs, (benchmark, baseline), ratio in cases:
            with self.subTest(name):
                self.program('ClientBench', runs)
                code, out = self.report([('ClientBench', benchmark, baseline, '3x')])
                self.assertEqual(0, code, out)
                self.assertIn(ratio, out)


if __name__ == '__main__':
    unittest.main()
