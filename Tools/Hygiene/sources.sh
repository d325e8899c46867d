#!/bin/sh
# The C and C++ sources the formatter and the static checks look at: every
# tracked source of the project. The .inc row lists are left out: they are
# fragments included inside an initialiser, and formatted alone they lose the
# layout of that context. Prints one path a line, relative to the repository
# root.
cd "$(dirname "$0")/../.." || exit 1
git ls-files -- '*.cpp' '*.h' '*.mm' '*.c'
