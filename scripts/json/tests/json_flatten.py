#!/usr/bin/env python3
"""Writes, for each JSON document given, the flat listing that the node tree
of the same document must give: one line per node, its path, then a tab,
then {count} for a map, [count] for a list or =text for a scalar.

Scalars are compared as text: numbers as they stand in the document, the
words true, false and null as written. The node tree stores no empty value
and no empty key, so those are left out here too.

Usage: json_flatten.py OUTPUT_DIR DOCUMENT...   (OUTPUT_DIR/<name>.txt each)
"""

import json
import os
import sys

WORDS = {True: "true", False: "false", None: "null"}


def escaped(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def flatten(value, path, lines):
    if isinstance(value, dict):
        entries = [(k, v) for k, v in value.items() if k != "" and v != ""]
        lines.append(f"{path}\t{{{len(entries)}}}")
        for key, child in entries:
            flatten(child, f"{path}.{escaped(key)}", lines)
    elif isinstance(value, list):
        items = [v for v in value if v != ""]
        lines.append(f"{path}\t[{len(items)}]")
        for index, child in enumerate(items):
            flatten(child, f"{path}[{index}]", lines)
    elif isinstance(value, str):
        lines.append(f"{path}\t={escaped(value)}")
    else:
        lines.append(f"{path}\t={WORDS[value]}")


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for document in sys.argv[2:]:
        with open(document, encoding="utf-8") as f:
            # Numbers keep their text; the words become Python values.
            tree = json.load(f, parse_float=str, parse_int=str, parse_constant=str)
        lines = []
        flatten(tree, "$", lines)
        name = os.path.splitext(os.path.basename(document))[0]
        with open(os.path.join(out_dir, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
