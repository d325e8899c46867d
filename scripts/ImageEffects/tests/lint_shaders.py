#!/usr/bin/env python3
"""Lints every pass of every effect shader with the reference GLSL compiler.

Usage: lint_shaders.py <glslangValidator> <Shaders folder>
Each stage of each pass (PASS 0 to one past the highest pass the source
names, so the last #else is linted too) is compiled on its own.
"""
import pathlib
import re
import subprocess
import sys


def main():
    validator, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = 0
    sources = sorted(folder.glob("*.glsl"))
    if not sources:
        print(f"no shader sources in {folder}")
        return 1
    for source in sources:
        passes = [int(n) for n in re.findall(r"PASS\s*==\s*(\d+)", source.read_text())]
        last = max(passes) + 1 if passes else 0
        for number in range(last + 1):
            for stage, define in (("vert", "VERTEX"), ("frag", "FRAGMENT")):
                command = [validator, "-l", "-S", stage, f"-D{define}", f"-DPASS={number}", str(source)]
                result = subprocess.run(command, capture_output=True, text=True)
                if result.returncode != 0:
                    failures += 1
                    print(f"{source.name} pass {number} {stage}:\n{result.stdout}{result.stderr}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
