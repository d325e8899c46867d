#!/usr/bin/env python3
"""The layering check on a small fixture tree: the tree as kept passes, and
each deliberate fault (one changed or added line) fails, naming the file, the
line and the two libraries."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(os.path.dirname(HERE), 'check_layers.py')
GOOD = os.path.join(HERE, 'layering', 'good')


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='layering-')
        self.root = os.path.join(self.folder, 'tree')
        shutil.copytree(GOOD, self.root)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def append(self, path, text):
        with open(os.path.join(self.root, path), 'a', encoding='utf-8') as f:
            f.write(text)

    def line_count(self, path):
        with open(os.path.join(self.root, path), encoding='utf-8') as f:
            return sum(1 for _ in f)

    def test_the_fixture_tree_passes(self):
        # Both members of the pair include each other, a test includes its
        # pair and Testing, a relative include stays inside, a commented and a
        # generated include are ignored.
        code, out, err = run_check(self.root)
        self.assertEqual((code, out), (0, ''), err)

    def test_a_wrong_include_fails_naming_file_line_and_libraries(self):
        cases = [
            # (file, added line, expected fault)
            ('Base/Base.cpp', '#include "Core/Core.h"\n', 'Base -> Core: goes up the layer order'),
            ('Core/Io/Reader.h', '#include "Core/Core.h"\n', 'CoreIo -> Core: goes up the layer order'),
            ('Base/Base.h', '#include "../Top/Top.h"\n', 'Base -> Top: goes up the layer order'),
            ('Top/Top.h', '#include "Extra/Extra.h"\n', 'Top -> Extra: Extra is not linked'),
            ('Gen/Bindings.cpp', '  #  include "Testing/Support.h"\n', 'Top -> Testing: goes up the layer order'),
            ('Core/tests/CoreTests.cpp', '#include "Top/Top.h"\n',
             'Core (test) -> Top: a test may include only its own library'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, include=text.strip()):
                shutil.rmtree(self.root)
                shutil.copytree(GOOD, self.root)
                self.append(path, text)
                line = self.line_count(path)
                code, out, _ = run_check(self.root)
                self.assertEqual(code, 1)
                faults = out.splitlines()
                self.assertEqual(len(faults), 1, out)
                self.assertTrue(faults[0].startswith(f'{path}:{line}: includes '), faults[0])
                self.assertIn(expected, faults[0])

    def test_a_declared_exception_lets_one_back_edge_through_until_it_is_gone(self):
        self.append('Base/Base.cpp', '#include "Core/Core.h"\n')
        self.append('cmake/Layers.txt', 'exception Base/Base.cpp : Core\n')
        self.assertEqual(run_check(self.root)[:2], (0, ''))
        # The same back edge from another file still fails.
        self.append('Base/Base.h', '#include "Core/Core.h"\n')
        code, out, _ = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn('Base/Base.h:', out)
        self.assertNotIn('Base/Base.cpp:', out)

    def test_an_exception_no_longer_needed_fails(self):
        self.append('cmake/Layers.txt', 'exception Top/Top.h : Middle\n')
        code, out, _ = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn('exception for Top/Top.h -> Middle is no longer needed', out)

    def test_a_tests_line_widens_what_one_library_s_tests_include(self):
        self.append('Core/tests/CoreTests.cpp', '#include "Extra/Extra.h"\n')
        self.assertEqual(run_check(self.root)[0], 1)
        self.append('cmake/Layers.txt', 'tests Core : Extra\n')
        self.assertEqual(run_check(self.root)[:2], (0, ''))

    def test_a_wrong_layers_file_is_refused(self):
        cases = [
            ('Ghost    Ghost              : Base\n', 'does not exist'),
            ('Late     Late               : Top Nowhere\n', 'unknown library Nowhere'),
            ('Dup      Base\n', 'Base is held by Base already'),
        ]
        for text, expected in cases:
            with self.subTest(line=text.strip()):
                shutil.rmtree(self.root)
                shutil.copytree(GOOD, self.root)
                self.append('cmake/Layers.txt', text)
                code, out, err = run_check(self.root)
                self.assertEqual((code, out), (2, ''))
                self.assertIn(expected, err)
        # A library that uses one above it (other than its pair).
        shutil.rmtree(self.root)
        shutil.copytree(GOOD, self.root)
        path = os.path.join(self.root, 'cmake', 'Layers.txt')
        with open(path, encoding='utf-8') as f:
            text = f.read().replace('Extra    Extra              : Base', 'Extra    Extra              : Top Base')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        code, _, err = run_check(self.root)
        self.assertEqual(code, 2)
        self.assertIn('Extra uses Top, which stands above it', err)


if __name__ == '__main__':
    unittest.main()
