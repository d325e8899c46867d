#!/usr/bin/env python3
"""The sources a target's path definitions move to (cmake/path_definitions.py),
on a small fixture tree: a source that names the macro, one that includes a
header naming it (directly or through another header, by a path below the
root or beside the source), and sources that need none of them."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(HERE), 'path_definitions.py')

FILES = {
    'lib/tests/Names.cpp': 'std::string root = ORVEX_SOURCE_DIR;\n',
    'lib/tests/Direct.cpp': '#include "lib/tests/Paths.h"\n',
    'lib/tests/Nested.cpp': '#include "Outer.h"\nint x;\n',
    'lib/tests/Outer.h': '#include "lib/tests/Paths.h"\n',
    'lib/tests/Paths.h': '#define GOLDEN ORVEX_GOLDEN_DIR "/golden"\n',
    'lib/tests/Plain.cpp': '#include "lib/tests/Other.h"\n// ORVEX_SOURCE_DIRECTORY is another name\n',
    'lib/tests/Other.h': '#include <string>\n#include "missing/Header.h"\n',
    'lib/tests/Cycle.cpp': '#include "lib/tests/A.h"\n',
    'lib/tests/A.h': '#include "lib/tests/B.h"\n',
    'lib/tests/B.h': '#include "lib/tests/A.h"\n',
}


class PathDefinitionsTest(unittest.TestCase):
    def answer(self, macros):
        with tempfile.TemporaryDirectory(prefix='path-definitions-') as root:
            for name, text in FILES.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w') as f:
                    f.write(text)
            sources = [os.path.join(root, name) for name in sorted(FILES) if name.endswith('.cpp')]
            request = os.path.join(root, 'request.txt')
            output = os.path.join(root, 'answer.txt')
            with open(request, 'w') as f:
                f.write('LibTests|' + ','.join(macros) + '|' + ';'.join(sources) + '\n')
            subprocess.run([sys.executable, SCRIPT, request, root, output], check=True, timeout=60)
            with open(output) as f:
                lines = [line.rstrip('\n').split('|') for line in f if line.strip()]
            return sorted((os.path.relpath(source, root), macro) for target, source, macro in lines)

    def test_each_source_gets_the_macros_it_or_its_headers_name(self):
        self.assertEqual(self.answer(['ORVEX_SOURCE_DIR', 'ORVEX_GOLDEN_DIR']),
                         [('lib/tests/Direct.cpp', 'ORVEX_GOLDEN_DIR'),
                          ('lib/tests/Names.cpp', 'ORVEX_SOURCE_DIR'),
                          ('lib/tests/Nested.cpp', 'ORVEX_GOLDEN_DIR')])

    def test_a_macro_no_source_names_moves_nowhere(self):
        self.assertEqual(self.answer(['ORVEX_SAMPLE_DATA_DIR']), [])


if __name__ == '__main__':
    unittest.main()
