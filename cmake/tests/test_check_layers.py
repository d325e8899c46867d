#!/usr/bin/env python3
"""The layering check on a small fixture tree: the tree as kept passes, and
each deliberate fault (one changed or added line) fails, naming the file, the
line and the two libraries: an include or a link upwards, a target that
compiles another library's source, a source no target compiles, a folder that
builds another library, a README table out of step, an unlisted benchmark
main."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(os.path.dirname(HERE), 'check_layers.py')
GOOD = os.path.join(HERE, 'layering', 'good')


def run_check(root, *extra):
    result = subprocess.run([sys.executable, CHECK, '--root', root, *extra], capture_output=True, text=True,
                            timeout=60)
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

    def replace(self, path, old, new):
        full = os.path.join(self.root, path)
        with open(full, encoding='utf-8') as f:
            text = f.read()
        self.assertIn(old, text)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text.replace(old, new, 1))

    def fresh(self):
        shutil.rmtree(self.root)
        shutil.copytree(GOOD, self.root)

    def assert_one_fault(self, path, line, expected):
        code, out, _ = run_check(self.root)
        self.assertEqual(code, 1, out)
        faults = out.splitlines()
        self.assertEqual(len(faults), 1, out)
        self.assertTrue(faults[0].startswith(f'{path}:{line}: '), faults[0])
        self.assertIn(expected, faults[0])

    def test_the_fixture_tree_passes(self):
        # Both members of the pair include and link each other, a test
        # includes its pair and the test support, a relative include stays
        # inside, a commented and a generated include are ignored; packages
        # and imported targets are no libraries of the tree, a test program
        # links the test support, a benchmark with its own main is listed; a
        # system header in angle brackets, and one that names a file only
        # beside the including one, are no includes of the tree; a library
        # whose folders lie in two others' includes above them and is built
        # from all its folders by one object library.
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
            # The root of the tree is a public include folder: angle brackets reach it too.
            ('Base/Base.cpp', '#include <Core/Core.h>\n', 'Base -> Core: goes up the layer order'),
            ('Core/tests/CoreTests.cpp', '# include <Top/Top.h>\n',
             'Core (test) -> Top: a test may include only its own library'),
            ('Core/tests/CoreTests.cpp', '#include "Top/Top.h"\n',
             'Core (test) -> Top: a test may include only its own library'),
            # The fixtures that run the shell stand above it; the test support does not reach them.
            ('Core/tests/CoreTests.cpp', '#include "Testing/World/World.h"\n',
             'Core (test) -> World: a test may include only its own library'),
            ('Testing/Support.h', '#include "Testing/World/World.h"\n', 'Testing -> World: goes up the layer order'),
            # A library whose folders lie in the folders of others: a file is its longest folder's.
            ('Base/Base.cpp', '#include "Base/Glue/BaseGlue.h"\n', 'Base -> Glue: goes up the layer order'),
            ('Middle/Glue/MiddleGlue.cpp', '#include "Extra/Extra.h"\n', 'Glue -> Extra: Extra is not linked'),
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

    def test_a_link_upwards_fails_naming_file_line_and_libraries(self):
        cases = [
            # (CMakeLists.txt, added line, expected fault)
            ('Base/CMakeLists.txt', 'target_link_libraries(Base PUBLIC Core)\n', 'links "Core": Base -> Core'),
            ('Base/CMakeLists.txt', 'target_link_libraries(BaseHelpers PRIVATE $<TARGET_NAME_IF_EXISTS:Middle>)\n',
             'links "$<TARGET_NAME_IF_EXISTS:Middle>": Base -> Middle'),
            # A target of the tree names the library whose folder holds its sources.
            ('Core/CMakeLists.txt', 'target_link_libraries(Core PUBLIC TopTools)\n', 'links "TopTools": Core -> Top'),
            ('Core/CMakeLists.txt', 'orvex_subsystem(CoreIo DEPENDS Extra)\n', 'links "Extra": CoreIo -> Extra'),
            ('Extra/CMakeLists.txt', 'orvex_tests(Extra DEPENDS Top)\n', 'links "Top": Extra (test) -> Top'),
            ('Core/CMakeLists.txt', 'target_link_libraries(CoreBench PRIVATE TestWorld)\n',
             'links "TestWorld": Core (test) -> World'),
            ('Testing/CMakeLists.txt', 'target_link_libraries(TestSupport PUBLIC TestWorld)\n',
             'links "TestWorld": Testing -> World'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, line=text.strip()):
                self.fresh()
                self.append(path, text)
                self.assert_one_fault(path, self.line_count(path), expected)

    def test_a_target_that_compiles_another_library_s_source_fails(self):
        cases = [
            # (CMakeLists.txt, added lines, the one the fault names, expected fault)
            ('Base/CMakeLists.txt', ['target_sources(BaseHelpers PRIVATE ${PROJECT_SOURCE_DIR}/Core/Core.cpp)'], 0,
             'BaseHelpers compiles Core/Core.cpp, a source of Core; a target of Base compiles only Base\'s'),
            # A program made by a function of the file takes a source of the test support.
            ('Core/CMakeLists.txt', ['function(core_tool name)', '  add_executable(${name} ${ARGN})', 'endfunction()',
                                     'core_tool(CoreTool ${CMAKE_CURRENT_SOURCE_DIR}/Core.cpp '
                                     '${PROJECT_SOURCE_DIR}/Testing/Support.cpp)'], 3,
             'CoreTool compiles Testing/Support.cpp, a source of Testing'),
            # A glob of the folder takes in the library nested in it.
            ('Core/CMakeLists.txt', ['file(GLOB_RECURSE core_sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)',
                                     'list(FILTER core_sources EXCLUDE REGEX "/(tests|bench)/")',
                                     'add_library(CoreAll STATIC ${core_sources})'], 2,
             'CoreAll compiles Core/Io/Reader.cpp, a source of CoreIo'),
            # Another library's tests are compiled into this one's program.
            ('Core/CMakeLists.txt', ['if(TARGET CoreTests)', '  foreach(source World/World.cpp)',
                                     '    target_sources(CoreTests PRIVATE ${PROJECT_SOURCE_DIR}/Testing/${source})',
                                     '  endforeach()', 'endif()'], 2,
             'CoreTests compiles Testing/World/World.cpp, a source of World'),
            # A glob of the lowest library's folder takes in the glue unit nested in it.
            ('Base/CMakeLists.txt', ['file(GLOB_RECURSE base_sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)',
                                     'add_library(BaseAll STATIC ${base_sources})'], 1,
             'BaseAll compiles Base/Glue/BaseGlue.cpp, a source of Glue'),
            # A library made in a folder that does not hold it.
            ('Extra/CMakeLists.txt', ['add_library(CoreCopy STATIC ${PROJECT_SOURCE_DIR}/Core/Core.cpp)'], 0,
             'CoreCopy is made of sources of Core, whose folder Core does not lie in Extra'),
        ]
        for path, lines, named, expected in cases:
            with self.subTest(path=path, lines=lines):
                self.fresh()
                before = self.line_count(path)
                self.append(path, ''.join(line + '\n' for line in lines))
                self.assert_one_fault(path, before + named + 1, expected)

    def test_a_library_s_source_that_no_target_compiles_fails(self):
        cases = [
            # A library that lists its sources by hand leaves out a new one.
            ('Base/CMakeLists.txt', 'orvex_subsystem(Base DEPENDS Threads::Threads z)',
             'add_library(Base STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Base.cpp)', 'Base/More.cpp',
             'Base/More.cpp: in a folder cmake/Layers.txt gives Base, but no target compiles it'),
            # A library that globs its own folder misses the second folder the layer file gives it.
            ('Top/CMakeLists.txt', 'orvex_subsystem(Top)',
             'file(GLOB top_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\nadd_library(Top STATIC ${top_sources})',
             None, 'Gen/Bindings.cpp: in a folder cmake/Layers.txt gives Top, but no target compiles it'),
            # A library of several nested folders that globs the one its build file is in.
            ('Middle/Glue/CMakeLists.txt', 'orvex_layer_sources(glue_sources Glue)',
             'file(GLOB glue_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)', None,
             'Base/Glue/BaseGlue.cpp: in a folder cmake/Layers.txt gives Glue, but no target compiles it'),
        ]
        for path, old, new, added, expected in cases:
            with self.subTest(expected=expected):
                self.fresh()
                self.replace(path, old, new)
                self.assertEqual(run_check(self.root)[:2], (0, '') if added else run_check(self.root)[:2])
                if added:
                    self.append(added, 'int More() { return 2; }\n')
                code, out, _ = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertEqual(out.splitlines(), [expected])

    def test_a_library_of_test_sources_links_as_a_test(self):
        # A library's test support links the test support; the library itself may not.
        self.append('Core/CMakeLists.txt', 'add_library(CoreTestSupport STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/CoreTests.cpp)\n'
                    'target_link_libraries(CoreTestSupport PUBLIC TestSupport)\n')
        self.assertEqual(run_check(self.root)[:2], (0, ''))
        self.append('Core/CMakeLists.txt', 'target_link_libraries(Core PUBLIC TestSupport)\n')
        self.assert_one_fault('Core/CMakeLists.txt', self.line_count('Core/CMakeLists.txt'),
                              'links "TestSupport": Core -> Testing')

    def test_a_tests_line_or_an_exception_lets_a_link_through(self):
        self.append('Extra/CMakeLists.txt', 'orvex_tests(Extra DEPENDS TestWorld)\n')
        self.assertEqual(run_check(self.root)[0], 1)
        self.append('cmake/Layers.txt', 'tests Extra : World\n')
        self.assertEqual(run_check(self.root)[:2], (0, ''))
        self.append('Base/CMakeLists.txt', 'target_link_libraries(Base PUBLIC Core)\n')
        self.append('cmake/Layers.txt', 'exception Base/CMakeLists.txt : Core\n')
        self.assertEqual(run_check(self.root)[:2], (0, ''))

    def test_a_folder_that_builds_another_library_fails(self):
        cases = [
            ('Base/CMakeLists.txt', 'orvex_subsystem(Extra)\n', 'builds Extra, but the layer file gives Base to Base'),
            ('Extra/CMakeLists.txt', 'add_library(Core STATIC Extra.cpp)\n',
             'builds Core, but the layer file gives Extra to Extra'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, line=text.strip()):
                self.fresh()
                self.append(path, text)
                self.assert_one_fault(path, self.line_count(path), expected)

    def test_a_readme_table_out_of_step_fails_and_is_written_back(self):
        row = '| `Extra` | [`Extra/`](Extra/README.md) | a library beside the core |\n'
        cases = [
            # (old text, new text, expected fault)
            (row, '', 'the library table leaves out Extra'),
            ('| `Extra` |', '| `Extras` |', 'the library table names Extras, which the layer file does not'),
            ('| `Base` | [`Base/`](README.md) | the lowest library |\n' + '| `CoreIo` | [`Core/Io/`](README.md) | the '
             'reader nested in the core\'s folder |\n',
             '| `CoreIo` | [`Core/Io/`](README.md) | the reader nested in the core\'s folder |\n'
             '| `Base` | [`Base/`](README.md) | the lowest library |\n', 'puts Base after CoreIo, out of the layer order'),
            ('a library beside the core', 'another library', 'the library table differs from the layer file'),
            ('<!-- /libraries -->', '', 'no library table between'),
        ]
        for old, new, expected in cases:
            with self.subTest(expected=expected):
                self.fresh()
                self.replace('README.md', old, new)
                code, out, _ = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertTrue(out.startswith('README.md:'), out)
        # The table is written back from the layer file, and the rest of the README is kept.
        self.fresh()
        self.replace('README.md', row, '')
        self.replace('cmake/Layers.txt', 'role Extra     a library beside the core', 'role Extra     the extras')
        self.assertEqual(run_check(self.root, '--write-readme')[:2], (0, ''))
        with open(os.path.join(self.root, 'README.md'), encoding='utf-8') as f:
            text = f.read()
        self.assertIn('| `Extra` | [`Extra/`](Extra/README.md) | the extras |\n', text)
        self.assertTrue(text.startswith('# A fixture tree\n') and text.endswith('The end.\n'), text)

    def test_an_unlisted_benchmark_main_fails(self):
        self.append('Core/bench/CoreBench.cpp', 'int main(int, char**) { return 0; }\n')
        self.assert_one_fault('Core/bench/CoreBench.cpp', self.line_count('Core/bench/CoreBench.cpp'),
                              'a benchmark program with a main() of its own that cmake/BenchOwnMain.txt does not list')
        # A listed program that lost its main leaves a stale line.
        self.fresh()
        self.replace('Core/bench/OwnMainBench.cpp', 'int main(int argc, char** argv)', 'int Run(int argc, char** argv)')
        self.assert_one_fault('cmake/BenchOwnMain.txt', 2, 'Core/bench/OwnMainBench.cpp has no main() of its own any more')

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
            ('Ghost    Ghost              : Base\nrole Ghost x\n', 'does not exist'),
            ('Late     Late               : Top Nowhere\nrole Late x\n', 'unknown library Nowhere'),
            ('Dup      Base\nrole Dup x\n', 'Base is held by Base already'),
            ('Late     Late\n', 'Late has no role line'),
            ('role Base again\n', 'Base has a role already'),
            ('role Ghost of a library\n', 'role of the unknown library Ghost'),
            ('Late     Late\nrole Late a; b\n', 'a role holds no semicolon'),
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
