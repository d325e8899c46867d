#!/usr/bin/env python3
"""Checks that every #include "..." follows the layer order of cmake/Layers.txt.

A library includes only itself and the libraries it uses (directly or through
the libraries it uses), all of which stand below it; Objects and Serialize are
the one declared pair that may know each other. Sources under tests/ or bench/
may include their own library, anything below it (its pair too), Testing, and
what a `tests` line of the layers file adds for that library.

Prints one line per fault (file:line, the include, the two libraries) and
exits 1 on any fault, 2 when the layers file itself is wrong, 0 otherwise.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.inl', '.mm')
TEST_DIRS = ('tests', 'bench')
TEST_SUPPORT = 'Testing'


class LayersError(Exception):
    pass


class Layers:
    def __init__(self, path):
        self.order = []        # library names, lowest first
        self.folders = {}      # folder -> library
        self.uses = {}         # library -> [libraries]
        self.pairs = set()     # frozensets of two libraries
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
                self.order.append(name)
                self.uses[name] = tail.split()

    def _validate(self):
        index = {lib: i for i, lib in enumerate(self.order)}
        for pair in self.pairs:
            for lib in pair:
                if lib not in index:
                    raise LayersError(f'pair names the unknown library {lib}')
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
        if (target_lib == TEST_SUPPORT or layers.index[target_lib] < layers.index[lib]
                or frozenset((lib, target_lib)) in layers.pairs
                or target_lib in layers.test_uses.get(lib, ())):
            return None
        return 'a test may include only its own library, the ones below it and Testing'
    if frozenset((lib, target_lib)) in layers.pairs:
        return None
    if layers.index[target_lib] > layers.index[lib]:
        return 'goes up the layer order'
    if target_lib not in layers.reach[lib]:
        return f'{target_lib} is not linked (not among the libraries {lib} uses)'
    return None


def source_files(root, layers):
    for folder in sorted(layers.folders):
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            raise LayersError(f'folder {folder} of {layers.folders[folder]} does not exist')
        for directory, subdirs, files in os.walk(top):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith('.'))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, '/')


def check(root, layers):
    faults = []
    seen = set()
    used_exceptions = set()
    for path in source_files(root, layers):
        if path in seen:
            continue
        seen.add(path)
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
    for key in sorted(set(layers.exceptions) - used_exceptions):
        faults.append(f'{layers.exceptions[key]}: the exception for {key[0]} -> {key[1]} is no longer needed; '
                      f'remove it')
    return faults


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.dirname(here), help='the source tree')
    parser.add_argument('--layers', help='the layers file (default: <root>/cmake/Layers.txt)')
    args = parser.parse_args(argv)
    layers_path = args.layers or os.path.join(args.root, 'cmake', 'Layers.txt')
    try:
        layers = Layers(layers_path)
        faults = check(args.root, layers)
    except (LayersError, OSError) as error:
        print(f'layering: {error}', file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f'layering: {len(faults)} include(s) break the layer order of {layers_path}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
