#!/usr/bin/env python3
"""Checks element values read by the class library's XML document against
Python's minidom.

Usage: xml_values_check.py <reply.xml> <values.txt>

values.txt holds one line per element of the reply, in document order:
"<tag name> <first child's value>", the value as hex UTF-8, or "-" when the
element has no child, or "=" when the first child has no value. Every tag
name is looked up with getElementsByTagName and compared in order.
"""
import sys
from xml.dom import minidom


def describe(element):
    child = element.firstChild
    if child is None:
        return "-"
    if child.nodeValue is None:
        return "="
    return child.nodeValue.encode("utf-8").hex() or "''"


def main():
    with open(sys.argv[1], "rb") as f:
        document = minidom.parseString(f.read())
    expected = {}
    order = []
    with open(sys.argv[2], encoding="ascii") as f:
        for line in f:
            tag, value = line.rstrip("\n").split(" ", 1)
            if tag not in expected:
                order.append(tag)
            expected.setdefault(tag, []).append(value)
    all_tags = [element.tagName for element in document.getElementsByTagName("*")]
    failures = 0
    if sorted(set(all_tags)) != sorted(order):
        print("tag names differ:", sorted(set(all_tags)), sorted(order))
        failures += 1
    for tag in order:
        values = [describe(element) for element in document.getElementsByTagName(tag)]
        if values != expected[tag]:
            print(f"{tag}: minidom {values} document {expected[tag]}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
