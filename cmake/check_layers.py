#!/usr/bin/env python3
"""Checks the tree against the layer order of cmake/Layers.txt.

A library includes and links only itself and the libraries below it (the
includes: only those it uses, directly or through the libraries it uses);
Objects and Serialize are the one declared pair that may know each other.
Sources under tests/ or bench/ may include their own library, anything below
it (its pair too), the test-support library, and what a `tests` line of the
layers file adds for that library; their programs link the same.

An include in quotes or in angle brackets counts when it names a file of the
tree (the root is a public include folder); system headers are no includes of
the tree. Besides the includes it checks the link lines of the CMakeLists.txt
files (DEPENDS and target_link_libraries entries that name a library of the
project; a library made of test sources links as its library's tests do),
what each target compiles (the sources of one library only, a library's
targets made in its own folder) against the folders the layers file gives,
that every source of those folders is compiled by some target, that each
CMakeLists.txt builds only the libraries of its own folder,
that the root README's library table is the one the layers file gives (written
by --write-readme), and that no benchmark program writes its own main() unless
cmake/BenchOwnMain.txt lists it with its reason.

Prints one line per fault (file:line, what is wrong, the libraries) and exits
1 on any fault, 2 when the layers file itself is wrong, 0 otherwise.
"""

import argparse
import fnmatch
import glob
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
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


def resolve(root, source, target, angled=False):
    """The repo-relative path an include names, or None (system or generated).

    An include in angle brackets is looked up from the root of the tree only
    (the public include folder); a quoted one beside its file too."""
    for base in ('',) if angled else ('', os.path.dirname(source)):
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
                named = match.group(1) or match.group(2)
                target = resolve(root, path, named, angled=match.group(1) is None)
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
                    shown = f'"{named}"' if match.group(1) else f'<{named}>'
                    faults.append(f'{path}:{number}: includes {shown}: '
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
        self.test_libraries = set()  # library targets made of test sources (a library's test support)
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
                if test:
                    self.test_libraries.add(target)
            else:
                self.programs[target] = (layer, test)
        elif name == 'orvex_subsystem' and args:
            self.libraries[args[0]] = args[0]
        elif name == 'orvex_tests' and args and args[0] in self.layers.index:
            self.programs[args[0] + 'Tests'] = (args[0], True)
            for top in self.layers.library_folders[args[0]]:
                for stem in self._stems(top, 'tests/standalone'):
                    self.programs[stem] = (args[0], True)
        elif name == 'orvex_benchmarks' and args and args[0] in self.layers.index:
            for top in self.layers.library_folders[args[0]]:
                for stem in self._stems(top, 'bench'):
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
                layer, test = self.libraries[target], target in self.test_libraries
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


# --- What each target compiles ----------------------------------------------

COMPILED_SUFFIXES = ('.c', '.cc', '.cpp', '.mm')
BUILD_DIR = '\x00build'   # stands for the build tree's folders: nothing there belongs to a library
SOURCE_SCOPES = {'PRIVATE', 'PUBLIC', 'INTERFACE'}
LAYER_COMMANDS = {'orvex_subsystem', 'orvex_layer_sources', 'orvex_tests', 'orvex_benchmarks'}


def cmake_calls(text):
    """(name, arguments, line) of every command call, each quoted argument one word (empty ones kept)."""
    calls, at, line = [], 0, 1
    name = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(')
    while at < len(text):
        ch = text[at]
        if ch == '#':
            end = text.find('\n', at)
            at = len(text) if end < 0 else end
            continue
        match = name.match(text, at)
        if not match:
            line += ch == '\n'
            at += 1
            continue
        start_line, at = line, match.end()
        args, word, depth, quoted = [], None, 1, False
        while at < len(text) and depth:
            ch = text[at]
            if quoted:
                if ch == '\\' and at + 1 < len(text):
                    word += {'n': '\n', 't': '\t'}.get(text[at + 1], text[at + 1])
                    at += 2
                    continue
                if ch == '"':
                    quoted = False
                else:
                    word += ch
            elif ch == '"':
                quoted, word = True, word or ''
            elif ch == '#':
                while at < len(text) and text[at] != '\n':
                    at += 1
                continue
            elif ch in ' \t\n()':
                depth += {'(': 1, ')': -1}.get(ch, 0)
                if word is not None:
                    args.append(word)
                    word = None
            else:
                word = (word or '') + ch
            line += ch == '\n'
            at += 1
        if word is not None:
            args.append(word)
        calls.append((match.group(1), args, start_line))
    return calls


def command_blocks(commands, at=0, ends=()):
    """The commands from at as a tree: ('call', name, args, line) or ('block', name, args, line, body, ...)."""
    body = []
    while at < len(commands):
        name, args, line = commands[at]
        lowered = name.lower()
        if lowered in ends:
            return body, at
        at += 1
        if lowered in ('function', 'macro', 'foreach', 'while'):
            inner, at = command_blocks(commands, at, ('end' + lowered,))
            body.append(('block', lowered, args, line, inner))
            at += 1
        elif lowered == 'if':
            branches = []
            while True:
                inner, at = command_blocks(commands, at, ('elseif', 'else', 'endif'))
                branches.extend(inner)
                if at >= len(commands) or commands[at][0].lower() == 'endif':
                    break
                at += 1
            body.append(('block', 'if', args, line, branches))
            at += 1
        else:
            body.append(('call', lowered, args, line))
    return body, at


class SourceReader:
    """What each target of the CMakeLists.txt files compiles, read from the commands that name sources.

    The reading is a small one: variables (set, list, file(GLOB), foreach,
    get_filename_component, cmake_parse_arguments), the functions the files
    define and the files they include, and the layer helpers of
    cmake/OrvexTargets.cmake. Both arms of every if() are read, so a source
    any configuration compiles is seen."""

    def __init__(self, root, layers, files):
        self.root = os.path.abspath(root)
        self.layers = layers
        self.functions = {}
        self.targets = {}   # name -> [(repo path of the source, where it was added)]
        self.owners = {}    # name -> the library of a target the layer helpers make
        self.kinds = {}     # name -> ('library' or 'executable', the folder it was made in)
        for path in files:
            full = os.path.join(self.root, path)
            folder = os.path.dirname(full)
            scope = {'CMAKE_CURRENT_SOURCE_DIR': [folder], 'CMAKE_CURRENT_LIST_DIR': [folder],
                     'PROJECT_SOURCE_DIR': [self.root], 'CMAKE_SOURCE_DIR': [self.root],
                     'CMAKE_CURRENT_BINARY_DIR': [BUILD_DIR], 'PROJECT_BINARY_DIR': [BUILD_DIR],
                     'CMAKE_BINARY_DIR': [BUILD_DIR]}
            self._read_file(full, scope, None, 0)

    def _read_file(self, full, scope, site, depth):
        with open(full, encoding='utf-8', errors='replace') as f:
            body, _ = command_blocks(cmake_calls(f.read()))
        path = os.path.relpath(full, self.root).replace(os.sep, '/')
        self._run(body, scope, path, site, depth)

    def _expand(self, word, scope):
        for _ in range(8):
            match = re.search(r'\$\{([A-Za-z0-9_]+)\}', word)
            if not match:
                break
            word = word[:match.start()] + ';'.join(scope.get(match.group(1), [])) + word[match.end():]
        return [item for item in word.split(';') if item]

    def _words(self, args, scope):
        return [item for arg in args for item in self._expand(arg, scope)]

    def _glob(self, pattern, recurse, folder):
        pattern = os.path.join(folder, pattern)
        top, wanted = os.path.split(pattern)
        found = []
        if recurse:
            for directory, subdirs, files in os.walk(top):
                subdirs.sort()
                found += [os.path.join(directory, name) for name in sorted(files) if fnmatch.fnmatch(name, wanted)]
        else:
            found = sorted(glob.glob(pattern))
        return found

    def _run(self, body, scope, path, site, depth):
        """Runs the commands; a fault names the call of the file being read (site) or the command itself."""
        for entry in body:
            kind, name, args, line = entry[:4]
            where = site or (path, line)
            if kind == 'block':
                if name in ('function', 'macro'):
                    # The layer helpers are read as what they make, not as their bodies.
                    if args and args[0] not in LAYER_COMMANDS:
                        self.functions[args[0]] = (args[1:], entry[4], path)
                elif name == 'foreach':
                    self._foreach(args, entry[4], scope, path, site, depth)
                else:
                    self._run(entry[4], scope, path, site, depth)
                continue
            self._call(name, args, scope, path, where, depth)

    def _foreach(self, args, body, scope, path, site, depth):
        if not args:
            return
        variable, rest = args[0], args[1:]
        if rest[:1] == ['RANGE']:
            return
        if rest[:1] == ['IN']:
            items, mode = [], None
            for word in rest[1:]:
                if word in ('LISTS', 'ITEMS'):
                    mode = word
                elif mode == 'LISTS':
                    items += scope.get(word, [])
                else:
                    items += self._expand(word, scope)
        else:
            items = self._words(rest, scope)
        for item in items:
            scope[variable] = [item]
            self._run(body, scope, path, site, depth)

    def _source(self, word, folder):
        if word.startswith('$<') or BUILD_DIR in word or word in SOURCE_SCOPES:
            return None
        if not word.endswith(COMPILED_SUFFIXES):
            return None
        full = os.path.normpath(os.path.join(folder, word))
        relative = os.path.relpath(full, self.root)
        if relative.startswith('..') or not os.path.isfile(full):
            return None
        return relative.replace(os.sep, '/')

    def _add(self, target, words, folder, where):
        entries = self.targets.setdefault(target, [])
        for word in words:
            source = self._source(word, folder)
            if source:
                entries.append((source, where))

    def _layer_folders(self, lib, folder):
        """The folders whose tests/ and bench/ the layer helpers take for lib: each of its line's (the calling folder
        for a name the layer file does not hold)."""
        folders = self.layers.library_folders.get(lib)
        return [os.path.join(self.root, f) for f in folders] if folders else [folder]

    def layer_sources(self, lib):
        """The sources orvex_subsystem gives a library: those of its folders, without tests/ and bench/."""
        found = []
        for folder in self.layers.library_folders.get(lib, []):
            for source in self._glob('*.c*', True, os.path.join(self.root, folder)):
                relative = os.path.relpath(source, self.root).replace(os.sep, '/')
                if (relative.endswith(('.cpp', '.c')) and self.layers.library_of(relative)[0] == lib
                        and not is_test_source(relative, folder)):
                    found.append(relative)
        return found

    def _call(self, name, args, scope, path, where, depth):
        folder = scope['CMAKE_CURRENT_SOURCE_DIR'][0]
        if name == 'set' and args:
            values = [w for w in self._words(args[1:], scope) if w not in ('PARENT_SCOPE', 'CACHE')]
            scope[args[0]] = values
        elif name == 'unset' and args:
            scope.pop(args[0], None)
        elif name == 'list' and len(args) > 1:
            self._list(args[0], args[1], args[2:], scope)
        elif name == 'file' and len(args) > 2 and args[0] in ('GLOB', 'GLOB_RECURSE'):
            patterns = [w for w in self._words(args[2:], scope) if w not in ('CONFIGURE_DEPENDS', 'FOLLOW_SYMLINKS')]
            found = []
            for pattern in patterns:
                found += self._glob(pattern, args[0] == 'GLOB_RECURSE', folder)
            scope[args[1]] = found
        elif name == 'get_filename_component' and len(args) > 2:
            value = (self._expand(args[1], scope) or [''])[0]
            base = os.path.basename(value)
            scope[args[0]] = [{'NAME_WE': base.split('.')[0], 'NAME': base,
                               'DIRECTORY': os.path.dirname(value)}.get(args[2], value)]
        elif name == 'cmake_parse_arguments' and len(args) > 3:
            self._parse_arguments(args, scope)
        elif name == 'include' and args and depth < 8:
            for word in self._expand(args[0], scope):
                full = os.path.normpath(os.path.join(folder, word))
                if os.path.isfile(full) and not os.path.relpath(full, self.root).startswith('..'):
                    self._read_file(full, scope, where, depth + 1)
        elif name in ('add_library', 'add_executable') and args:
            target = (self._expand(args[0], scope) or [''])[0]
            words = self._words(args[1:], scope)
            if not target or 'IMPORTED' in words or 'ALIAS' in words:
                return
            self.kinds.setdefault(target, (name[4:], folder))
            self._add(target, [w for w in words if w not in LIBRARY_KINDS], folder, where)
        elif name == 'target_sources' and args:
            target = (self._expand(args[0], scope) or [''])[0]
            self._add(target, self._words(args[1:], scope), folder, where)
        elif name == 'orvex_subsystem' and args:
            lib = args[0]
            self.owners[lib] = lib
            self.targets.setdefault(lib, []).extend((source, where) for source in self.layer_sources(lib))
        elif name == 'orvex_layer_sources' and len(args) > 1:
            lib = (self._expand(args[1], scope) or [''])[0]
            scope[args[0]] = [os.path.join(self.root, source) for source in self.layer_sources(lib)]
        elif name == 'orvex_tests' and args:
            target = args[0] + 'Tests'
            self.owners[target] = args[0]
            for top in self._layer_folders(args[0], folder):
                self._add(target, self._glob('*.cpp', False, os.path.join(top, 'tests')), folder, where)
                for source in self._glob('*.cpp', False, os.path.join(top, 'tests', 'standalone')):
                    stem = os.path.basename(source)[:-4]
                    self.owners[stem] = args[0]
                    self._add(stem, [source], folder, where)
        elif name == 'orvex_benchmarks' and args:
            for top in self._layer_folders(args[0], folder):
                for source in self._glob('*.cpp', False, os.path.join(top, 'bench')):
                    stem = os.path.basename(source)[:-4]
                    self.owners[stem] = args[0]
                    self._add(stem, [source], folder, where)
        elif name in self.functions and depth < 8:
            params, body, defined_in = self.functions[name]
            values = self._words(args, scope)
            inner = dict(scope)
            for number, param in enumerate(params):
                inner[param] = values[number:number + 1]
            inner['ARGN'] = values[len(params):]
            self._run(body, inner, defined_in, where, depth + 1)

    def _list(self, action, variable, rest, scope):
        values = scope.get(variable, [])
        if action in ('APPEND', 'PREPEND'):
            added = self._words(rest, scope)
            scope[variable] = values + added if action == 'APPEND' else added + values
        elif action == 'REMOVE_ITEM':
            removed = set(self._words(rest, scope))
            scope[variable] = [v for v in values if v not in removed]
        elif action == 'FILTER' and len(rest) > 2 and rest[1] == 'REGEX':
            pattern = ''.join(self._expand(rest[2], scope))
            try:
                regex = re.compile(pattern)
            except re.error:
                return
            keep = rest[0] == 'INCLUDE'
            scope[variable] = [v for v in values if bool(regex.search(v)) == keep]

    def _parse_arguments(self, args, scope):
        prefix = args[0]
        options = self._expand(args[1], scope) if args[1] else []
        single = self._expand(args[2], scope)
        multi = self._expand(args[3], scope)
        keywords = set(options) | set(single) | set(multi)
        for word in options + single + multi:
            scope[f'{prefix}_{word}'] = []
        for word in options:
            scope[f'{prefix}_{word}'] = ['FALSE']
        current = None
        for word in self._words(args[4:], scope):
            if word in keywords:
                current = word
                if word in options:
                    scope[f'{prefix}_{word}'] = ['TRUE']
                    current = None
                continue
            if current:
                scope[f'{prefix}_{current}'] = scope[f'{prefix}_{current}'] + [word]
                if current in single:
                    current = None


def check_sources(root, layers, cmake_files):
    """Each target compiles the sources of one library only, and every source of a library's folders is compiled."""
    reader = SourceReader(root, layers, cmake_files)
    faults, compiled = [], set()
    for target, entries in sorted(reader.targets.items()):
        if not entries:
            continue
        compiled.update(source for source, _ in entries)
        # A library target is the library it is named after (or the one whose
        # tests and benchmarks the layer helpers make); any other target (a
        # program, a test-support library) belongs to its first source's.
        lib = reader.owners.get(target) or (target if target in layers.index else None)
        lib = lib or layers.library_of(entries[0][0])[0]
        if lib is None:
            continue
        kind, folder = reader.kinds.get(target, ('', ''))
        if kind == 'library' and target not in layers.index:
            # A library is made in its own folder, or in one that holds it
            # (those named after a library: check_folders).
            here = os.path.relpath(folder, reader.root).replace(os.sep, '/')
            here = '' if here == '.' else here
            if layers.library_of(here)[0] != lib and not all(
                    f.startswith(here + '/') or not here for f in layers.library_folders[lib]):
                path, line = entries[0][1]
                faults.append(f'{path}:{line}: {target} is made of sources of {lib}, whose folder '
                              f'{" ".join(layers.library_folders[lib])} does not lie in {here}')
                continue
        named = set()
        for source, (path, line) in entries:
            other = layers.library_of(source)[0]
            if other is None or other == lib or source in named:
                continue
            named.add(source)
            faults.append(f'{path}:{line}: {target} compiles {source}, a source of {other}; a target of {lib} '
                          f'compiles only {lib}\'s sources (link a library that holds it)')
    for lib in layers.order:
        for source in reader.layer_sources(lib):
            if source not in compiled:
                faults.append(f'{source}: in a folder cmake/Layers.txt gives {lib}, but no target compiles it')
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
    top = ['CMakeLists.txt'] if os.path.isfile(os.path.join(root, 'CMakeLists.txt')) else []
    faults += check_sources(root, layers, top + sorted(cmake.files))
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
