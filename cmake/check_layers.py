#!/usr/bin/env python3
"""Checks the tree against the layer order of cmake/Layers.txt.

A library includes and links only itself and the libraries below it (the
includes: only those it uses, directly or through the libraries it uses);
Objects and Serialize are the one declared pair that may know each other.
Sources under tests/ or bench/ may include their own library, anything below
it (its pair too), the test-support library, and what a `tests` line of the
layers file adds for that library; their programs link the same.

Besides the includes it checks the link lines of the CMakeLists.txt files
(DEPENDS and target_link_libraries entries that name a library of the
project), that each CMakeLists.txt builds only the libraries of its own folder,
that the root README's library table is the one the layers file gives (written
by --write-readme), and that no benchmark program writes its own main() unless
cmake/BenchOwnMain.txt lists it with its reason.

Prints one line per fault (file:line, what is wrong, the libraries) and exits
1 on any fault, 2 when the layers file itself is wrong, 0 otherwise.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.inl', '.mm')
TEST_DIRS = ('tests', 'bench')
README_BEGIN = '<!-- libraries -->'
README_END = '<!-- /libraries -->'
BENCH_MAIN = re.compile(r'^\s*int\s+main\s*\(')
COMMAND = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(')
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES',
                 'debug', 'optimized', 'general'}
LIBRARY_KINDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'IMPORTED', 'ALIAS', 'GLOBAL',
                 'EXCLUDE_FROM_ALL', 'WIN32', 'MACOSX_BUNDLE'}


class LayersError(Exception):
    pass


class Layers:
    def __init__(self, path):
        self.order = []        # library names, lowest first
        self.folders = {}      # folder -> library
        self.library_folders = {}  # library -> [folders]
        self.uses = {}         # library -> [libraries]
        self.roles = {}        # library -> one-line role (the README table's last column)
        self.pairs = set()     # frozensets of two libraries
        self.support = None    # the test-support library every library's tests may use
        self.test_uses = {}    # library -> [libraries its tests may include besides the rule]
        self.exceptions = {}   # (file, library) -> line of the layers file: back edges still to break
        self._read(path)
        self._validate()
        self.reach = {lib: self._closure(lib) for lib in self.order}
        self._by_length = sorted(self.folders, key=len, reverse=True)

    def _read(self, path):
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                where = f'{path}:{number}'
                words = line.split()
                if words[0] == 'role':
                    if len(words) < 3:
                        raise LayersError(f'{where}: role <library> <text>')
                    if words[1] in self.roles:
                        raise LayersError(f'{where}: {words[1]} has a role already')
                    if ';' in line:
                        raise LayersError(f'{where}: a role holds no semicolon (CMake reads the file as a list)')
                    self.roles[words[1]] = line.split(None, 2)[2]
                    continue
                if words[0] == 'support':
                    if len(words) != 2 or self.support:
                        raise LayersError(f'{where}: one support line names one library')
                    self.support = words[1]
                    continue
                head, _, tail = line.partition(':')
                words = head.split()
                if words[0] == 'pair':
                    if len(words) != 3 or tail:
                        raise LayersError(f'{where}: a pair names two libraries')
                    self.pairs.add(frozenset(words[1:]))
                    continue
                if words[0] == 'tests':
                    if len(words) != 2 or not tail.split():
                        raise LayersError(f'{where}: tests <library> : <libraries>')
                    self.test_uses.setdefault(words[1], []).extend(tail.split())
                    continue
                if words[0] == 'exception':
                    if len(words) != 2 or not tail.split():
                        raise LayersError(f'{where}: exception <file> : <libraries>')
                    for lib in tail.split():
                        self.exceptions[(words[1], lib)] = where
                    continue
                name, folders = words[0], words[1:]
                if name in self.uses:
                    raise LayersError(f'{where}: {name} is declared twice')
                if not folders:
                    raise LayersError(f'{where}: {name} holds no folder')
                for folder in folders:
                    folder = folder.rstrip('/')
                    if folder in self.folders:
                        raise LayersError(f'{where}: {folder} is held by {self.folders[folder]} already')
                    self.folders[folder] = name
                    self.library_folders.setdefault(name, []).append(folder)
                self.order.append(name)
                self.uses[name] = tail.split()

    def _validate(self):
        index = {lib: i for i, lib in enumerate(self.order)}
        for pair in self.pairs:
            for lib in pair:
                if lib not in index:
                    raise LayersError(f'pair names the unknown library {lib}')
        if self.support and self.support not in index:
            raise LayersError(f'support names the unknown library {self.support}')
        for lib in self.order:
            for used in self.uses[lib]:
                if used not in index:
                    raise LayersError(f'{lib} uses the unknown library {used}')
                if used == lib:
                    raise LayersError(f'{lib} uses itself')
                if index[used] > index[lib] and frozenset((lib, used)) not in self.pairs:
                    raise LayersError(f'{lib} uses {used}, which stands above it')
        for lib, extra in self.test_uses.items():
            for name in [lib] + extra:
                if name not in index:
                    raise LayersError(f'tests of {lib}: unknown library {name}')
        for (path, lib), where in self.exceptions.items():
            if lib not in index:
                raise LayersError(f'{where}: unknown library {lib}')
        for lib in self.roles:
            if lib not in index:
                raise LayersError(f'role of the unknown library {lib}')
        for lib in self.order:
            if lib not in self.roles:
                raise LayersError(f'{lib} has no role line')
        self.index = index

    def _closure(self, lib):
        seen, todo = set(), list(self.uses[lib])
        while todo:
            used = todo.pop()
            if used not in seen:
                seen.add(used)
                todo.extend(self.uses[used])
        seen.discard(lib)
        return seen

    def library_of(self, path):
        for folder in self._by_length:
            if path == folder or path.startswith(folder + '/'):
                return self.folders[folder], folder
        return None, None

    def below(self, lib, other):
        """Whether lib may reach other by the order alone: itself, its pair, or lower."""
        return other == lib or self.index[other] < self.index[lib] or frozenset((lib, other)) in self.pairs

    def test_may_use(self, lib, other):
        return self.below(lib, other) or other == self.support or other in self.test_uses.get(lib, ())


def is_test_source(path, folder):
    inner = path[len(folder):].strip('/').split('/')[:-1]
    return any(part in TEST_DIRS for part in inner)


def resolve(root, source, target):
    """The repo-relative path an include names, or None (system or generated)."""
    for base in ('', os.path.dirname(source)):
        candidate = os.path.normpath(os.path.join(base, target))
        if not candidate.startswith('..') and os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, '/')
    return None


def check_include(layers, lib, test, target_lib):
    """Why an include from lib into target_lib is wrong, or None."""
    if target_lib == lib:
        return None
    if test:
        if layers.test_may_use(lib, target_lib):
            return None
        return 'a test may include only its own library, the ones below it and the test support'
    if frozenset((lib, target_lib)) in layers.pairs:
        return None
    if layers.index[target_lib] > layers.index[lib]:
        return 'goes up the layer order'
    if target_lib not in layers.reach[lib]:
        return f'{target_lib} is not linked (not among the libraries {lib} uses)'
    return None


def tree_files(root, layers, wanted):
    """Every file below the layers' folders for which wanted(name) holds, once, in order."""
    seen = set()
    for folder in sorted(layers.folders):
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            raise LayersError(f'folder {folder} of {layers.folders[folder]} does not exist')
        for directory, subdirs, files in os.walk(top):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith('.'))
            for name in sorted(files):
                if wanted(name):
                    path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, '/')
                    if path not in seen:
                        seen.add(path)
                        yield path


def check_includes(root, layers, used_exceptions):
    faults = []
    for path in tree_files(root, layers, lambda name: name.endswith(SOURCE_SUFFIXES)):
        lib, folder = layers.library_of(path)
        test = is_test_source(path, folder)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is None:
                    continue
                target_lib, _ = layers.library_of(target)
                if target_lib is None:
                    continue
                why = check_include(layers, lib, test, target_lib)
                if why and (path, target_lib) in layers.exceptions:
                    used_exceptions.add((path, target_lib))
                    continue
                if why:
                    kind = ' (test)' if test else ''
                    faults.append(f'{path}:{number}: includes "{match.group(1)}": '
                                  f'{lib}{kind} -> {target_lib}: {why}')
    return faults


# --- CMake files -------------------------------------------------------------

def cmake_commands(text):
    """(name, arguments, line) of every command call, comments left out."""
    lines = []
    for raw in text.split('\n'):
        out, quoted = [], False
        for ch in raw:
            if ch == '"':
                quoted = not quoted
            elif ch == '#' and not quoted:
                break
            out.append(ch)
        lines.append(''.join(out))
    text = '\n'.join(lines)
    commands = []
    at = 0
    while True:
        match = COMMAND.search(text, at)
        if not match:
            return commands
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[end], 0)
            end += 1
        arguments = text[match.end():end - 1].replace('"', ' ').split()
        commands.append((match.group(1), arguments, text.count('\n', 0, match.start()) + 1))
        at = end


class CMakeTree:
    """The targets the CMakeLists.txt files below the layers' folders make, and their link lines."""

    def __init__(self, root, layers):
        self.root = root
        self.layers = layers
        self.files = {}     # path -> commands
        self.libraries = {}  # target -> layer of a library target
        self.programs = {}   # target -> (layer, is a test or benchmark program)
        for path in tree_files(root, layers, lambda name: name == 'CMakeLists.txt'):
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                self.files[path] = cmake_commands(f.read())
        self.variables = {}  # (path, variable) -> the first path its set() or file(GLOB) gives
        for path, commands in self.files.items():
            for name, args, _ in commands:
                self._note_variable(path, name, args)
            for name, args, _ in commands:
                self._note_target(path, name, args)

    def folder_of(self, path):
        return os.path.dirname(path)

    def layer_of_folder(self, folder):
        return self.layers.library_of(folder)[0]

    def _note_variable(self, path, name, args):
        if name == 'set' and len(args) > 1:
            self.variables.setdefault((path, args[0]), args[1])
        elif name == 'file' and len(args) > 2 and args[0] in ('GLOB', 'GLOB_RECURSE'):
            words = [a for a in args[2:] if a not in ('CONFIGURE_DEPENDS', 'FOLLOW_SYMLINKS')]
            if words:
                self.variables.setdefault((path, args[1]), words[0])

    def _source_path(self, path, word, depth=0):
        folder = self.folder_of(path)
        match = re.fullmatch(r'\$\{([A-Za-z0-9_]+)\}', word)
        if match and depth < 4 and (path, match.group(1)) in self.variables:
            return self._source_path(path, self.variables[(path, match.group(1))], depth + 1)
        if word.startswith('$'):
            for variable in ('${CMAKE_CURRENT_SOURCE_DIR}/', '${CMAKE_CURRENT_LIST_DIR}/'):
                if word.startswith(variable):
                    return os.path.normpath(os.path.join(folder, word[len(variable):]))
            if word.startswith('${PROJECT_SOURCE_DIR}/'):
                return os.path.normpath(word[len('${PROJECT_SOURCE_DIR}/'):])
            return None
        return os.path.normpath(os.path.join(folder, word))

    def _stems(self, folder, sub):
        top = os.path.join(self.root, folder, sub)
        if not os.path.isdir(top):
            return []
        return [name[:-4] for name in sorted(os.listdir(top)) if name.endswith('.cpp')]

    def _note_target(self, path, name, args):
        folder = self.folder_of(path)
        here = self.layer_of_folder(folder)
        if name in ('add_library', 'add_executable') and args and not args[0].startswith('$'):
            target, rest = args[0], [a for a in args[1:] if a not in LIBRARY_KINDS]
            layer, test = here, False
            for word in rest:
                source = self._source_path(path, word)
                if source:
                    layer = self.layers.library_of(source.replace(os.sep, '/'))[0] or here
                    test = any(part in TEST_DIRS for part in source.split(os.sep)[:-1])
                break
            if name == 'add_library':
                self.libraries[target] = layer
            else:
                self.programs[target] = (layer, test)
        elif name == 'orvex_subsystem' and args:
            self.libraries[args[0]] = args[0]
        elif name == 'orvex_tests' and args and args[0] in self.layers.index:
            self.programs[args[0] + 'Tests'] = (args[0], True)
            for stem in self._stems(folder, 'tests/standalone'):
                self.programs[stem] = (args[0], True)
        elif name == 'orvex_benchmarks' and args and args[0] in self.layers.index:
            for stem in self._stems(folder, 'bench'):
                self.programs[stem] = (args[0], True)

    def project_library(self, word):
        """The layer of a link entry naming a library of the project, else None."""
        match = re.fullmatch(r'\$<TARGET_NAME_IF_EXISTS:([A-Za-z0-9_]+)>', word)
        if match:
            word = match.group(1)
        if word in self.layers.index:
            return word
        return self.libraries.get(word)

    def linker(self, path, command, args):
        """(linking layer, whether it links a test program, the entries it links) of a link command."""
        folder = self.folder_of(path)
        if command == 'target_link_libraries' and args:
            target = args[0]
            if target in self.programs:
                layer, test = self.programs[target]
            elif target in self.libraries:
                layer, test = self.libraries[target], False
            else:
                return None
            return layer, test, args[1:]
        if command.startswith('orvex_') and 'DEPENDS' in args and args:
            entries = args[args.index('DEPENDS') + 1:]
            entries = [e for e in entries if not re.fullmatch(r'[A-Z_]+', e)]
            if command == 'orvex_subsystem':
                return args[0], False, entries
            layer = args[0] if args[0] in self.layers.index else None
            if layer is None:
                layer = self.layer_of_folder(os.path.join(folder, args[0]).replace(os.sep, '/'))
            return layer, True, entries
        return None

    def check_links(self, used_exceptions):
        faults = []
        for path, commands in sorted(self.files.items()):
            for command, args, line in commands:
                found = self.linker(path, command, args)
                if not found:
                    continue
                layer, test, entries = found
                if layer not in self.layers.index:
                    continue
                for entry in entries:
                    if entry in LINK_KEYWORDS:
                        continue
                    other = self.project_library(entry)
                    if other is None:
                        continue
                    allowed = self.layers.test_may_use(layer, other) if test else self.layers.below(layer, other)
                    if not allowed and (path, other) in self.layers.exceptions:
                        used_exceptions.add((path, other))
                        continue
                    if not allowed:
                        kind = ' (test)' if test else ''
                        faults.append(f'{path}:{line}: links "{entry}": {layer}{kind} -> {other}: '
                                      f'{other} does not stand below {layer}')
        return faults

    def check_folders(self):
        """Each CMakeLists.txt builds the libraries of its own folder (or of folders below it)."""
        faults = []
        for path, commands in sorted(self.files.items()):
            folder = self.folder_of(path)
            here = self.layer_of_folder(folder)
            for command, args, line in commands:
                if command not in ('orvex_subsystem', 'add_library') or not args:
                    continue
                name = args[0]
                if name not in self.layers.index or name == here:
                    continue
                if all(f.startswith(folder + '/') for f in self.layers.library_folders[name]):
                    continue
                faults.append(f'{path}:{line}: builds {name}, but the layer file gives {folder} to {here}')
        return faults


# --- The README's library table ---------------------------------------------

def readme_link(root, folder):
    """The README a folder's row links: its own, or the nearest one above it."""
    at = folder
    while at:
        if os.path.isfile(os.path.join(root, at, 'README.md')):
            return f'{at}/README.md'
        at = os.path.dirname(at)
    return 'README.md'


def library_table(root, layers):
    rows = ['| library | folder | what it holds |', '|---|---|---|']
    for lib in layers.order:
        folders = ', '.join(f'[`{folder}/`]({readme_link(root, folder)})' for folder in layers.library_folders[lib])
        rows.append(f'| `{lib}` | {folders} | {layers.roles[lib]} |')
    return rows


def readme_table_span(lines):
    try:
        begin = lines.index(README_BEGIN)
        end = lines.index(README_END, begin)
    except ValueError:
        return None
    return begin, end


def check_readme(root, layers):
    path = os.path.join(root, 'README.md')
    if not os.path.isfile(path):
        return ['README.md: no README at the root of the tree']
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    span = readme_table_span(lines)
    if span is None:
        return [f'README.md: no library table between {README_BEGIN} and {README_END}']
    begin, end = span
    found = lines[begin + 1:end]
    expected = library_table(root, layers)
    if found == expected:
        return []
    names = []
    for number, row in enumerate(found, begin + 2):
        match = re.match(r'\|\s*`([^`]+)`', row)
        if match:
            names.append((match.group(1), number))
    fix = 'run python3 cmake/check_layers.py --write-readme'
    faults = []
    listed = [name for name, _ in names]
    for lib in layers.order:
        if lib not in listed:
            faults.append(f'README.md:{begin + 1}: the library table leaves out {lib}; {fix}')
    for name, number in names:
        if name not in layers.index:
            faults.append(f'README.md:{number}: the library table names {name}, which the layer file does not; {fix}')
    known = [(name, number) for name, number in names if name in layers.index]
    for (first, _), (second, number) in zip(known, known[1:]):
        if layers.index[first] > layers.index[second]:
            faults.append(f'README.md:{number}: the library table puts {second} after {first}, '
                          f'out of the layer order; {fix}')
    if not faults:
        for number, (row, want) in enumerate(zip(found + [''] * len(expected), expected), begin + 2):
            if row != want:
                faults.append(f'README.md:{number}: the library table differs from the layer file '
                              f'(expected "{want}"); {fix}')
                break
        else:
            faults.append(f'README.md:{begin + 2 + len(expected)}: the library table has rows beyond the layer '
                          f'file\'s; {fix}')
    return faults


def write_readme(root, layers):
    path = os.path.join(root, 'README.md')
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    span = readme_table_span(lines)
    if span is None:
        raise LayersError(f'README.md: no {README_BEGIN} ... {README_END} markers to write the table between')
    begin, end = span
    lines[begin + 1:end] = library_table(root, layers)
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


# --- Benchmark programs with a main() of their own ---------------------------

def read_bench_own_main(path):
    """path -> (reason, line) of the programs allowed a main() of their own."""
    listed = {}
    if not os.path.isfile(path):
        return listed
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            source, _, reason = line.partition(':')
            if not reason.strip():
                raise LayersError(f'{path}:{number}: <bench source> : <reason it needs its own main>')
            listed[source.strip()] = (reason.strip(), number)
    return listed


def check_bench_mains(root, layers, table_path):
    listed = read_bench_own_main(table_path)
    table = os.path.relpath(table_path, root).replace(os.sep, '/')
    faults = []
    found = set()
    for path in tree_files(root, layers, lambda name: name.endswith('.cpp')):
        if 'bench' not in path.split('/')[:-1]:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                if BENCH_MAIN.match(line):
                    found.add(path)
                    if path not in listed:
                        faults.append(f'{path}:{number}: a benchmark program with a main() of its own that '
                                      f'{table} does not list (use Testing/BenchmarkMain.h)')
                    break
    for path, (_, number) in sorted(listed.items()):
        if path not in found:
            faults.append(f'{table}:{number}: {path} has no main() of its own any more; remove its line')
    return faults


def check(root, layers, bench_table=None):
    used_exceptions = set()
    faults = check_includes(root, layers, used_exceptions)
    cmake = CMakeTree(root, layers)
    faults += cmake.check_links(used_exceptions)
    for key in sorted(set(layers.exceptions) - used_exceptions):
        faults.append(f'{layers.exceptions[key]}: the exception for {key[0]} -> {key[1]} is no longer needed; '
                      f'remove it')
    faults += cmake.check_folders()
    faults += check_readme(root, layers)
    faults += check_bench_mains(root, layers, bench_table or os.path.join(root, 'cmake', 'BenchOwnMain.txt'))
    return faults


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.dirname(here), help='the source tree')
    parser.add_argument('--layers', help='the layers file (default: <root>/cmake/Layers.txt)')
    parser.add_argument('--write-readme', action='store_true',
                        help='rewrite the library table of <root>/README.md from the layers file, then check')
    args = parser.parse_args(argv)
    layers_path = args.layers or os.path.join(args.root, 'cmake', 'Layers.txt')
    try:
        layers = Layers(layers_path)
        if args.write_readme:
            write_readme(args.root, layers)
        faults = check(args.root, layers)
    except (LayersError, OSError) as error:
        print(f'layering: {error}', file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f'layering: {len(faults)} fault(s) against the layer order of {layers_path}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
