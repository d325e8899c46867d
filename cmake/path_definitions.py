#!/usr/bin/env python3
"""Which sources of each target name the macros of its path definitions.

    path_definitions.py <request file> <root> <output file>

Each line of the request is `target|MACRO,MACRO|source;source;...` (absolute
source paths). A source needs a macro when its text, or the text of a header
of the repository it includes (directly or through other such headers), names
it. The output has a line `target|source|MACRO` for each source and macro it
needs.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


def main():
    request, root, output = sys.argv[1:4]
    texts = {}

    def text_of(path):
        if path not in texts:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    texts[path] = f.read()
            except OSError:
                texts[path] = ""
        return texts[path]

    def included(path):
        found = []
        for name in INCLUDE.findall(text_of(path)):
            for candidate in (os.path.join(root, name), os.path.join(os.path.dirname(path), name)):
                candidate = os.path.normpath(candidate)
                if candidate.startswith(root + os.sep) and os.path.isfile(candidate):
                    found.append(candidate)
                    break
        return found

    def reached(source):
        seen, pending = set(), [source]
        while pending:
            path = pending.pop()
            if path in seen:
                continue
            seen.add(path)
            pending.extend(included(path))
        return seen

    lines = []
    with open(request, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, macros, sources = line.split("|", 2)
            patterns = {macro: re.compile(r"\b" + re.escape(macro) + r"\b") for macro in macros.split(",")}
            for source in sources.split(";"):
                if not source:
                    continue
                files = reached(source)
                for macro, pattern in patterns.items():
                    if any(pattern.search(text_of(path)) for path in files):
                        lines.append(f"{target}|{source}|{macro}")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + ("\n" if lines else ""))


if __name__ == "__main__":
    main()
